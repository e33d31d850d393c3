// The video BIOS (interrupt 10h) on the colour text screen at B800:0000.
// Rows and columns count from 0 here, as the BIOS counts them; every write is
// clipped to the 80 x 25 cells.
#pragma once

#include <cstdint>

namespace pc {

// 01h: cursor shape, first and last scan line (a first line of 16 or more,
// or with bit 5 set, hides the cursor).
void bios_set_cursor_shape(std::uint8_t first, std::uint8_t last);
void bios_get_cursor_shape(std::uint8_t& first, std::uint8_t& last);
// 02h: cursor position of page 0. Stored as given (the BIOS does not check).
void bios_set_cursor(std::uint8_t row, std::uint8_t col);
// 03h: cursor position of page 0.
void bios_get_cursor(std::uint8_t& row, std::uint8_t& col);
// 06h: scrolls the rectangle (top, left)-(bottom, right) up by lines (0
// blanks it); the lines that come in are blanks in attribute attr. Corners
// beyond the screen are clipped; an empty rectangle does nothing.
void bios_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left,
                    std::uint8_t bottom, std::uint8_t right);

// The 4000 bytes of the text screen (character, attribute per cell).
std::uint8_t* screen_cells();
// Stores one cell; nothing when (row, col) is off the screen.
void screen_put(int row, int col, std::uint8_t ch, std::uint8_t attr);
// Puts the screen and the BIOS data area into their power-on state: blank
// cells in attribute 07h, cursor at 0,0 with the underline shape, 80 columns.
void video_reset();

}  // namespace pc
