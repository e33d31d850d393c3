#include "host/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace host {
namespace {

// ---------------------------------------------------------------- output

// Appends the decimal form of a small non-negative number to s.
void append_num(std::string& s, int v) {
  char buf[12];
  int n = 0;
  if (v < 0) v = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 11);
  while (n > 0) s += buf[--n];
}

// Appends CSI row;col H (1-based) to s.
void append_move(std::string& s, int row, int col) {
  s += "\x1b[";
  append_num(s, row + 1);
  s += ';';
  append_num(s, col + 1);
  s += 'H';
}

// VGA colour numbers (BGR bit order) to ANSI ones (RGB bit order).
constexpr std::uint8_t kVgaToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Appends the SGR that selects the colours of attribute attr to s.
void append_sgr(std::string& s, std::uint8_t attr) {
  const int fg = kVgaToAnsi[attr & 0x0F];
  const int bg = kVgaToAnsi[(attr >> 4) & 0x0F];  // blink bit = bright background
  s += "\x1b[0;";
  append_num(s, fg < 8 ? 30 + fg : 90 + fg - 8);
  s += ';';
  append_num(s, bg < 8 ? 40 + bg : 100 + bg - 8);
  s += 'm';
}

// Writes all of s to stdout; returns false on an error other than EINTR.
bool write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// ---------------------------------------------------------------- state

constexpr char kEnterSeq[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeaveSeq[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kNumSignals = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kEscWaitMs = 50;

struct TermState {
  termios saved{};
  struct sigaction old_actions[kNumSignals]{};
  struct sigaction old_winch{};
  bool atexit_done = false;
  bool have_frame = false;
  std::uint8_t frame[kTermCells]{};
  int cursor_row = -1, cursor_col = -1, cursor_shown = -1;  // last placed; -1 unknown
  std::string pending;  // input bytes not yet decoded
};

TermState g_term;
volatile std::sig_atomic_t g_open = 0;
volatile std::sig_atomic_t g_resized = 0;

// Restores the terminal from a signal handler or exit: safe in both.
void restore_terminal() {
  if (!g_open) return;
  g_open = 0;
  write_all(kLeaveSeq, sizeof(kLeaveSeq) - 1);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_term.saved);
}

// Handler of the ending signals: restores the terminal, then lets the
// signal's default action end the program (the handler was reset on entry).
void on_end_signal(int sig) {
  const int saved_errno = errno;
  restore_terminal();
  std::raise(sig);
  errno = saved_errno;
}

// Handler of SIGWINCH: the next draw repaints everything.
void on_resize(int) { g_resized = 1; }

// atexit hook; returns nothing.
void close_at_exit() { term_close(); }

// ---------------------------------------------------------------- keys

struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

enum Named : int {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNoKey = -1,
};

// BIOS scan codes of the named keys, by modifier.
constexpr Scans kNamedScans[] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F1..F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

// Scan codes of the letters a..z (QWERTY rows), for Alt+letter.
constexpr std::uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Returns the key word of a named key with the xterm modifier parameter
// (1 none, +1 shift, +2 alt, +4 ctrl, +8 meta); Alt wins over Ctrl over Shift
// as with the BIOS.
std::uint16_t named_key(int key, int modifier) {
  const Scans& s = kNamedScans[key];
  const int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t sc = s.plain;
  if (bits & (2 | 8))
    sc = s.alt;
  else if (bits & 4)
    sc = s.ctrl;
  else if (bits & 1)
    sc = s.shift;
  return pc::key_word(0, sc);
}

// Returns the key word of a plain input byte below 0x80.
std::uint16_t ascii_key(std::uint8_t b) {
  switch (b) {
    case 0x00: return pc::key_word(0, 0x03);  // Ctrl-@, as the BIOS gives it
    case '\r':
    case '\n': return pc::key_word(13, pc::scan::kEnter);
    case 0x1B: return pc::key_word(27, pc::scan::kEsc);
    case 0x7F:
    case 0x08: return pc::key_word(8, pc::scan::kBackspace);
    case '\t': return pc::key_word(9, pc::scan::kTab);
    case ' ': return pc::key_word(32, pc::scan::kSpace);
    default: return pc::key_word(b, 0);
  }
}

// Returns the Alt+letter key word of c, or 0 when c is not a letter.
std::uint16_t alt_letter(char c) {
  if (c >= 'a' && c <= 'z') return pc::key_word(0, kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return pc::key_word(0, kLetterScan[c - 'A']);
  return 0;
}

// Returns the named key of a final byte shared by CSI and SS3 forms.
int final_key(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// Returns the named key of CSI n ~.
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNoKey;
  }
}

// Result of looking at one key's worth of input.
struct Step {
  std::size_t length;  // bytes taken; 0 = incomplete, wait for more
  std::uint16_t key;   // 0 = nothing to report (dropped input)
};

constexpr std::size_t kMaxSeq = 32;

// Parses up to two numeric parameters "a;b" in p; returns false for anything
// else (private markers, more parameters).
bool parse_params(std::string_view p, int& a, int& b) {
  a = 0;
  b = 1;
  int idx = 0;
  int v = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (v < 1000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' && idx == 0) {
      a = any ? v : 0;
      idx = 1;
      v = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (idx == 0)
    a = any ? v : 0;
  else
    b = any ? v : 1;
  return true;
}

// Decodes a CSI sequence starting at s[0] == ESC, s[1] == '['.
Step decode_csi(std::string_view s, bool at_end) {
  const std::size_t n = s.size();
  if (n < 3) return {at_end ? n : 0, 0};
  if (s[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (n < 4) return {at_end ? n : 0, 0};
    const char f = s[3];
    if (f >= 'A' && f <= 'E') return {4, named_key(kF1 + (f - 'A'), 1)};
    return {4, 0};
  }
  std::size_t i = 2;
  while (i < n && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3F) {
    if (i >= kMaxSeq) return {i, 0};
    ++i;
  }
  if (i == n) return {at_end ? n : 0, 0};
  const unsigned char f = static_cast<unsigned char>(s[i]);
  if (f < 0x40 || f > 0x7E) return {i, 0};  // broken: drop up to the stray byte
  const std::size_t len = i + 1;
  int a = 0, b = 1;
  if (!parse_params(s.substr(2, i - 2), a, b)) return {len, 0};
  if (f == '~') {
    const int k = tilde_key(a);
    return {len, k == kNoKey ? std::uint16_t{0} : named_key(k, b)};
  }
  if (f == 'Z') return {len, pc::key_word(0, pc::scan::kTab)};
  const int k = final_key(static_cast<char>(f));
  if (k == kNoKey) return {len, 0};
  return {len, named_key(k, b)};
}

// Decodes an SS3 sequence starting at s[0] == ESC, s[1] == 'O'.
Step decode_ss3(std::string_view s, bool at_end) {
  const std::size_t n = s.size();
  if (n < 3) {
    if (!at_end) return {0, 0};
    return {2, alt_letter('O')};  // ESC O alone: Alt+O
  }
  std::size_t i = 2;
  int modifier = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9' && i < 4) {  // old xterm: ESC O 5 P
    modifier = modifier * 10 + (s[i] - '0');
    ++i;
  }
  if (i == n) return {at_end ? n : 0, 0};
  const char f = s[i];
  if (f == 'M') return {i + 1, pc::key_word(13, pc::scan::kEnter)};  // keypad Enter
  const int k = final_key(f);
  if (k == kNoKey) return {i + 1, 0};
  return {i + 1, named_key(k, modifier == 0 ? 1 : modifier)};
}

// Returns the CP437 byte whose glyph is code point cp (>= 0x80), or 0.
std::uint8_t cp437_from_unicode(char32_t cp) {
  for (int b = 1; b < 256; ++b)
    if (pc::kCp437ToUnicode[b] == cp) return static_cast<std::uint8_t>(b);
  return 0;
}

// Decodes a UTF-8 character starting with a byte >= 0x80.
Step decode_utf8(std::string_view s, bool at_end) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t len;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return {1, 0};  // stray continuation or invalid lead byte
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return {at_end ? s.size() : 0, 0};
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return {i, 0};  // cut short: drop the lead part
    cp = (cp << 6) | (c & 0x3F);
  }
  const std::uint8_t b = cp >= 0x80 ? cp437_from_unicode(cp) : 0;
  return {len, b ? pc::key_word(b, 0) : std::uint16_t{0}};
}

// Decodes one key's worth of input at the start of s (not empty).
Step decode_one(std::string_view s, bool at_end) {
  const unsigned char b = static_cast<unsigned char>(s[0]);
  if (b >= 0x80) return decode_utf8(s, at_end);
  if (b != 0x1B) return {1, ascii_key(b)};
  if (s.size() < 2) return {at_end ? std::size_t{1} : std::size_t{0}, ascii_key(b)};
  if (s[1] == '[') return decode_csi(s, at_end);
  if (s[1] == 'O') return decode_ss3(s, at_end);
  if (const std::uint16_t k = alt_letter(s[1])) return {2, k};
  return {1, ascii_key(b)};  // Esc, then the next byte on its own
}

}  // namespace

// ---------------------------------------------------------------- API

bool term_is_tty() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

bool term_open() {
  if (g_open) return true;
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_term.saved) != 0) return false;
  termios raw = g_term.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  if (!g_term.atexit_done) {
    std::atexit(close_at_exit);
    g_term.atexit_done = true;
  }
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int i = 0; i < kNumSignals; ++i) ::sigaction(kSignals[i], &sa, &g_term.old_actions[i]);
  struct sigaction sw {};
  sw.sa_handler = on_resize;
  sigemptyset(&sw.sa_mask);
  sw.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &sw, &g_term.old_winch);

  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    for (int i = 0; i < kNumSignals; ++i) ::sigaction(kSignals[i], &g_term.old_actions[i], nullptr);
    ::sigaction(SIGWINCH, &g_term.old_winch, nullptr);
    return false;
  }
  g_open = 1;
  write_all(kEnterSeq, sizeof(kEnterSeq) - 1);
  g_term.pending.clear();
  term_invalidate();
  return true;
}

void term_close() {
  if (!g_open) return;
  restore_terminal();
  for (int i = 0; i < kNumSignals; ++i) ::sigaction(kSignals[i], &g_term.old_actions[i], nullptr);
  ::sigaction(SIGWINCH, &g_term.old_winch, nullptr);
  g_term.pending.clear();
  term_invalidate();
}

void term_invalidate() {
  g_term.have_frame = false;
  g_term.cursor_row = g_term.cursor_col = g_term.cursor_shown = -1;
}

std::string term_render(const std::uint8_t* prev, const std::uint8_t* cells) {
  std::string out;
  int attr = -1;  // colours in force on the terminal; unknown at first
  for (int row = 0; row < kTermRows; ++row) {
    const std::uint8_t* line = cells + row * kTermCols * 2;
    const std::uint8_t* old = prev ? prev + row * kTermCols * 2 : nullptr;
    bool in_run = false;
    for (int col = 0; col < kTermCols; ++col) {
      const std::uint8_t ch = line[col * 2], at = line[col * 2 + 1];
      if (old && old[col * 2] == ch && old[col * 2 + 1] == at) {
        in_run = false;
        continue;
      }
      if (!in_run) append_move(out, row, col);
      in_run = true;
      if (at != attr) {
        append_sgr(out, at);
        attr = at;
      }
      char glyph[4];
      out.append(glyph, pc::cp437_utf8(ch, glyph));
    }
  }
  return out;
}

void term_draw(const std::uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible) {
  std::string out;
  if (g_resized) {
    g_resized = 0;
    term_invalidate();
  }
  const bool full = !g_term.have_frame;
  std::string body = term_render(full ? nullptr : g_term.frame, cells);
  std::memcpy(g_term.frame, cells, kTermCells);
  g_term.have_frame = true;

  const int row = cursor_row < 0 ? 0 : cursor_row >= kTermRows ? kTermRows - 1 : cursor_row;
  const int col = cursor_col < 0 ? 0 : cursor_col >= kTermCols ? kTermCols - 1 : cursor_col;
  const int shown = cursor_visible ? 1 : 0;
  if (body.empty() && row == g_term.cursor_row && col == g_term.cursor_col && shown == g_term.cursor_shown)
    return;
  if (!body.empty()) {
    out += "\x1b[?25l";  // no cursor flicker across the screen while drawing
    if (full) out += "\x1b[0m\x1b[2J";
    out += body;
  }
  append_move(out, row, col);
  out += shown ? "\x1b[?25h" : "\x1b[?25l";
  g_term.cursor_row = row;
  g_term.cursor_col = col;
  g_term.cursor_shown = shown;
  write_all(out.data(), out.size());
}

std::size_t decode_keys(std::string_view bytes, std::uint16_t* out, std::size_t max,
                        std::size_t* consumed, bool at_end) {
  std::size_t pos = 0, n = 0;
  while (pos < bytes.size() && n < max) {
    const Step st = decode_one(bytes.substr(pos), at_end);
    if (st.length == 0) break;  // incomplete: wait for more input
    pos += st.length;
    if (st.key != 0) out[n++] = st.key;
  }
  if (consumed) *consumed = pos;
  return n;
}

int term_read_keys(std::uint16_t* out, int max, int timeout_ms) {
  if (max <= 0) return 0;
  std::string& buf = g_term.pending;
  bool at_end = false;
  bool eof = false;
  for (;;) {
    std::size_t used = 0;
    const std::size_t n = decode_keys(buf, out, static_cast<std::size_t>(max), &used, at_end);
    buf.erase(0, used);
    if (n > 0) return static_cast<int>(n);
    if (eof) return -1;
    if (at_end) {
      buf.clear();
      return 0;
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    const int pr = ::poll(&pfd, 1, buf.empty() ? timeout_ms : kEscWaitMs);
    if (pr < 0) return errno == EINTR ? 0 : -1;
    if (pr == 0) {
      if (buf.empty()) return 0;
      at_end = true;  // nothing completed the sequence in time
      continue;
    }
    char chunk[256];
    const ssize_t r = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) return 0;
      return -1;
    }
    if (r == 0) {
      eof = true;
      at_end = true;
      continue;
    }
    buf.append(chunk, static_cast<std::size_t>(r));
  }
}

}  // namespace host
