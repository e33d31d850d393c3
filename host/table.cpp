/*
 * Lays out the host's memory for a module run: a table of far pointers, the cells of the value
 * entries, the edit field with its shadow lines, and the text objects. host_table_build checks the
 * settings, takes each block from a bump arena, fills it and returns the addresses in a
 * HostLayout. The other functions then work through that layout: host_value and host_value_set on
 * the cells, host_line on the field, host_field_read_back after the run. host_line_capacity
 * answers beforehand how many lines fit, and must count the same blocks as the build takes.
 */
#include "host/table.h"

#include <algorithm>
#include <cstring>

#include "host/colours.h"
#include "host/key_names.h"
#include "platform/host_objects.h"
#include "platform/host_table.h"
#include "platform/state.h"

namespace host {
namespace {

using pc::HostEntryKind;
using pc::kHostEntries;

// Bump allocation in the host arena.
struct Arena {
  // The next free linear address. It only grows, and no block is given back.
  std::uint32_t next = pc::kHostArenaBase;
  // Linear address of n zeroed bytes (16-byte aligned), 0 when full.
  std::uint32_t take(std::uint32_t n) {
    // Rounds up to 16, so 20 bytes take 32. A size near 4 GiB wraps to a small number, which size
    // < n catches; the room is tested by subtraction because next + size could wrap too.
    std::uint32_t size = (n + 15u) & ~15u;
    if (size < n || next > pc::kHostArenaEnd || size > pc::kHostArenaEnd - next) return 0;
    std::uint32_t at = next;
    next += size;
    std::memset(pc::image_linear(at, size), 0, size);
    return at;
  }
};

// The sum is made in 64 bits, so rounding cannot wrap before the result is narrowed.
constexpr std::uint32_t round16(std::uint64_t n) { return static_cast<std::uint32_t>((n + 15u) & ~std::uint64_t{15}); }

// Bytes of the arena every layout takes besides the edit text and the
// shadow index, in the order host_table_build and objects_build take them.
constexpr std::uint32_t kFixedBytes =
    round16(pc::kHostTableEntries * 4) * 2 + 16 +  // table, value cells, the unread entries' block
    round16(pc::kDataPathSize) + round16(pc::kResultsFileNameSize) + round16(pc::kKelmoFileNameSize) +
    round16(pc::kSystemParametersSize) + round16(pc::kActiveDataNameSize) + round16(pc::kKelmoMemorySize) +
    round16(pc::kTempDirectorySize) + round16(pc::kSystemDirectorySize) + round16(pc::kEditorTitleSize) +
    round16(pc::kKeyNameCount * 4) + round16(pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth) +
    round16(pc::kShadowAttributesSize) + pc::kKeyNameCount * 16;  // each key name, at most 15 characters

constexpr const char* kTooBig = "the edit field does not fit into memory (use fewer lines or a smaller width)";

void put_text(std::uint32_t lin, std::uint32_t cap, const std::string& text) {
  // Longer text is cut to cap - 1 bytes. No NUL is written: it comes from the zeroed block, so lin
  // must be fresh from the arena.
  std::size_t n = std::min<std::size_t>(text.size(), cap - 1);
  std::memcpy(pc::image_linear(lin, cap), text.data(), n);
}

// Fills the key-name table at lin with far pointers to the names, which are
// stored in the arena. Returns false when they do not fit.
bool key_names_build(Arena& arena, std::uint32_t lin) {
  for (int k = 0; k < static_cast<int>(pc::kKeyNameCount); ++k) {
    const std::string name = key_name(k);
    // One byte more for the NUL. A name of up to 15 characters takes 16 bytes, which is what
    // kFixedBytes allows for each; longer names would need that sum changed.
    const std::uint32_t text = arena.take(static_cast<std::uint32_t>(name.size()) + 1);
    if (!text) return false;
    std::memcpy(pc::image_linear(text, static_cast<std::uint32_t>(name.size()) + 1), name.c_str(), name.size() + 1);
    const pc::FarPtr p = pc::linear_far(text);
    std::memcpy(pc::image_linear(lin + static_cast<std::uint32_t>(k) * 4, 4), &p, 4);
  }
  return true;
}

// The host's objects other than the edit field, each taken from the arena
// and filled; objects[i] is the linear address entry i points to (0 for the
// entries no module reads). Returns false when the arena is full.
bool objects_build(Arena& arena, const HostSettings& s, std::uint32_t objects[pc::kHostTableEntries]) {
  struct Text {
    int entry;
    std::uint32_t size;
    const std::string* text;
  };
  // A null text leaves its block zeroed. A block added here must also be added to kFixedBytes, or
  // host_line_capacity promises lines that do not fit.
  const Text texts[] = {
      {host_entry("data_path"), pc::kDataPathSize, &s.data_path},
      {host_entry("results_file_name"), pc::kResultsFileNameSize, &s.results_name},
      {host_entry("kelmo_file_name"), pc::kKelmoFileNameSize, &s.kelmo_file_name},
      {host_entry("system_parameters"), pc::kSystemParametersSize, &s.system_parameters},
      {host_entry("active_data_name"), pc::kActiveDataNameSize, &s.active_data_name},
      {host_entry("kelmo_memory"), pc::kKelmoMemorySize, nullptr},
      {host_entry("temp_directory"), pc::kTempDirectorySize, &s.temp_directory},
      {host_entry("system_directory"), pc::kSystemDirectorySize, &s.system_directory},
      {host_entry("editor_title"), pc::kEditorTitleSize, &s.editor_title},
  };
  for (const Text& t : texts) {
    const std::uint32_t at = arena.take(t.size);
    if (!at) return false;
    if (t.text) put_text(at, t.size, *t.text);
    objects[t.entry] = at;
  }
  const std::uint32_t names = arena.take(pc::kKeyNameCount * 4);
  const std::uint32_t special = arena.take(pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth);
  const std::uint32_t attrs = arena.take(pc::kShadowAttributesSize);
  // The addresses are tested before anything is written through them, and the key names are built
  // only when their table exists.
  if (!names || !special || !attrs || !key_names_build(arena, names)) return false;
  // These fixed-width names start as blanks, not as the zeros the arena gives.
  std::memset(pc::image_linear(special, pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth), ' ',
              pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth);
  default_shadow_attributes(pc::image_linear(attrs, 256));
  objects[host_entry("key_names")] = names;
  objects[host_entry("special_key_names")] = special;
  objects[host_entry("shadow_attributes")] = attrs;
  // The screen has its own fixed place and takes nothing from the arena.
  objects[host_entry("screen_memory")] = pc::kScreenBase;
  return true;
}

// Entries the field and the options decide, which --host may not change.
constexpr int kFromTheField[] = {host_entry("line_width"), host_entry("edit_line_count"),
                                 host_entry("shadow_line_capacity"), host_entry("cursor_row"),
                                 host_entry("first_shown_line")};

// True for the entry at index when the field decides it.
bool from_the_field(int index) {
  return std::find(std::begin(kFromTheField), std::end(kFromTheField), index) != std::end(kFromTheField);
}

// Checks a --host value for entry e against what the modules require of the
// host. Returns false with a reason.
bool value_allowed(const pc::HostEntry& e, int v, const HostLayout& l, std::string& err) {
  // These entries are refused here and not as unknown names, so the user learns which option to
  // use.
  if (from_the_field(e.index)) {
    err = std::string(e.name) + " follows from the field (use --width, --lines or --line)";
    return false;
  }
  struct Range {
    int entry;
    int lo, hi;
  };
  // The limits depend on the layout, so line_width and edit_lines must be set in l before the
  // call: a line width of 80 allows text_columns 1 to 79. Entries without a range take any int
  // here.
  const Range ranges[] = {
      {host_entry("window_rows"), 1, pc::kScreenRows - 2},
      {host_entry("window_columns"), 1, pc::kScreenCols - 8},
      {host_entry("text_columns"), 1, l.line_width - 1},
      {host_entry("edit_line_limit"), 1, l.edit_lines},
  };
  for (const Range& r : ranges) {
    if (e.index == r.entry && (v < r.lo || v > r.hi)) {
      err = std::string(e.name) + " must be " + std::to_string(r.lo) + " to " + std::to_string(r.hi);
      return false;
    }
  }
  return true;
}

// Stores a value entry's value in its cell, as the entry's kind.
void value_store(std::uint32_t cell, HostEntryKind kind, std::int32_t v) {
  if (kind == HostEntryKind::kValue32) {
    std::memcpy(pc::image_linear(cell, 4), &v, 4);
  } else {
    // Only the low 16 bits are kept: 65535 goes in and host_value gives back -1.
    const std::int16_t x = static_cast<std::int16_t>(v);
    std::memcpy(pc::image_linear(cell, 2), &x, 2);
  }
}

}  // namespace

int value_entry_index(const std::string& name) {
  for (const pc::HostEntry& e : kHostEntries)
    if (pc::host_entry_settable(e) && e.name == name) return e.index;
  return -1;
}

std::string value_entry_names() {
  std::string out;
  for (const pc::HostEntry& e : kHostEntries) {
    // The entries the field decides are left out of the list because value_allowed refuses them,
    // though value_entry_index still finds them.
    if (!pc::host_entry_settable(e) || from_the_field(e.index)) continue;
    if (!out.empty()) out += ' ';
    out += e.name;
  }
  return out;
}

int host_line_capacity(int line_width, int shadow_capacity) {
  // What remains for the edit text and the shadow index once the fixed blocks are taken.
  const std::uint64_t room = pc::kHostArenaEnd - pc::kHostArenaBase - kFixedBytes;
  // The arena bytes for n edit lines: edit and shadow lines in one block, then an index of n + 1
  // entries of two bytes, each block rounded as the arena does it.
  auto bytes = [&](std::uint64_t n) {
    return static_cast<std::uint64_t>(round16((n + static_cast<std::uint64_t>(shadow_capacity)) *
                                              static_cast<std::uint64_t>(line_width))) +
           round16((n + 1) * 2);
  };
  // This first guess is never too low, as it leaves out the shadow lines, the extra index entry
  // and the rounding; the loop steps down until all fits. With a room of 1000000, width 80 and 100
  // shadow lines it starts at 12195 and ends at 12097.
  std::uint64_t n = room / static_cast<std::uint64_t>(line_width + 2);
  while (n > 0 && bytes(n) > room) --n;
  return static_cast<int>(std::min<std::uint64_t>(n, pc::kMaxEditLines));
}

std::uint8_t* host_line(const HostLayout& l, int j) {
  return pc::image_linear(l.edit_text + static_cast<std::uint32_t>(j - 1) * static_cast<std::uint32_t>(l.line_width),
                          static_cast<std::uint32_t>(l.line_width));
}

bool host_table_build(const EditFieldDoc& doc, const HostSettings& s, HostLayout& out, std::string& err) {
  Arena arena;
  // Filled apart and copied to out at the very end, so a failed build leaves out as it was.
  HostLayout l;
  l.line_width = doc.line_width;
  // The setting can add blank lines but never cuts lines of the document.
  l.edit_lines = std::max<int>(s.edit_lines, static_cast<int>(doc.lines.size()));
  l.shadow_capacity = s.shadow_capacity;
  if (l.line_width < 2 || l.line_width > pc::kMaxLineWidth) {
    err = "the line width must be 2 to 255";
    return false;
  }
  if (l.edit_lines < 1 || l.edit_lines > pc::kMaxEditLines || l.shadow_capacity < 0 ||
      l.shadow_capacity > pc::kMaxEditLines) {
    err = "the edit field must have 1 to 32000 lines";
    return false;
  }
  if (s.current_line < 1 || s.current_line > l.edit_lines) {
    err = "the current line is outside the edit field";
    return false;
  }
  // The size itself is refused too, because the NUL needs a byte. The other texts are cut to fit
  // instead.
  if (s.system_parameters.size() >= pc::kSystemParametersSize) {
    err = "the system parameters are longer than 16383 characters";
    return false;
  }
  // One column of each line is the control column.
  const int text_columns = l.line_width - 1;
  l.window_rows = pc::kScreenRows - 2;
  l.window_columns = std::min(pc::kScreenCols - 8, text_columns);

  // Every value entry: its initial value, what the layout gives, then what
  // the user set.
  std::int32_t values[pc::kHostTableEntries];
  // Later steps overwrite earlier ones, so their order decides which value wins.
  for (const pc::HostEntry& e : kHostEntries) values[e.index] = e.initial;
  values[host_entry("line_width")] = l.line_width;
  values[host_entry("edit_line_count")] = l.edit_lines;
  values[host_entry("edit_line_limit")] = l.edit_lines;
  values[host_entry("window_rows")] = l.window_rows;
  values[host_entry("text_columns")] = text_columns;
  values[host_entry("window_columns")] = l.window_columns;
  values[host_entry("shadow_line_capacity")] = l.shadow_capacity;
  for (const auto& [name, v] : s.values) {
    const int i = value_entry_index(name);
    if (i < 0) {
      err = "unknown host value " + name + " (known: " + value_entry_names() + ")";
      return false;
    }
    if (!value_allowed(kHostEntries[i], v, l, err)) return false;
    values[i] = v;
  }
  // Read back because the user may have changed them; the position of the window below must use
  // the final number of rows.
  l.window_rows = values[host_entry("window_rows")];
  l.window_columns = values[host_entry("window_columns")];
  // The window shows the current line, in its middle when it is further down.
  const int half = l.window_rows / 2;
  l.first_shown_line = s.current_line <= l.window_rows ? 1 : s.current_line - half;
  l.cursor_row = s.current_line - l.first_shown_line + 1;
  values[host_entry("first_shown_line")] = l.first_shown_line;
  values[host_entry("cursor_row")] = l.cursor_row;

  const std::uint32_t table = arena.take(pc::kHostTableEntries * 4);
  // Computed in 64 bits and compared with the arena's end before it is narrowed for take.
  const std::uint64_t text_bytes =
      static_cast<std::uint64_t>(l.edit_lines + l.shadow_capacity) * static_cast<std::uint64_t>(l.line_width);
  l.edit_text = text_bytes <= pc::kHostArenaEnd ? arena.take(static_cast<std::uint32_t>(text_bytes)) : 0;
  l.shadow_index = arena.take(static_cast<std::uint32_t>(l.edit_lines + 1) * 2);
  l.value_cells = arena.take(pc::kHostTableEntries * 4);
  const std::uint32_t unread = arena.take(16);  // what the entries no module reads point to
  // Zero marks an entry without an object; it gets the shared unread block when the table is
  // filled.
  std::uint32_t objects[pc::kHostTableEntries] = {};
  // A failed take does not move the arena on, so a later, smaller one may still succeed. Each
  // address therefore has to be tested.
  if (!table || !l.edit_text || !l.shadow_index || !l.value_cells || !unread || !objects_build(arena, s, objects)) {
    err = kTooBig;
    return false;
  }
  objects[host_entry("edit_text")] = l.edit_text;
  objects[host_entry("shadow_index")] = l.shadow_index;
  for (int j = 1; j <= l.edit_lines; ++j) {
    std::uint8_t* line = host_line(l, j);
    if (j <= static_cast<int>(doc.lines.size())) {
      // Copies a full line width, so each document line must hold at least line_width bytes.
      std::memcpy(line, doc.lines[static_cast<std::size_t>(j - 1)].data(), static_cast<std::size_t>(l.line_width));
    } else {
      std::memset(line, ' ', static_cast<std::size_t>(l.line_width));
    }
  }
  // Free shadow lines hold a NUL in their control column (already zero).

  for (const pc::HostEntry& e : kHostEntries) {
    std::uint32_t lin = objects[e.index] ? objects[e.index] : unread;
    if (e.kind != HostEntryKind::kPointer) {
      // Every entry has a four-byte cell at its index, whatever its kind. host_value and
      // host_value_set compute the same address.
      lin = l.value_cells + static_cast<std::uint32_t>(e.index) * 4;
      value_store(lin, e.kind, values[e.index]);
    }
    // Objects below 1 MiB get normalised pointers; the screen keeps B800:0000.
    const pc::FarPtr p = lin == pc::kScreenBase ? pc::far_ptr(0xB800, 0) : pc::linear_far(lin);
    std::memcpy(pc::image_linear(table + static_cast<std::uint32_t>(e.index) * 4, 4), &p, 4);
  }
  // Linear addresses are kept so that the host can reach these objects without going through the
  // table.
  l.shadow_attributes = objects[host_entry("shadow_attributes")];
  l.data_path = objects[host_entry("data_path")];
  l.active_data_name = objects[host_entry("active_data_name")];
  l.kelmo_file_name = objects[host_entry("kelmo_file_name")];
  l.kelmo_memory = objects[host_entry("kelmo_memory")];
  l.table = pc::linear_far(table);
  out = l;
  return true;
}

std::int32_t host_value(const HostLayout& l, int index) {
  // An index out of range and a pointer entry both give 0, which looks the same as a stored 0.
  if (index < 0 || index >= pc::kHostTableEntries) return 0;
  const pc::HostEntry& e = kHostEntries[index];
  const std::uint8_t* cell = pc::image_linear(l.value_cells + static_cast<std::uint32_t>(index) * 4, 4);
  if (e.kind == HostEntryKind::kPointer || !cell) return 0;
  if (e.kind == HostEntryKind::kValue32) {
    std::int32_t v;
    std::memcpy(&v, cell, 4);
    return v;
  }
  // Read as a signed 16-bit number, so the sign carries over into the result.
  std::int16_t v;
  std::memcpy(&v, cell, 2);
  return v;
}

void host_value_set(const HostLayout& l, int index, std::int32_t v) {
  // Such calls are ignored without a report. The ranges of value_allowed are not applied here, and
  // a 16-bit entry keeps only the low bits of v.
  if (index < 0 || index >= pc::kHostTableEntries || kHostEntries[index].kind == HostEntryKind::kPointer) return;
  value_store(l.value_cells + static_cast<std::uint32_t>(index) * 4, kHostEntries[index].kind, v);
}

void host_field_read_back(const HostLayout& l, EditFieldDoc& doc) {
  // The document takes the size of the edit field, so blank lines added by the build come back
  // too, while shadow lines do not. Lines keep their full width with the trailing blanks.
  doc.lines.resize(static_cast<std::size_t>(l.edit_lines));
  for (int j = 1; j <= l.edit_lines; ++j) {
    const std::uint8_t* line = host_line(l, j);
    doc.lines[static_cast<std::size_t>(j - 1)].assign(reinterpret_cast<const char*>(line),
                                                       static_cast<std::size_t>(l.line_width));
  }
}

}  // namespace host
