// Kelmo playback: the input is the playback delay (a signed byte), the
// display mode, a count of keys pressed during playback and those keys
// (0xF1 stands for F1), then the kelmo file, which is played to its end.
//
// Oracles: every played key is a byte (or 0 at the end); playback ends
// within the file's length in keys; the stream is closed afterwards.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/keyboard.h"
#include "runtime/module.h"
#include "screenlib/kelmo.h"

namespace {

constexpr std::size_t kHeader = 3;
constexpr std::size_t kMaxKeys = 3;
constexpr unsigned char kF1Byte = 0xF1;

std::string kelmo_input(int delay, int display, const std::string& keys, const std::string& file) {
  std::string s;
  s.push_back(static_cast<char>(delay));
  s.push_back(static_cast<char>(display));
  s.push_back(static_cast<char>(keys.size()));
  return s + keys + file;
}

// A code mark with its letter and argument.
std::string code(char letter, const std::string& argument) { return std::string("\x01T") + letter + argument + "@"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::size_t keys = std::min<std::size_t>(data[2] % (kMaxKeys + 1), size - kHeader);
  const std::size_t file_at = kHeader + keys;
  fz::HostOptions o;
  o.values = {{"kelmo_mode", 2}, {"kelmo_delay", static_cast<std::int8_t>(data[0])}, {"kelmo_display_mode", data[1] % 3}};
  o.kelmo_file_name = "C:\\FUZZ.KEL";
  o.keys_ahead = false;
  if (!fz::host_bind({" DIAL"}, o) ||
      !fz::scratch_write("FUZZ.KEL", std::string_view(reinterpret_cast<const char*>(data) + file_at, size - file_at))) {
    return 0;
  }
  for (std::size_t i = 0; i < keys; ++i) {
    const unsigned char k = data[kHeader + i];
    pc::kbd_push(k == kF1Byte ? pc::key_word(0, pc::scan::kF1) : pc::key_word(k, 0));
  }

  sl::kelmo_file_open();
  // Each byte of the file gives at most one key (a code takes several), and
  // each key pressed can stop a read once more.
  const std::size_t most = size - file_at + keys + 2;
  std::size_t played = 0;
  for (;;) {
    const std::int16_t key = sl::kelmo_next_key();
    FUZZ_CHECK(key >= 0 && key <= 255);
    if (key == 0) break;
    FUZZ_CHECK(++played <= most);
  }
  sl::kelmo_file_close();
  FUZZ_CHECK(!sl::kelmo_stream_open());
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  return {
      kelmo_input(1, 0, "", code('D', "1") + "ab\xFC" "c\xF2\x01x"),
      kelmo_input(4, 1, "", code('M', "hello") + code('W', "3") + code('s', "5") + code('t', "1") + "q" + code('t', "0") + "r"),
      kelmo_input(3, 2, "x", "a" + code('Z', "") + "\x01T" + std::string(150, 'm') + "b"),
      kelmo_input(-2, 0, "+-", "\x01T\x01T\x01T\x01T\x01TD2@kl"),
      kelmo_input(2, 1, ".", "stop here"),
      kelmo_input(1, 0, "\xF1", "step" + code('D', "0") + "s"),
  };
}
