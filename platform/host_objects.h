// The objects the host keeps for its modules, as the host lays them out in
// the image: sizes of the buffers that modules write and the defaults of the
// value entries. Both the host and the module runtime use these numbers.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kHostTableEntries = 59;

// Text buffers that modules write, each with room for its NUL.
constexpr std::uint32_t kDataPathSize = 128;
constexpr std::uint32_t kResultsFileNameSize = 128;
constexpr std::uint32_t kKelmoFileNameSize = 128;
constexpr std::uint32_t kActiveDataNameSize = 128;
constexpr std::uint32_t kKelmoMemorySize = 1024;
constexpr std::uint32_t kTempDirectorySize = 128;
constexpr std::uint32_t kSystemDirectorySize = 128;
constexpr std::uint32_t kEditorTitleSize = 64;
constexpr std::uint32_t kSystemParametersSize = 16384;
constexpr std::uint32_t kKeyNameCount = 256;
constexpr std::uint32_t kSpecialKeyNames = 40;
constexpr std::uint32_t kSpecialKeyNameWidth = 9;
constexpr std::uint32_t kShadowAttributesSize = 256;

// Most edit lines (and most shadow lines) a field may have.
constexpr int kMaxEditLines = 32000;

// The shadow line an entry of the shadow index names: shadow lines are
// stored after the edit lines, as lines edit_lines + 1 .. edit_lines +
// capacity; any other entry (0 included) means the line has none, and 0 is
// the result.
constexpr std::uint16_t shadow_line_named(std::uint16_t entry, int edit_lines, int capacity) {
  return entry > edit_lines && entry <= edit_lines + capacity ? entry : std::uint16_t{0};
}

// Largest line width a module can hold in its 256-byte line buffers.
constexpr int kMaxLineWidth = 255;

}  // namespace pc
