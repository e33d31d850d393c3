// The host table, described once: the 59 entries the host passes to every
// module, in table order. Each entry is a far pointer to one host object; the
// module keeps it as a pointer (the host's object itself) or copies the
// 16-bit or 32-bit value it points to once when it binds.
//
// The list below is the only description. The host lays the table out from
// it, the module runtime derives its view (rt::HostView), its binding and
// its write-back from it, and melta's --host names are its value entries.
//
// Columns: index, name, kind, initial value, written back.
// - The entries no module reads are named entryNN.
// - The initial value is what the host stores in a value entry unless told
//   otherwise; kFromLayout marks the entries the host fills from the field
//   and the screen (widths, line counts, window, cursor).
// - "Written back": host_write_back stores the module's copy of the entry
//   into the host's object.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/host_objects.h"

#define MELTA_HOST_TABLE(X)                                    \
  X(0, edit_text, Pointer, 0, false)                           \
  X(1, line_width, Value16, pc::kFromLayout, false)            \
  X(2, edit_line_count, Value16, pc::kFromLayout, false)       \
  X(3, cursor_row, Value16, pc::kFromLayout, true)             \
  X(4, first_shown_line, Value16, pc::kFromLayout, true)       \
  X(5, edit_line_limit, Value16, pc::kFromLayout, true)        \
  X(6, window_rows, Value16, pc::kFromLayout, true)            \
  X(7, cursor_column, Value16, 1, true)                        \
  X(8, first_shown_column, Value16, 1, true)                   \
  X(9, text_columns, Value16, pc::kFromLayout, true)           \
  X(10, window_columns, Value16, pc::kFromLayout, true)        \
  X(11, data_path, Pointer, 0, false)                          \
  X(12, entry12, Pointer, 0, false)                            \
  X(13, results_file_name, Pointer, 0, false)                  \
  X(14, kelmo_mode, Value16, 0, true)                          \
  X(15, kelmo_file_name, Pointer, 0, false)                    \
  X(16, kelmo_delay, Value16, 0, true)                         \
  X(17, kelmo_display_mode, Value16, 0, true)                  \
  X(18, kelmo_status, Value16, 0, true)                        \
  X(19, kelmo_file_position, Value32, 0, true)                 \
  X(20, shadow_index, Pointer, 0, false)                       \
  X(21, shadow_line_count, Value16, 0, false)                  \
  X(22, entry22, Value16, 0, true)                             \
  X(23, shadow_line_capacity, Value16, pc::kFromLayout, false) \
  X(24, entry24, Value16, 0, true)                             \
  X(25, system_parameters, Pointer, 0, false)                  \
  X(26, entry26, Pointer, 0, false)                            \
  X(27, key_names, Pointer, 0, false)                          \
  X(28, special_key_names, Pointer, 0, false)                  \
  X(29, entry29, Pointer, 0, false)                            \
  X(30, entry30, Pointer, 0, false)                            \
  X(31, spec_buffer_size, Value16, 8192, false)                \
  X(32, spec_max, Value16, 200, false)                         \
  X(33, active_data_name, Pointer, 0, false)                   \
  X(34, scale_check_mode, Value16, 1, false)                   \
  X(35, accuracy, Value16, 8, false)                           \
  X(36, results_level, Value16, 1, false)                      \
  X(37, display_adapter, Value16, 3, false)                    \
  X(38, screen_memory, Pointer, 0, false)                      \
  X(39, entry39, Pointer, 0, false)                            \
  X(40, shadow_attributes, Pointer, 0, false)                  \
  X(41, kelmo_memory, Pointer, 0, false)                       \
  X(42, entry42, Pointer, 0, false)                            \
  X(43, message_shadow, Value16, '4', false)                   \
  X(44, scroll_top_row, Value16, 2, false)                     \
  X(45, space_break_enabled, Value16, 1, false)                \
  X(46, status_highlight, Value16, 0, false)                   \
  X(47, entry47, Value16, 0, true)                             \
  X(48, entry48, Value16, 0, true)                             \
  X(49, temp_directory, Pointer, 0, false)                     \
  X(50, entry50, Pointer, 0, false)                            \
  X(51, entry51, Pointer, 0, false)                            \
  X(52, entry52, Value16, 0, false)                            \
  X(53, entry53, Pointer, 0, false)                            \
  X(54, system_directory, Pointer, 0, false)                   \
  X(55, entry55, Value16, 0, false)                            \
  X(56, display_off, Value16, 0, false)                        \
  X(57, alarm_count, Value16, 0, true)                         \
  X(58, editor_title, Pointer, 0, false)

namespace pc {

enum class HostEntryKind : std::uint8_t { kPointer, kValue16, kValue32 };

// The initial value of a value entry that the host fills from its layout.
constexpr std::int32_t kFromLayout = INT32_MIN;

struct HostEntry {
  int index;
  std::string_view name;
  HostEntryKind kind;
  std::int32_t initial;
  bool written_back;
};

inline constexpr HostEntry kHostEntries[kHostTableEntries] = {
#define PC_HOST_ENTRY(index, name, kind, initial, written_back) \
  {index, #name, HostEntryKind::k##kind, initial, written_back},
    MELTA_HOST_TABLE(PC_HOST_ENTRY)
#undef PC_HOST_ENTRY
};

// The C++ type a module keeps for an entry of a kind: the far pointer
// itself, or the signed value copied.
template <HostEntryKind K>
using HostEntryValue = std::conditional_t<K == HostEntryKind::kPointer, std::uint32_t,
                                          std::conditional_t<K == HostEntryKind::kValue16, std::int16_t, std::int32_t>>;

// The index of the entry called name, -1 when there is none.
constexpr int host_entry_index(std::string_view name) {
  for (const HostEntry& e : kHostEntries)
    if (e.name == name) return e.index;
  return -1;
}

// True for an entry that some module reads (every entry but the entryNN).
constexpr bool host_entry_read_by_modules(const HostEntry& e) { return e.name.substr(0, 5) != "entry"; }

// True for a value entry melta lets the user set by name (--host NAME=N).
constexpr bool host_entry_settable(const HostEntry& e) {
  return e.kind != HostEntryKind::kPointer && host_entry_read_by_modules(e);
}

// Older builds of the runtime bind the table only up to a given entry.
constexpr int kBindAll = kHostTableEntries;
constexpr int kBindThroughSystemDirectory = host_entry_index("system_directory") + 1;  // entries 0-54
constexpr int kBindThroughAlarmCount = host_entry_index("alarm_count") + 1;            // entries 0-57

namespace detail {
constexpr bool host_table_in_order() {
  for (int i = 0; i < kHostTableEntries; ++i)
    if (kHostEntries[i].index != i) return false;
  return true;
}
}  // namespace detail
static_assert(detail::host_table_in_order(), "the host table lists its entries in index order");
static_assert(kBindThroughSystemDirectory == 55 && kBindThroughAlarmCount == 58);

}  // namespace pc
