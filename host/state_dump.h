// The host's state as text, one "name=value" line each: what melta --state
// writes after a run.
#pragma once

#include <string>

#include "host/table.h"

namespace host {

// The data path, the active data name, the kelmo entries (mode, file name,
// delay, display mode, status, file position), the kelmo memory, the
// current drive and the current directory of each mapped drive. Text bytes
// below 20h, above 7Eh and the backslash-x form itself are written as \xHH.
std::string host_state_text(const HostLayout& layout);

}  // namespace host
