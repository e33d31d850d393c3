/*
 * Takes over the terminal for a session and turns raw bytes from stdin into key words. term_open
 * saves the settings and builds both the enter and the leave string, term_read_keys decodes in a
 * loop, and term_close undoes the setup, also at exit. They share g_term, whose pending bytes
 * carry over from one read to the next; the signal handler only sets g_resized.
 */
#include "host/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace host {
namespace {

constexpr int kEscWaitMs = 50;

struct TermState {
  termios saved{};
  struct sigaction old_winch{};
  bool atexit_done = false;
  bool open = false;
  std::string leave;    // what puts the screen back
  std::string pending;  // input bytes not yet decoded
};

TermState g_term;
// A signal handler may do little more than set such a flag, so term_invalidate waits for
// term_read_keys.
volatile std::sig_atomic_t g_resized = 0;

// Handler of SIGWINCH: the next read makes the next draw repaint everything.
void on_resize(int) { g_resized = 1; }

// atexit hook; returns nothing.
void close_at_exit() { term_close(); }

// The terminfo string cap with its padding applied, or fallback when the
// terminal has no entry or no such capability.
std::string cap_or(const char* cap, const char* fallback) {
  if (!cur_term) return fallback;
  const char* s = tigetstr(const_cast<char*>(cap));
  if (!s || s == reinterpret_cast<char*>(-1)) return fallback;
  // tputs takes a plain function, so the lambda cannot capture text and reaches it through this
  // static pointer.
  static std::string* out;
  std::string text;
  out = &text;
  tputs(s, 1, [](int c) { out->push_back(static_cast<char>(c)); return c; });
  return text;
}

// Reads the terminal's terminfo entry once; false when it has none.
bool terminfo_ready() {
  static int state = 0;  // 0 not tried, 1 ready, -1 none
  if (state == 0) {
    int err = 0;
    // Passing err makes setupterm return on failure; with a null pointer it would print a message
    // and exit.
    state = setupterm(nullptr, STDOUT_FILENO, &err) == 0 ? 1 : -1;
  }
  return state == 1;
}

}  // namespace

bool term_is_tty() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

bool term_open() {
  if (g_term.open) return true;
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_term.saved) != 0) return false;
  termios raw = g_term.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;

  if (!g_term.atexit_done) {
    std::atexit(close_at_exit);
    g_term.atexit_done = true;
  }
  struct sigaction sw {};
  sw.sa_handler = on_resize;
  sigemptyset(&sw.sa_mask);
  sw.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &sw, &g_term.old_winch);

  const bool info = terminfo_ready();
  // 16 colours are assumed without an entry, 8 when the entry gives no usable number.
  const int colours = info ? tigetnum(const_cast<char*>("colors")) : 16;
  term_set_colours(colours > 0 ? colours : 8);
  decode_keys_use(info ? terminfo_key_sequences() : std::vector<KeySequence>{});
  const std::string enter = cap_or("smcup", "\x1b[?1049h") + cap_or("smkx", "") + cap_or("rmam", "\x1b[?7l") +
                            "\x1b[0m\x1b[H\x1b[2J";
  g_term.leave = "\x1b[0m" + cap_or("cnorm", "\x1b[?25h") + cap_or("smam", "\x1b[?7h") + cap_or("rmkx", "") +
                 cap_or("rmcup", "\x1b[?1049l");
  // Set once leave is complete, since term_close writes it, and before the first output, so a
  // normal exit from here on restores the screen.
  g_term.open = true;
  term_write(enter.data(), enter.size());
  g_term.pending.clear();
  term_invalidate();
  return true;
}

void term_close() {
  if (!g_term.open) return;
  g_term.open = false;
  term_write(g_term.leave.data(), g_term.leave.size());
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_term.saved);
  ::sigaction(SIGWINCH, &g_term.old_winch, nullptr);
  g_term.pending.clear();
  term_invalidate();
}

bool term_size(int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

int term_read_keys(std::uint16_t* out, int max, int timeout_ms) {
  if (max <= 0) return 0;
  if (g_resized) {
    g_resized = 0;
    term_invalidate();
  }
  std::string& buf = g_term.pending;
  bool at_end = false;
  bool eof = false;
  for (;;) {
    std::size_t used = 0;
    const std::size_t n = decode_keys(buf, out, static_cast<std::size_t>(max), &used, at_end);
    buf.erase(0, used);
    if (n > 0) return static_cast<int>(n);
    // End of input is reported only after the bytes left over have been decoded.
    if (eof) return -1;
    if (at_end) {
      buf.clear();
      return 0;
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    // The caller's timeout holds only while nothing is pending. After a lone Esc byte decode_keys
    // returns no key and the wait is 50 ms; if that runs out, at_end makes the next pass give out
    // Esc as a key.
    const int pr = ::poll(&pfd, 1, buf.empty() ? timeout_ms : kEscWaitMs);
    // A resize interrupts poll even with SA_RESTART, so the caller gets 0 and can redraw.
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
