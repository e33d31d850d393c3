// The PC text screen drawn on the terminal with ANSI sequences: only the
// cells that changed since the last frame.
//
// Colours: the attribute's low nibble is the foreground (bit 3 bright), bits
// 4-6 the background; bit 7 (blink) is drawn as a bright background, the way
// a VGA with blinking switched off shows it. The screen is 80 x 25 and is
// drawn at the terminal's top left corner, with line wrap off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr int kTermRows = 25;
constexpr int kTermCols = 80;
constexpr std::size_t kTermCells = kTermRows * kTermCols * 2;  // char + attribute

// Tells the renderer how many colours the terminal shows (16 or more: the
// bright colours as colours of their own; fewer: bright foregrounds bold).
void term_set_colours(int colours);
// Draws the 4000-byte screen (row-major, char then attribute): only the cells
// that differ from the last frame drawn, everything on the first call or
// after term_invalidate. Then places the cursor at the 0-based cursor_row /
// cursor_col (clipped to the screen), shown or hidden.
void term_draw(const std::uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible);
// Makes the next term_draw redraw the whole screen.
void term_invalidate();
// Returns the ANSI text that turns prev into cells (everything when prev is
// null): each run of changed cells on a row after one cursor move, colours
// set only where the attribute changes, glyphs in UTF-8. Empty when nothing
// differs. Cursor placement is not included.
std::string term_render(const std::uint8_t* prev_or_null, const std::uint8_t* cells);
// Writes all of the bytes to standard output, trying again after a write
// that was interrupted or would have blocked; false on any other error.
bool term_write(const char* p, std::size_t n);

}  // namespace host
