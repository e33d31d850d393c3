#include "host/table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/state.h"
#include "platform/video.h"

namespace host {
namespace {

enum class Kind { kPointer, kValue16, kValue32 };

struct EntryInfo {
  Kind kind;
  const char* name;  // nullptr: no module reads it
};

// The 59 entries in table order.
constexpr EntryInfo kEntries[pc::kHostTableEntries] = {
    {Kind::kPointer, "edit_text"},          {Kind::kValue16, "line_width"},
    {Kind::kValue16, "edit_line_count"},    {Kind::kValue16, "cursor_row"},
    {Kind::kValue16, "first_shown_line"},   {Kind::kValue16, "edit_line_limit"},
    {Kind::kValue16, "window_rows"},        {Kind::kValue16, "cursor_column"},
    {Kind::kValue16, "first_shown_column"}, {Kind::kValue16, "text_columns"},
    {Kind::kValue16, "window_columns"},     {Kind::kPointer, "data_path"},
    {Kind::kPointer, nullptr},              {Kind::kPointer, "results_file_name"},
    {Kind::kValue16, "kelmo_mode"},         {Kind::kPointer, "kelmo_file_name"},
    {Kind::kValue16, "kelmo_delay"},        {Kind::kValue16, "kelmo_display_mode"},
    {Kind::kValue16, "kelmo_status"},       {Kind::kValue32, "kelmo_file_position"},
    {Kind::kPointer, "shadow_index"},       {Kind::kValue16, "shadow_line_count"},
    {Kind::kValue16, nullptr},              {Kind::kValue16, "shadow_line_capacity"},
    {Kind::kValue16, nullptr},              {Kind::kPointer, "system_parameters"},
    {Kind::kPointer, nullptr},              {Kind::kPointer, "key_names"},
    {Kind::kPointer, "special_key_names"},  {Kind::kPointer, nullptr},
    {Kind::kPointer, nullptr},              {Kind::kValue16, "spec_buffer_size"},
    {Kind::kValue16, "spec_max"},           {Kind::kPointer, "active_data_name"},
    {Kind::kValue16, "scale_check_mode"},   {Kind::kValue16, "accuracy"},
    {Kind::kValue16, "results_level"},      {Kind::kValue16, "display_adapter"},
    {Kind::kPointer, "screen_memory"},      {Kind::kPointer, nullptr},
    {Kind::kPointer, "shadow_attributes"},  {Kind::kPointer, "kelmo_memory"},
    {Kind::kPointer, nullptr},              {Kind::kValue16, "message_shadow"},
    {Kind::kValue16, "scroll_top_row"},     {Kind::kValue16, "space_break_enabled"},
    {Kind::kValue16, "status_highlight"},   {Kind::kValue16, nullptr},
    {Kind::kValue16, nullptr},              {Kind::kPointer, "temp_directory"},
    {Kind::kPointer, nullptr},              {Kind::kPointer, nullptr},
    {Kind::kValue16, nullptr},              {Kind::kPointer, nullptr},
    {Kind::kPointer, "system_directory"},   {Kind::kValue16, nullptr},
    {Kind::kValue16, "display_off"},        {Kind::kValue16, "alarm_count"},
    {Kind::kPointer, "editor_title"},
};

// Bump allocation in the host arena.
struct Arena {
  std::uint32_t next = pc::kHostArenaBase;
  // Linear address of n zeroed bytes (16-byte aligned), 0 when full.
  std::uint32_t take(std::uint32_t n) {
    std::uint32_t size = (n + 15u) & ~15u;
    if (size < n || next > pc::kHostArenaEnd || size > pc::kHostArenaEnd - next) return 0;
    std::uint32_t at = next;
    next += size;
    std::memset(pc::image_linear(at, size), 0, size);
    return at;
  }
};

void put16(std::uint32_t lin, std::int32_t v) {
  std::int16_t x = static_cast<std::int16_t>(v);
  std::memcpy(pc::image_linear(lin, 2), &x, 2);
}

void put_text(std::uint32_t lin, std::uint32_t cap, const std::string& text) {
  std::size_t n = std::min<std::size_t>(text.size(), cap - 1);
  std::memcpy(pc::image_linear(lin, cap), text.data(), n);
}

// The display name of a host key code, as kelmo playback shows played keys:
// a blank stands for a printable key's own character.
std::string key_name(int code) {
  static const std::map<int, const char*> kNames = {
      {128, "ESC"},      {13, "ENTER"},      {9, "TAB"},        {29, "BS/LEFT"},  {28, "RIGHT"},
      {30, "UP"},        {31, "DOWN"},       {11, "HOME"},      {186, "END"},     {2, "PGUP"},
      {6, "PGDN"},       {18, "F9/INS"},     {127, "F10/DEL"},  {144, "F1"},      {1, "F2"},
      {180, "F3"},       {183, "F4"},        {181, "F5"},       {176, "F6"},      {182, "F7"},
      {178, "EXIT"},     {220, "SHIFT-TAB"}, {177, "ALT-F3"},   {185, "ALT-F4"},  {179, "ALT-F5"},
      {26, "ALT-F6"},    {12, "ALT-F7"},     {14, "ALT-F9"},    {23, "ALT-F10"},  {5, "CTRL-END"},
  };
  auto it = kNames.find(code);
  if (it != kNames.end()) return it->second;
  if (code >= 32) return " ";
  if (code == 0) return "";
  return std::string("CTRL-") + static_cast<char>('A' + code - 1);
}

// Fills the key-name table at lin with far pointers to the names, which are
// stored in the arena. Returns false when they do not fit.
bool key_names_build(Arena& arena, std::uint32_t lin) {
  for (int k = 0; k < static_cast<int>(pc::kKeyNameCount); ++k) {
    const std::string name = key_name(k);
    const std::uint32_t text = arena.take(static_cast<std::uint32_t>(name.size()) + 1);
    if (!text) return false;
    std::memcpy(pc::image_linear(text, static_cast<std::uint32_t>(name.size()) + 1), name.c_str(), name.size() + 1);
    const pc::FarPtr p = pc::linear_far(text);
    std::memcpy(pc::image_linear(lin + static_cast<std::uint32_t>(k) * 4, 4), &p, 4);
  }
  return true;
}

std::uint8_t* line_at(const HostLayout& l, int j) {
  return pc::image_linear(l.edit_text + static_cast<std::uint32_t>(j - 1) * static_cast<std::uint32_t>(l.line_width),
                          static_cast<std::uint32_t>(l.line_width));
}

}  // namespace

int value_entry_index(const std::string& name) {
  for (int i = 0; i < pc::kHostTableEntries; ++i) {
    if (kEntries[i].kind != Kind::kPointer && kEntries[i].name && name == kEntries[i].name) return i;
  }
  return -1;
}

void default_shadow_attributes(std::uint8_t table[256]) {
  std::memset(table, 0x07, 256);
  const std::uint8_t digits[10] = {0x70, 0x0F, 0x0A, 0x0B, 0x0E, 0x0D, 0x02, 0x0C, 0x4F, 0x09};
  for (int d = 0; d < 10; ++d) table['0' + d] = digits[d];
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<std::uint8_t>(0x11 + i);
    table['a' + i] = static_cast<std::uint8_t>(0x31 + i);
  }
}

char shadow_of_attribute(const std::uint8_t table[256], std::uint8_t attr) {
  if (table[' '] == attr) return ' ';
  for (int c = '0'; c <= '9'; ++c) if (table[c] == attr) return static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) if (table[c] == attr) return static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) if (table[c] == attr) return static_cast<char>(c);
  return '?';
}

bool host_table_build(const EditFieldDoc& doc, const HostSettings& s, HostLayout& out, std::string& err) {
  Arena arena;
  HostLayout l;
  l.line_width = doc.line_width;
  l.edit_lines = std::max<int>(s.edit_lines, static_cast<int>(doc.lines.size()));
  l.shadow_capacity = s.shadow_capacity;
  if (l.line_width < 2 || l.line_width > pc::kMaxLineWidth) {
    err = "the line width must be 2 to 255";
    return false;
  }
  if (l.edit_lines < 1 || l.edit_lines > 32000 || l.shadow_capacity < 0 || l.shadow_capacity > 32000) {
    err = "the edit field must have 1 to 32000 lines";
    return false;
  }
  if (s.current_line < 1 || s.current_line > l.edit_lines) {
    err = "the current line is outside the edit field";
    return false;
  }
  l.window_rows = pc::kScreenRows - 2;
  const int text_columns = l.line_width - 1;
  l.window_columns = std::min(72, text_columns);
  const int half = l.window_rows / 2;
  l.first_shown_line = s.current_line <= l.window_rows ? 1 : s.current_line - half;
  l.cursor_row = s.current_line - l.first_shown_line + 1;

  const std::uint32_t table = arena.take(pc::kHostTableEntries * 4);
  const std::uint64_t text_bytes = static_cast<std::uint64_t>(l.edit_lines + l.shadow_capacity) * static_cast<std::uint64_t>(l.line_width);
  l.edit_text = text_bytes <= pc::kHostArenaEnd ? arena.take(static_cast<std::uint32_t>(text_bytes)) : 0;
  l.shadow_index = arena.take(static_cast<std::uint32_t>(l.edit_lines + 1) * 2);
  if (!table || !l.edit_text || !l.shadow_index) {
    err = "the edit field does not fit into memory (use fewer lines or a smaller width)";
    return false;
  }
  for (int j = 1; j <= l.edit_lines; ++j) {
    std::uint8_t* line = line_at(l, j);
    if (j <= static_cast<int>(doc.lines.size())) {
      std::memcpy(line, doc.lines[static_cast<std::size_t>(j - 1)].data(), static_cast<std::size_t>(l.line_width));
    } else {
      std::memset(line, ' ', static_cast<std::size_t>(l.line_width));
    }
  }
  // Free shadow lines hold a NUL in their control column (already zero).

  std::map<std::string, int> values = {
      {"line_width", l.line_width},     {"edit_line_count", l.edit_lines},
      {"cursor_row", l.cursor_row},     {"first_shown_line", l.first_shown_line},
      {"edit_line_limit", l.edit_lines}, {"window_rows", l.window_rows},
      {"cursor_column", 1},             {"first_shown_column", 1},
      {"text_columns", text_columns},   {"window_columns", l.window_columns},
      {"kelmo_mode", 0},                {"shadow_line_capacity", l.shadow_capacity},
      {"spec_buffer_size", 8192},       {"spec_max", 200},
      {"scale_check_mode", 1},          {"accuracy", 8},
      {"results_level", 1},             {"display_adapter", 3},
      {"message_shadow", '4'},          {"scroll_top_row", 2},
      {"space_break_enabled", 1},       {"status_highlight", 0},
      {"display_off", 0},               {"alarm_count", 0},
  };
  for (const auto& [name, v] : s.values) {
    if (value_entry_index(name) < 0) {
      err = "unknown host value " + name;
      return false;
    }
    values[name] = v;
  }

  const std::uint32_t harmless = arena.take(16);
  const std::uint32_t data_path = arena.take(pc::kDataPathSize);
  const std::uint32_t results = arena.take(pc::kResultsFileNameSize);
  const std::uint32_t kelmo_name = arena.take(pc::kKelmoFileNameSize);
  const std::uint32_t params = arena.take(pc::kSystemParametersSize);
  const std::uint32_t key_names = arena.take(pc::kKeyNameCount * 4);
  const std::uint32_t special = arena.take(pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth);
  const std::uint32_t active = arena.take(pc::kActiveDataNameSize);
  const std::uint32_t attrs = arena.take(pc::kShadowAttributesSize);
  const std::uint32_t kelmo_memory = arena.take(pc::kKelmoMemorySize);
  const std::uint32_t temp_dir = arena.take(pc::kTempDirectorySize);
  const std::uint32_t system_dir = arena.take(pc::kSystemDirectorySize);
  const std::uint32_t title = arena.take(pc::kEditorTitleSize);
  const std::uint32_t value_cells = arena.take(pc::kHostTableEntries * 4);
  if (!value_cells) {
    err = "the edit field does not fit into memory (use fewer lines or a smaller width)";
    return false;
  }
  if (s.system_parameters.size() >= pc::kSystemParametersSize) {
    err = "the system parameters are longer than 16383 characters";
    return false;
  }
  put_text(data_path, pc::kDataPathSize, s.data_path);
  put_text(results, pc::kResultsFileNameSize, s.results_name);
  put_text(params, pc::kSystemParametersSize, s.system_parameters);
  put_text(temp_dir, pc::kTempDirectorySize, s.temp_directory);
  put_text(system_dir, pc::kSystemDirectorySize, s.system_directory);
  put_text(title, pc::kEditorTitleSize, s.editor_title);
  if (!key_names_build(arena, key_names)) {
    err = "the edit field does not fit into memory (use fewer lines or a smaller width)";
    return false;
  }
  std::memset(pc::image_linear(special, pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth), ' ',
              pc::kSpecialKeyNames * pc::kSpecialKeyNameWidth);
  default_shadow_attributes(pc::image_linear(attrs, 256));
  l.shadow_attributes = attrs;
  l.data_path = data_path;
  l.active_data_name = active;
  l.kelmo_memory = kelmo_memory;

  const std::map<std::string, std::uint32_t> objects = {
      {"edit_text", l.edit_text},         {"data_path", data_path},
      {"results_file_name", results},     {"kelmo_file_name", kelmo_name},
      {"shadow_index", l.shadow_index},   {"system_parameters", params},
      {"key_names", key_names},           {"special_key_names", special},
      {"active_data_name", active},       {"screen_memory", pc::kScreenBase},
      {"shadow_attributes", attrs},       {"kelmo_memory", kelmo_memory},
      {"temp_directory", temp_dir},       {"system_directory", system_dir},
      {"editor_title", title},
  };
  for (int i = 0; i < pc::kHostTableEntries; ++i) {
    std::uint32_t lin = harmless;
    if (kEntries[i].kind == Kind::kPointer) {
      if (kEntries[i].name) lin = objects.at(kEntries[i].name);
    } else {
      lin = value_cells + static_cast<std::uint32_t>(i) * 4;
      const int v = kEntries[i].name && values.count(kEntries[i].name) ? values.at(kEntries[i].name) : 0;
      if (kEntries[i].kind == Kind::kValue32) {
        const std::int32_t x = v;
        std::memcpy(pc::image_linear(lin, 4), &x, 4);
      } else {
        put16(lin, v);
      }
    }
    // Objects below 1 MiB get normalised pointers; the screen keeps B800:0000.
    const pc::FarPtr p = lin == pc::kScreenBase ? pc::far_ptr(0xB800, 0) : pc::linear_far(lin);
    std::memcpy(pc::image_linear(table + static_cast<std::uint32_t>(i) * 4, 4), &p, 4);
  }
  l.table = pc::linear_far(table);
  out = l;
  return true;
}

void host_field_read_back(const HostLayout& l, EditFieldDoc& doc) {
  doc.lines.resize(static_cast<std::size_t>(l.edit_lines));
  for (int j = 1; j <= l.edit_lines; ++j) {
    const std::uint8_t* line = line_at(l, j);
    doc.lines[static_cast<std::size_t>(j - 1)].assign(reinterpret_cast<const char*>(line), static_cast<std::size_t>(l.line_width));
  }
}

namespace {

// A host text of at most cap bytes up to its NUL, unprintable bytes as \xHH.
std::string escaped_text(std::uint32_t lin, std::uint32_t cap) {
  const std::uint8_t* p = pc::image_linear(lin, cap);
  std::string out;
  for (std::uint32_t i = 0; p && i < cap && p[i]; ++i) {
    if (p[i] < 0x20 || p[i] > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    } else {
      out.push_back(static_cast<char>(p[i]));
    }
  }
  return out;
}

}  // namespace

std::string host_state_text(const HostLayout& l) {
  std::string out = "data_path=" + escaped_text(l.data_path, pc::kDataPathSize) + "\n";
  out += "active_data_name=" + escaped_text(l.active_data_name, pc::kActiveDataNameSize) + "\n";
  out += "kelmo_memory=" + escaped_text(l.kelmo_memory, pc::kKelmoMemorySize) + "\n";
  out += std::string("current_drive=") + static_cast<char>('A' + dos::get_drive()) + "\n";
  for (int d = 0; d < pc::kDriveCount; ++d) {
    if (dos::drive_mapped(d)) out += std::string("cwd_") + static_cast<char>('A' + d) + "=" + dos::get_cwd(d) + "\n";
  }
  return out;
}

void host_draw_screen(const HostLayout& l, const std::string& status) {
  const std::uint8_t* attrs = pc::image_linear(l.shadow_attributes, 256);
  pc::video_reset();
  const std::uint8_t status_attr = attrs['4'];
  for (int c = 0; c < pc::kScreenCols; ++c) {
    const char ch = c < static_cast<int>(status.size()) ? status[static_cast<std::size_t>(c)] : ' ';
    pc::screen_put(0, c, static_cast<std::uint8_t>(ch), status_attr);
  }
  for (int w = 1; w <= l.window_rows; ++w) {
    const int j = l.first_shown_line + w - 1;
    if (j > l.edit_lines) break;
    const std::uint8_t* line = line_at(l, j);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%5d %c ", j, line[0] ? line[0] : ' ');
    for (int c = 0; c < 8; ++c) pc::screen_put(w, c, static_cast<std::uint8_t>(prefix[c]), attrs[' ']);
    std::uint16_t shadow_line = 0;
    std::memcpy(&shadow_line, pc::image_linear(l.shadow_index + static_cast<std::uint32_t>(j) * 2, 2), 2);
    const bool has_shadow = shadow_line > l.edit_lines && shadow_line <= l.edit_lines + l.shadow_capacity;
    const std::uint8_t* shadow = has_shadow ? line_at(l, shadow_line) : nullptr;
    for (int c = 0; c < l.window_columns && c + 1 < l.line_width; ++c) {
      const std::uint8_t attr = shadow ? attrs[shadow[c + 1]] : attrs[' '];
      pc::screen_put(w, 8 + c, line[c + 1], attr);
    }
  }
  pc::bios_set_cursor(static_cast<std::uint8_t>(l.cursor_row), 8);
}

}  // namespace host
