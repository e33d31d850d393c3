// Specifications: NAME=value items written in the edit field,
// on the command line, on the other lines of the command's block (between
// "*.........." delimiter lines) and in a first block marked "*GLOBAL*".
// They are collected into SPEC_LIST, as a rule once per run, and found by
// name; the first occurrence of a name wins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// SPEC_LIST, private to the collection: every collection takes new blocks
// (spec_buffer_size bytes of text and three arrays of spec_max pointers);
// none is freed before the module ends. Modules find an item by its name
// (spec_value); tests and checks see the whole list (spec_list_view).

// The delimiter of blocks and the mark of a global first block.
constexpr const char* kSpecDelimiter = "*..........";
constexpr const char* kSpecGlobal = "*GLOBAL*";

// specs_collect, then on a negative result (other than a memory failure,
// already reported) shows settings.too_many_specs ("\nToo many
// specifications!", CHARTAB's build "\nTo many specifications!") and
// "\nPress any key!" and waits for a key. Returns the count or a negative
// value.
std::int16_t specs_load(std::uint16_t line);
// Takes new blocks and collects the items of the command line `line`, of its
// block and (for a command below the first block) of a first block that
// holds "*GLOBAL*" after the control column. Returns the count of items, -1
// after a memory failure (reported), or minus the count reached when an item
// did not fit the limits (spec_max items, spec_buffer_size bytes of text).
// The first block's lines (and its closing delimiter line) are searched for
// "*GLOBAL*" before any of its items are counted, so that a first block
// without it cannot make a command below it fail on items that are dropped
// anyway.
std::int16_t specs_collect(std::uint16_t line);
// The value of the first item whose name equals `name` exactly (case
// counts), or `fallback` when there is none (always after a failed
// collection). A value is never a null pointer, so a null fallback tells
// whether the item is given.
const char* spec_value(const char* name, const char* fallback);
// Calls change on the name and on the value of items 0 .. count - 1 (a
// count beyond the collected items stops at the last of them; nothing after
// a failed collection). Shows nothing.
void spec_texts_change(std::int16_t count, void (*change)(char* text));
// Position of the first occurrence of key in text, or -1 (the empty text
// included).
int text_find(const char* text, const char* key);

// The steps of specs_collect.
//
// Parses the block around `line` (that line included): looks up from line - 1
// for a delimiter line, whose number (0 when there is none) goes to
// `line_before`, then parses each line below it down to the next delimiter
// line or edit_line_count; clears spec_global_pending on a line holding
// "*GLOBAL*" after the control column (the closing delimiter line counts).
// Returns 1, or the negative result of a line.
std::int16_t specs_scan_block(std::uint16_t line, std::uint16_t& line_before);
// Parses the items of one line (its text as edit_line_read gives it: control
// column first) read from edit line `line`. Returns 1, or minus spec_count
// when an item did not fit (0 while nothing was collected: not a failure).
std::int16_t specs_parse_line(const char* text, std::uint16_t line);
// Continues the last stored value, which ends in '&', with the first word of
// edit line `line` and, while the value again ends in '&', of the lines after
// it. Returns 1, or -1 when the text buffer is full.
std::int16_t spec_continue_value(std::uint16_t line);
// Shows "\nNot enough memory for specifications!" and "\nPress any key!" and
// waits for a key.
void spec_nomem_report();

// The allocation of the collection's blocks; tests replace it to make a
// collection meet a memory failure. Blocks it returns are kept to the end of
// the program.
extern void* (*spec_allocate)(std::size_t bytes);

// The last collection as it is stored, read only, for tests and checks of
// the collection; modules find items by name with spec_value. When items
// did not fit, count is minus those stored, which stay in the arrays; after
// a memory failure it is -1 and the arrays are those of the collection
// before.
struct SpecListView {
  const char* text;      // names, values and value shadows, NUL-terminated
  const char* text_end;  // next free byte of text
  const char* const* names;
  const char* const* values;
  const char* const* shadows;  // nullptr where the value's line has no shadow line
  std::int16_t count;          // items collected; negative after a failure
  bool global_pending;         // set while the first block is read for "*GLOBAL*"
};
// The view of the last collection (all null and 0 before the first).
SpecListView spec_list_view();

}  // namespace rt
