// Specifications: the input's first three bytes give spec_max, the text
// buffer's size (in steps of 64 bytes) and the command line; the rest is the
// edit field. Every third line has a shadow line, so that shadow texts are
// stored too.
//
// Oracles: the count is within spec_max; every name, value and shadow text
// of the items collected lies within the text used and ends there; names
// and values hold no blank; each name is found at its own item or an
// earlier one; text_find agrees with a plain search.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/specs.h"

namespace {

constexpr std::size_t kHeader = 3;
constexpr int kShadowEvery = 3;

// Gives every third edit line a shadow line: its bytes turned into digit
// colours.
void shadows_give() {
  const int lines = rt::host.edit_line_count;
  int k = 0;
  for (int j = 1; j <= lines && k < rt::host.shadow_line_capacity; j += kShadowEvery) {
    const std::uint16_t shadow = static_cast<std::uint16_t>(lines + ++k);
    std::uint8_t* entry = rt::host_bytes(rt::host.shadow_index, static_cast<std::uint32_t>(j) * 2, 2);
    std::uint8_t* from = rt::edit_line_at(static_cast<std::uint16_t>(j));
    std::uint8_t* to = rt::edit_line_at(shadow);
    if (!entry || !from || !to) return;
    std::memcpy(entry, &shadow, 2);
    for (int c = 0; c < rt::host.line_width; ++c) to[c] = static_cast<std::uint8_t>('0' + from[c] % 10);
  }
}

// True when p points at a text of the list that ends before its text_end.
bool stored_text(const rt::SpecListView& list, const char* p) {
  if (p < list.text || p >= list.text_end) return false;
  return std::memchr(p, 0, static_cast<std::size_t>(list.text_end - p)) != nullptr;
}

void text_find_check(const std::string& text, const std::string& key) {
  if (key.empty() || text.find('\0') != std::string::npos || key.find('\0') != std::string::npos) return;
  const std::size_t at = text.find(key);
  FUZZ_CHECK(rt::text_find(text.c_str(), key.c_str()) == (at == std::string::npos ? -1 : static_cast<int>(at)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::vector<std::string> lines =
      fz::text_lines(std::string_view(reinterpret_cast<const char*>(data) + kHeader, size - kHeader));
  fz::HostOptions o;
  o.values = {{"spec_max", data[0]}, {"spec_buffer_size", data[1] * 64}};
  o.current_line = 1 + data[2] % (lines.empty() ? 1 : static_cast<int>(lines.size()));
  if (!fz::host_bind(lines, o)) return 0;
  shadows_give();

  const std::int16_t r = (data[2] & 0x80) ? rt::specs_load(static_cast<std::uint16_t>(rt::current_line()))
                                          : rt::specs_collect(static_cast<std::uint16_t>(rt::current_line()));
  const rt::SpecListView list = rt::spec_list_view();
  FUZZ_CHECK(r == list.count);
  FUZZ_CHECK(list.count <= data[0] && -list.count <= data[0]);
  FUZZ_CHECK(list.text_end >= list.text && list.text_end <= list.text + data[1] * 64);
  const int items = list.count < 0 ? -list.count : list.count;
  for (int i = 0; i < items; ++i) {
    FUZZ_CHECK(stored_text(list, list.names[i]) && stored_text(list, list.values[i]));
    FUZZ_CHECK(!std::strchr(list.names[i], ' ') && !std::strchr(list.values[i], ' '));
    FUZZ_CHECK(list.shadows[i] == nullptr || stored_text(list, list.shadows[i]));
    if (list.count > 0) {
      // The value found by the name is that of this item or of an earlier one.
      const char* found = rt::spec_value(list.names[i], nullptr);
      bool earlier = false;
      for (int k = 0; k <= i && !earlier; ++k) earlier = found == list.values[k];
      FUZZ_CHECK(earlier);
    }
    if (!lines.empty()) text_find_check(lines[static_cast<std::size_t>(i) % lines.size()], list.values[i]);
  }
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  // spec_max, buffer size / 64, command line (bit 7: with the message).
  return {
      std::string("\x20\x40\x00", 3) + " MOMENTL X MAXLAG=5\n FILE=A&\n B&\n C\n MAXLAG=9 A=B=C\n",
      std::string("\x20\x40\x82", 3) + " *GLOBAL* ACC=3\n*..........\n T=1\n SERIESCHK Y\n*..........\n",
      std::string("\x02\x01\x00", 3) + " A=1 B=2 C=3 D=4\n",
      std::string("\x00\x40\x80", 3) + " X=1\n",
      std::string("\x40\x02\x01", 3) + " LONG=&\n " + std::string(200, 'w') + "&\n",
  };
}
