#include "host/terminal_screen.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

namespace host {
namespace {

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

int g_colours = 16;  // colours the terminal shows

// Appends the SGR that selects the colours of attribute attr to s. On a
// terminal of fewer than 16 colours a bright foreground is drawn bold and a
// bright background as its plain colour.
void append_sgr(std::string& s, std::uint8_t attr) {
  const int fg = kVgaToAnsi[attr & 0x0F];
  const int bg = kVgaToAnsi[(attr >> 4) & 0x0F];  // blink bit = bright background
  s += "\x1b[0;";
  if (g_colours >= 16) {
    append_num(s, fg < 8 ? 30 + fg : 90 + fg - 8);
    s += ';';
    append_num(s, bg < 8 ? 40 + bg : 100 + bg - 8);
  } else {
    if (fg >= 8) s += "1;";
    append_num(s, 30 + fg % 8);
    s += ';';
    append_num(s, 40 + bg % 8);
  }
  s += 'm';
}

}  // namespace

bool term_write(const char* p, std::size_t n) {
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


namespace {

struct Frame {
  bool have = false;
  std::uint8_t cells[kTermCells]{};
  int cursor_row = -1, cursor_col = -1, cursor_shown = -1;  // last placed; -1 unknown
};
Frame g_frame;

}  // namespace

void term_set_colours(int colours) { g_colours = colours; }

void term_invalidate() {
  g_frame.have = false;
  g_frame.cursor_row = g_frame.cursor_col = g_frame.cursor_shown = -1;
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
  const bool full = !g_frame.have;
  std::string body = term_render(full ? nullptr : g_frame.cells, cells);
  std::memcpy(g_frame.cells, cells, kTermCells);
  g_frame.have = true;

  const int row = cursor_row < 0 ? 0 : cursor_row >= kTermRows ? kTermRows - 1 : cursor_row;
  const int col = cursor_col < 0 ? 0 : cursor_col >= kTermCols ? kTermCols - 1 : cursor_col;
  const int shown = cursor_visible ? 1 : 0;
  if (body.empty() && row == g_frame.cursor_row && col == g_frame.cursor_col && shown == g_frame.cursor_shown)
    return;
  if (!body.empty()) {
    out += "\x1b[?25l";  // no cursor flicker across the screen while drawing
    if (full) out += "\x1b[0m\x1b[2J";
    out += body;
  }
  append_move(out, row, col);
  out += shown ? "\x1b[?25h" : "\x1b[?25l";
  g_frame.cursor_row = row;
  g_frame.cursor_col = col;
  g_frame.cursor_shown = shown;
  term_write(out.data(), out.size());
}

}  // namespace host
