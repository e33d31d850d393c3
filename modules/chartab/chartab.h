// CHARTAB: the character codes 0-255 shown as two tables on the screen.
#pragma once

#include <cstdint>

namespace chartab {

constexpr int kTableRows = 16;     // code rows of a table
constexpr int kTableColumn = 8;    // screen column where the rows begin
constexpr int kTableRowWidth = 65; // cells written for a row

// The module's state for one run.
struct State {
  std::int16_t table_top_row;   // screen row of the upper header
  std::int16_t message_row;     // screen row of the key prompt
  std::uint8_t table_shade;     // shadow of the 16 code rows
};

extern State ct;

// The whole module: 0 without the host argument (after the refusal), -1
// when the specifications could not be collected (shown), else 1.
std::int16_t chartab_main(int argc, char** argv);
// Draws the tables in turn, one per key, until EXIT (F8) or '.'.
void chartab_show();
// Writes the key prompt and redraws the status line.
void chartab_prompt();
// The once-a-second callback of the timed wait: redraws the status line.
void chartab_tick();

}  // namespace chartab
