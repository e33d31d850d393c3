#include "screenlib/kelmo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "screenlib/error_wait.h"
#include "screenlib/keys.h"
#include "screenlib/status_line.h"

namespace sl {
namespace {

constexpr int kByteIgnored = 252;
constexpr int kKeyDisplayPrefix = 7;  // " Press " or seven blanks before the name
constexpr int kByteReset = 242;
constexpr int kByteCodeMark = 1;
constexpr std::int16_t kNoKey = 255;
// Code marks nested deeper than this inside codes are passed over: a damaged
// file of nothing but code marks must not exhaust the stack.
constexpr int kMaxCodeDepth = 8;
// The delay range of the keyboard's '+' and '-', which the s code keeps to.
constexpr std::int16_t kDelayMin = 1;
constexpr std::int16_t kDelayMax = 20;
// The farthest position the host entry holds: playback ends there, and
// nothing is recorded beyond it.
constexpr long kPositionMax = INT32_MAX;

dos::File* g_stream = nullptr;
bool g_open_tried = false;
// Where the stream is in the file, counted byte by byte, so that the end of
// the program can hand it back without touching a stream the run time may
// have closed already.
long g_position = 0;
bool g_hand_back = false;  // the stream was opened in this run

int read_byte() {
  if (g_position >= kPositionMax) return EOF;
  const int c = dos::fgetc(g_stream);
  if (c != EOF) ++g_position;
  return c;
}
void unread_byte(int c) {
  if (dos::ungetc(c, g_stream) != EOF) --g_position;
}
// A key that cannot be recorded (a full disk, a file-size limit, a file
// as long as a position goes) ends the recording: the position reached goes
// back to the host with kelmo_mode 0, the error is shown once, and the keys
// come from the keyboard alone.
void recording_stop() {
  char name[pc::kKelmoFileNameSize];
  rt::host_text_copy(rt::host.kelmo_file_name, name, sizeof name);
  rt::host.kelmo_file_position = static_cast<std::int32_t>(g_position);
  dos::fclose(g_stream);
  g_stream = nullptr;
  rt::host.kelmo_mode = 0;
  rt::host_kelmo_write_back();
  error_wait("Write error on %s! The kelmo recording stops.", name);
}

// Writes one byte and flushes it, so that a recording holds every key even
// when the module is ended.
void write_byte(int c) {
  if (g_position < kPositionMax && dos::fputc(c, g_stream) != EOF && dos::fflush(g_stream) == 0) {
    ++g_position;
  } else {
    recording_stop();
  }
}

// The position reached and the kelmo entries go back to the host, so that
// the next module of the session goes on from there: after every key played
// or recorded (a module that is ended hands back where it was) and at the
// end of the program.
void hand_back() {
  if (g_stream) rt::host.kelmo_file_position = static_cast<std::int32_t>(g_position);
  rt::host_kelmo_write_back();
}
bool g_code_mark = false;  // set while a code is being read
int g_code_depth = 0;

void bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
}

// Redraws the status line without a message, the cursor hidden meanwhile.
void status_refresh() { idle_status_refresh(); }

// Writes n cells of text on the message row from the key display's column,
// cut at the end of the module row.
void key_display_write(const char* text, std::uint8_t shadow, int column) {
  const int row = rt::host.window_rows + 2;
  const int row_end = std::clamp(rt::host.window_columns + 8, 1, 80);
  const int room = row_end + 1 - column;
  const int n = std::min(static_cast<int>(std::strlen(text)), room);
  if (n > 0) rt::screen_write_at(text, static_cast<std::int16_t>(n), shadow, static_cast<std::int16_t>(row),
                                 static_cast<std::int16_t>(column));
}

// The played key on the message row: the blanks or the step prompt, then
// its name; the wait the display mode asks for; then the place wiped.
void key_display(std::int16_t key) {
  const int column = std::max(rt::host.window_columns - 10, 1);
  cursor_shape_set(16, 0);
  const bool step = rt::host.kelmo_display_mode != 1;
  if (step) {
    key_display_write(" Press ", '5', column);
  } else {
    key_display_write("       ", static_cast<std::uint8_t>(rt::host.message_shadow), column);
  }
  char name[kKeyNameMax + 1];
  key_name_get(key, name);
  key_display_write(name, '7', column + kKeyDisplayPrefix);
  rt::host.message_shadow = ' ';
  cursor_shape_set(6, 7);
  if (!step) {
    if (rt::host.kelmo_delay > 1) {
      wait_with_callback(static_cast<std::int32_t>(rt::host.kelmo_delay) * 40, idle_status_refresh, WaitEnd::kTimeOnly);
    }
  } else {
    kelmo_step_wait(key);
  }
  // The whole width the blanks or the prompt and the longest name take.
  char blanks[kKeyDisplayPrefix + kKeyNameMax + 1];
  std::memset(blanks, ' ', sizeof blanks - 1);
  blanks[sizeof blanks - 1] = 0;
  key_display_write(blanks, ' ', column);
}

// A key pressed during playback: speed, stop, step mode or pause. Returns
// false when playback was stopped.
bool obey_keyboard() {
  const std::int16_t key = key_from_keyboard("");
  std::int16_t& delay = rt::host.kelmo_delay;
  if (key == '+') {
    if (delay >= 0) delay = static_cast<std::int16_t>(std::max<int>(delay - 1, kDelayMin));
  } else if (key == '-') {
    if (delay >= 0) delay = static_cast<std::int16_t>(std::min<int>(delay + 1, kDelayMax));
  } else if (key == '.') {
    kelmo_file_close();
    rt::host.kelmo_mode = 0;
    return false;
  } else if (key == hk::kF1) {
    rt::host.kelmo_display_mode = 2;
    if (delay < 2) delay = 2;
  } else {
    key_from_keyboard("");  // the pause ends with a key, which is dropped
  }
  return true;
}

}  // namespace

void kelmo_file_open() {
  rt::host.space_break_enabled = 0;
  g_open_tried = true;
  if (g_stream || (rt::host.kelmo_mode != 1 && rt::host.kelmo_mode != 2)) return;
  char name[pc::kKelmoFileNameSize];
  rt::host_text_copy(rt::host.kelmo_file_name, name, sizeof name);
  g_stream = dos::fopen(name, rt::host.kelmo_mode == 1 ? "r+b" : "rb");
  if (!g_stream) return;
  if (dos::fseek(g_stream, rt::host.kelmo_file_position, SEEK_SET) != 0) {
    dos::fclose(g_stream);
    g_stream = nullptr;
    return;
  }
  g_position = rt::host.kelmo_file_position;
  if (!g_hand_back) std::atexit(hand_back);
  g_hand_back = true;
}

void kelmo_file_close() {
  if (rt::host.kelmo_mode == 0 || !g_stream) return;
  rt::host.kelmo_file_position = static_cast<std::int32_t>(g_position);
  dos::fclose(g_stream);
  g_stream = nullptr;
}

void kelmo_stream_ensure() {
  if (!g_open_tried) kelmo_file_open();
}

bool kelmo_stream_open() { return g_stream != nullptr; }

namespace {

// The next key of the stream, as kelmo_next_key returns it.
std::int16_t next_key_play() {
  int c;
  do {
    c = read_byte();
  } while (c == kByteIgnored);
  bool code = false;
  if (c == kByteCodeMark) {
    const int after = read_byte();
    if (after != EOF) unread_byte(after);
    if (after == 'T') {
      if (g_code_depth >= kMaxCodeDepth) {
        read_byte();  // a mark nested too deep is passed over whole
        return kNoKey;
      }
      g_code_mark = true;
      code = true;
    }
  }
  if (c == EOF) {
    kelmo_file_close();
    rt::host.kelmo_mode = 0;
    return 0;
  }
  if (pc::kbhit() && !obey_keyboard()) return 0;
  if (c == kByteReset) {
    rt::host.kelmo_status = 0;
    rt::host.kelmo_display_mode = 0;
    return kNoKey;
  }
  if (code) {
    kelmo_code_run();
    return kNoKey;
  }
  const std::int16_t key = static_cast<std::int16_t>(c);
  if (rt::host.kelmo_mode == 2 && rt::host.kelmo_display_mode != 2 && rt::host.kelmo_delay > 0) {
    wait_with_callback(static_cast<std::int32_t>(rt::host.kelmo_delay) * 10, idle_noop, WaitEnd::kTimeOnly);
  }
  if (rt::host.kelmo_display_mode > 0 && !g_code_mark) key_display(key);
  return key;
}

}  // namespace

std::int16_t kelmo_next_key() {
  if (!g_stream) return 0;
  const std::int16_t key = next_key_play();
  hand_back();
  return key;
}

void kelmo_record_key(std::int16_t key) {
  if (!g_stream) return;
  write_byte(key & 0xFF);
  hand_back();
}

void kelmo_code_run() {
  ++g_code_depth;
  const std::int16_t mark = kelmo_next_key();
  const std::int16_t letter = mark == 0 ? 0 : kelmo_next_key();
  --g_code_depth;
  char argument[kKelmoArgumentMax + 1];
  std::int16_t& delay = rt::host.kelmo_delay;
  if (mark == 0 || letter == 0 || !g_stream) {
    // The file ended inside the code: nothing is left to run.
  } else if (letter == 'D') {
    kelmo_argument_read(argument);
    rt::host.kelmo_display_mode = pc::dos_atoi(argument);
  } else if (letter == 'M') {
    kelmo_argument_read(argument);
  } else if (letter == 'W') {
    kelmo_argument_read(argument);
    const std::int64_t ms = static_cast<std::int64_t>(pc::dos_atoi(argument)) * delay * 50;
    if (delay > 1 && rt::host.kelmo_display_mode != 2) {
      wait_with_callback(static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, -1, INT32_MAX)), idle_status_refresh,
                         WaitEnd::kKeyOrTime);
    } else {
      status_refresh();
    }
  } else if (letter == 's') {
    // Kept to the keyboard's range: a speed such as 32767 would make every
    // later key wait minutes.
    kelmo_argument_read(argument);
    if (delay > 1) delay = std::clamp(pc::dos_atoi(argument), kDelayMin, kDelayMax);
  } else if (letter == 't') {
    kelmo_argument_read(argument);
    if (argument[0] == '1') {
      if (delay > 0) delay = static_cast<std::int16_t>(-delay);
    } else if (delay < 0) {
      delay = static_cast<std::int16_t>(-delay);
    }
  } else if (letter != kNoKey) {
    message_printf("\nTUT CODE: %d", letter);
    rt::key_read();
  }
  g_code_mark = false;
}

void kelmo_argument_read(char* out) {
  int n = 0;
  bool ended = false;
  while (n < kKelmoArgumentMax && g_stream) {
    const int c = read_byte();
    if (c == EOF) break;
    if (c == '@') {
      ended = true;
      break;
    }
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  if (!ended) {
    rt::message_show("\nError in tutor! (missing @)");
    rt::press_any_key();
  }
}

void kelmo_step_wait(std::int16_t key) {
  if (rt::host.kelmo_delay < 2) {
    status_refresh();
    return;
  }
  for (;;) {
    const bool pressed = wait_with_callback(10000, idle_status_refresh, WaitEnd::kKeyOrTime) == 1;
    const std::int16_t got = pressed ? key_from_keyboard("") : key;
    if (got == key || got == hk::kBackspace) return;
    if (got == hk::kF1) {
      rt::host.kelmo_display_mode = 0;
      return;
    }
    bell();
  }
}

void key_name_get(std::int16_t key, char* out) {
  out[0] = 0;
  if (key < 0 || key >= static_cast<std::int16_t>(pc::kKeyNameCount)) return;
  const std::uint8_t* entry = rt::host_bytes(rt::host.key_names, static_cast<std::uint32_t>(key) * 4, 4);
  if (!entry) return;
  pc::FarPtr name;
  std::memcpy(&name, entry, 4);
  rt::host_text_copy(name, out, kKeyNameMax + 1);
  if (out[0] == ' ') out[0] = static_cast<char>(key);
}

void special_key_name_get(std::int16_t index, char* out) {
  if (index < 0 || index >= static_cast<std::int16_t>(pc::kSpecialKeyNames)) {
    std::snprintf(out, kSpecialKeyNameSize + 1, "???");
    return;
  }
  const std::uint8_t* name = rt::host_bytes(rt::host.special_key_names,
                                            static_cast<std::uint32_t>(index) * pc::kSpecialKeyNameWidth,
                                            pc::kSpecialKeyNameWidth);
  std::size_t n = 0;
  if (name) {
    while (n < pc::kSpecialKeyNameWidth && name[n]) ++n;
    std::memcpy(out, name, n);
  }
  out[n] = 0;
}

}  // namespace sl
