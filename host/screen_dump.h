// The screen as a text file: 25 lines of its characters in UTF-8, then 25
// lines of each cell's shadow character; trailing blanks are left out.
#pragma once

#include <cstdint>
#include <string>

namespace host {

std::string screen_dump_text(const std::uint8_t* cells, const std::uint8_t attributes[256]);
bool screen_dump_write(const std::string& path, const std::uint8_t* cells, const std::uint8_t attributes[256],
                       std::string& err);

}  // namespace host
