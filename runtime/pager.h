// The pager: help texts shown page by page below the command
// line. Each page is kept in the page file, temp_directory + "MELTA.REM",
// and on request loaded into the empty edit lines after the command.
//
// A help text calls pager_start, then pager_page for each page (or
// pager_line for each line and pager_page_end), every page but the last
// ended as PageEnd::kMore.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos.h"

namespace rt {

constexpr const char* kPageFileName = "MELTA.REM";
constexpr int kEnterKey = 13;

// How a page ends: more pages follow (space shows the next), or it is the
// last.
enum class PageEnd : std::uint8_t { kMore, kLast };

// PAGER_STATE.
extern std::int16_t pager_row;         // window row of the command line
extern std::int16_t pager_screen_row;  // screen row of the last line paged
extern std::uint16_t pager_next_line;  // edit line of the next loaded page line
extern dos::File* pager_file;          // the page file, nullptr when not open

// Switches the space break off, makes row 2 the scroll top, takes the
// command line's row and the line after it, then pager_open_page.
int pager_start();
// Empties the page file (opened "w+t"), puts the cursor on the command
// line's row and blanks the screen area below it in colour '4'. Returns 1,
// or -1 when the page file cannot be opened: nothing is shown, the page
// still goes to the screen, and no operation touches the missing file (a
// load then finds no lines). When earlier pages scrolled the command line
// off the window, the page starts below the status line (pager_row 1).
int pager_open_page();
// Shows the text on a new row and appends it and a new-line to the page file.
void pager_line(const char* text);
// Shows the page-end prompt of the kind and reads a key: ENTER ends the
// module with exit code 0; '+' loads the page into the edit field; then (for
// any key but ENTER) the page file is closed and the result is
// pager_open_page's.
int pager_page_end(PageEnd end);
// Pages the lines (pager_line each) and ends the page; returns
// pager_page_end's result.
int pager_page(std::span<const char* const> lines, PageEnd end);
// Copies the lines of the current page into edit lines from pager_next_line
// on, below edit_line_limit (lines that do not fit are dropped). A line whose
// text columns are not blank stops the load: "\nNot enough empty lines!" in
// colour '8', a key, exit code 0.
void pager_load();

}  // namespace rt
