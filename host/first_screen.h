// The screen the host shows before it starts a module: its status line and
// the edit window around the current line.
#pragma once

#include <string>

#include "host/table.h"

namespace host {

// Draws the status line (the text given) and the edit window the way the
// host shows them, and puts the cursor on the current line.
void host_draw_screen(const HostLayout& layout, const std::string& status);

}  // namespace host
