// Whole host files read and written by melta.
#pragma once

#include <string>

namespace host {

// Reads the whole file; false with a reason.
bool file_read(const std::string& path, std::string& data, std::string& err);
// Writes text to path through a new file beside it that takes the name
// only when it is complete, so the old file stays whole on failure. False
// with a reason.
bool file_replace(const std::string& path, const std::string& text, std::string& err);

}  // namespace host
