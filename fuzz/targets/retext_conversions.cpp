// RETEXT's CONVERSIONS list: the input is the text limiter (one byte), the
// edit field below the command line up to a NUL byte, and then the text to
// convert. The list is read and, when it is sound, the text converted.
//
// Oracles: the table and the text store hold their limits and every text
// of a T entry lies within the store; the conversion of an existing file
// succeeds; a list of character entries only converts each byte by the
// first entry that names it.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "modules/retext/retext.h"
#include "platform/dos.h"

// RETEXT's run, which its main would define.
namespace retext {
State rx{};
}  // namespace retext

namespace {

using retext::rx;

// True when text is a NUL-terminated text inside the store.
bool stored(const char* text) {
  const char* store = rx.text_store;
  return text >= store && text < store + rx.text_used &&
         std::memchr(text, 0, static_cast<std::size_t>(store + rx.text_used - text)) != nullptr;
}

// The conversion of in by a list without T entries.
std::string by_characters(const std::string& in) {
  std::string out;
  for (unsigned char c : in) {
    int i = 0;
    while (i < rx.conversion_count && rx.conversion_table[i].char1 != c) ++i;
    if (i == rx.conversion_count) out.push_back(static_cast<char>(c));
    else if (rx.conversion_table[i].kind != 'D') out.push_back(static_cast<char>(rx.conversion_table[i].char2));
  }
  return out;
}

std::string retext_input(char limiter, const std::string& list, const std::string& text) {
  return std::string(1, limiter) + list + std::string(1, '\0') + text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = rest.find('\0');
  std::vector<std::string> lines = fz::text_lines(rest.substr(0, nul));
  const std::string text(nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1));
  lines.insert(lines.begin(), " RETEXT IN.TXT,OUT.TXT");
  if (!fz::host_bind(lines) || !fz::scratch_write("IN.TXT", text)) return 0;

  rx.text_limiter = static_cast<char>(data[0]);
  const int r = retext::retext_read_conversions();
  FUZZ_CHECK(rx.conversion_count >= 0 && rx.conversion_count <= retext::kMaxConversions);
  FUZZ_CHECK(rx.text_used <= retext::kTextStoreSize);
  bool texts = false;
  for (int i = 0; i < rx.conversion_count; ++i) {
    const retext::RETEXT_CONVERSION& e = rx.conversion_table[i];
    if (e.kind != 'T') continue;
    texts = true;
    FUZZ_CHECK(stored(e.text1) && stored(e.text2));
  }
  if (r < 0) return 0;

  dos::File* in = dos::fopen("C:\\IN.TXT", "rb");
  dos::File* out = dos::fopen("C:\\OUT.TXT", "wb");
  FUZZ_CHECK(in && out);
  FUZZ_CHECK(retext::retext_convert(in, out) == 1);
  dos::fclose(in);
  FUZZ_CHECK(dos::fclose(out) == 0);
  if (!texts) FUZZ_CHECK(fz::scratch_read("OUT.TXT") == by_characters(text));
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  // Each edit line begins with its control column.
  return {
      retext_input('"',
                   " CONVERSIONS:\n"
                   " R A a\n"
                   " R B b\n"
                   " T \"MELTA 77K\" \"Melta\"\n"
                   " D ,\n"
                   " T \"111\" \"three \"\n"
                   " END\n",
                   "AAAA MELTA 77K BBB,,,111 1112\n"),
      retext_input('*', "\n CONVERSIONS\n D char(13)\n R char(9) char(32)\n R char(300 x\n t A B\n\n R x y\n",
                   "tab\there\r\nA line\r\n"),
      retext_input('"', " CONVERSIONS\n T \"ab\" \"X\"\n T \"abc\" \"Y\"\n T \"\" \"\"\n", "abcab a"),
      retext_input('"', " CONVERSIONS\n T \"unclosed\n", "x"),
      retext_input(' ', " CONVERSIONS\n T  a  b \n R\n", "a b"),
      retext_input('"', " CONVERSIONS\n R a b\n D b\n R char(98) c\n", "abba"),
  };
}
