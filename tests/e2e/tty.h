// melta run on a pseudo-terminal, as a person runs it: what the terminal
// shows at each step, and what melta told on its error output.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

constexpr int kRows = 25, kCols = 80;

// What the terminal shows: a glyph (UTF-8) and the colour selection (the
// parameters of the last SGR sequence) in each cell, as far as melta's
// drawing needs: cursor moves, clearing, colours, glyphs.
struct Terminal {
  struct Cell {
    std::string glyph = " ", sgr;
  };
  Cell cells[kRows][kCols];
  int row = 0, col = 0;
  std::string sgr, pending;

  void put(const std::string& glyph) {
    if (row < kRows && col < kCols) cells[row][col] = {glyph, sgr};
    ++col;
  }
  void csi(std::string_view params, char final) {
    if (final == 'm') sgr = params;
    if (final == 'J') {
      for (auto& line : cells)
        for (Cell& c : line) c = {" ", sgr};
    }
    if (final == 'H') {
      const std::size_t semi = params.find(';');
      row = params.empty() ? 0 : std::atoi(std::string(params.substr(0, semi)).c_str()) - 1;
      col = semi == std::string_view::npos ? 0 : std::atoi(std::string(params.substr(semi + 1)).c_str()) - 1;
    }
  }
  // Takes the bytes written to the terminal; an incomplete sequence or
  // character waits for the rest.
  void feed(std::string_view bytes) {
    pending += bytes;
    std::size_t i = 0;
    while (i < pending.size()) {
      const unsigned char c = static_cast<unsigned char>(pending[i]);
      if (c == 0x1B) {
        if (i + 1 >= pending.size()) break;
        if (pending[i + 1] == '[') {
          std::size_t e = i + 2;
          while (e < pending.size() && (pending[e] < 0x40 || pending[e] > 0x7E)) ++e;
          if (e >= pending.size()) break;
          csi(std::string_view(pending).substr(i + 2, e - i - 2), pending[e]);
          i = e + 1;
        } else if (pending[i + 1] == '(' || pending[i + 1] == ')') {
          if (i + 2 >= pending.size()) break;
          i += 3;
        } else {
          i += 2;
        }
      } else if (c == '\r') {
        col = 0, ++i;
      } else if (c == '\n') {
        ++row, ++i;
      } else if (c < 0x20) {
        ++i;
      } else {
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + n > pending.size()) break;
        put(pending.substr(i, n));
        i += n;
      }
    }
    pending.erase(0, i);
  }
  std::string text(int r) const {
    std::string out;
    for (const Cell& c : cells[r]) out += c.glyph;
    return out;
  }
  bool shows(const std::string& part) const {
    for (int r = 0; r < kRows; ++r)
      if (text(r).find(part) != std::string::npos) return true;
    return false;
  }
};

// Waits until the screen shows wait_for, keeps what it shows then, sends
// the bytes (keys as a terminal sends them).
struct Step {
  std::string wait_for, send;
};

struct TtyRun {
  int code = -1;
  std::string err;                 // melta's standard error (a file, not the terminal)
  std::vector<Terminal> seen;      // the screen at each step
};

// Runs `melta run FIELD.TXT args` in the scratch folder on a terminal of
// 80 x 25 (TERM=xterm), stepping through the steps; a step whose text does
// not come within 10 s ends the run (the steps left are not kept).
TtyRun run_tty(const Scratch& s, const std::vector<std::string>& field, const std::vector<std::string>& args,
               const std::vector<Step>& steps);

}  // namespace e2e
