// The text screen and messages: cursor and scrolling through the video BIOS,
// cells written into the host's screen, and message_show, through which every
// message, error and prompt reaches the screen. Rows and columns count from 1.
#pragma once

#include <cstdint>

namespace rt {

// Every operation below first settles an open number run (progress.h), so
// that it finds the screen and the cursor as the run's numbers left them.

// Cells of a module row (window_columns + 8) and the bottom row of the area
// the modules use (window_rows + 2), held to the 80 x 25 screen.
int module_row_width();
int module_bottom_row();

// Puts the cursor at (row, column) through the video BIOS (a value below 1
// is taken as 1).
void cursor_set(std::int16_t row, std::int16_t column);
// The cursor's row and column.
void cursor_get(std::int16_t& row, std::int16_t& column);
// Scrolls the rectangle up by n lines, new lines in attr; nothing while the
// display is off (in the builds that read the flag).
void screen_scroll_up(std::int16_t n, std::int16_t top, std::int16_t left, std::int16_t bottom,
                      std::int16_t right, std::uint8_t attr);
// Moves the cursor by the steps, up and left for negative ones.
void cursor_move(std::int16_t row_step, std::int16_t column_step);
// Blanks the module area in that shadow (unless the display is off) and puts
// the cursor at row 1, column 1.
void screen_clear(std::uint8_t shadow);
// Blanks the cursor row from the cursor column to the end of the module row.
void row_clear_to_end(std::uint8_t shadow);
// What cursor_save_restore does with the one saved cursor position.
enum class SavedCursor : std::uint8_t { kSave, kRestore };
// Saves the cursor position, or puts the cursor back where it was saved.
void cursor_save_restore(SavedCursor what);
// Writes n cells of text (NULs included) in the shadow's attribute from
// (row, column); at most 80 cells, never past the last cell of the screen.
void screen_write_at(const char* text, std::int16_t n, std::uint8_t shadow, std::int16_t row, std::int16_t column);
// Where the cursor goes after screen_print: it stays after the text, or
// goes to a new row.
enum class AfterPrint : std::uint8_t { kStay, kNewRow };
// Prints text at the cursor in message_shadow, wrapping at the module row's
// end and scrolling at the bottom, then moves the cursor as told.
void screen_print(const char* text, AfterPrint after);
// Shows a message (its first 255 characters): each '\n' starts a new row.
// Then offers the space break.
void message_show(const char* text);
// The space break: when it is on and a space is waiting, asks "Continue
// operation (Y/N)? " and ends the module (exit code 1) on N; any other
// waiting key is pushed back for the module's next read.
void space_break();
// Copies count words to the screen (dest_cell counts cells from the top
// left), each during a display retrace.
void screen_write_retrace(const std::uint16_t* source, std::uint32_t dest_cell, std::uint32_t count);
// Copies count words from the screen, reading each during a retrace.
void screen_read_retrace(std::uint32_t source_cell, std::uint16_t* dest, std::uint32_t count);

// Reads one whole key: its ASCII code, or 256 + its scan code for an
// extended key (so one key press never answers two waits).
int key_read();
// Shows "Press any key!" on a new row and waits for one key.
void press_any_key();
// Formats a message into message_buffer (bounded), shows it, shows "Press
// any key!" and waits for a key. Returns -1, the failure value of callers.
int message_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace rt
