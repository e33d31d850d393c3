// Far addresses written as text the way "%p" writes them: SSSS:OOOO.
#pragma once

#include <string_view>

#include "platform/image.h"

namespace condeval {

// Reads exactly four hexadecimal digits of the segment, ':', and four of the
// offset. Returns false for anything else.
bool far_address_parse(std::string_view text, pc::FarPtr& out);

}  // namespace condeval
