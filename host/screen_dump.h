// The screen as a text file: 25 lines of its characters in UTF-8, then 25
// lines of each cell's shadow character (a shadow byte from 128 up as its
// CP437 glyph in UTF-8, '#' for a colour no shadow has); trailing blanks are
// left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The dump text (above) of the 80 x 25 cells, character and attribute bytes,
// each attribute named by a shadow that the shadow table `attributes` gives it.
std::string screen_dump_text(const std::uint8_t* cells, const std::uint8_t attributes[256]);
// What the screen shows that it did not show before: the rows that differ
// from before and the row of the cursor (cursor_row from 0), where the
// module wrote last, each if it is not blank; the status line (row 1) only
// when nothing else is there. At most `most` rows (the cursor's and the last
// of the others), in screen order, each in UTF-8 without the blanks around it.
std::vector<std::string> screen_rows_new(const std::uint8_t* before, const std::uint8_t* cells, int cursor_row,
                                         std::size_t most);

}  // namespace host
