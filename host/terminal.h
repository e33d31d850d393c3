// The interactive terminal of melta: raw keyboard input decoded into BIOS
// key words (host/terminal_keys.h) and the PC text screen drawn on it
// (host/terminal_screen.h). The terminal's own facts (its key sequences,
// how to enter and leave the alternate screen and keypad mode, how many
// colours it shows) come from its terminfo entry when it has one; without
// one, xterm's forms are used.
#pragma once

#include <cstdint>

#include "host/terminal_keys.h"
#include "host/terminal_screen.h"

namespace host {

// True when both stdin and stdout are terminals.
bool term_is_tty();

// Puts stdin (a terminal) in raw mode: no echo, no line editing, no signals
// or flow control from keys (^C, ^Z, ^S are keys); output processing stays.
// Switches to the alternate screen, keypad mode and no line wrap, and
// clears it. The terminal is put back by term_close and at exit. Returns
// false when stdin is not a terminal or cannot be set; true when open (also
// if already open).
bool term_open();
// Puts the terminal back as term_open found it: settings, cursor shown,
// colours reset, line wrap on, normal screen. Does nothing when it is not
// open.
void term_close();

// The terminal's size in rows and columns; false when it cannot be told.
bool term_size(int& rows, int& cols);

// Waits up to timeout_ms (negative: without limit) for keyboard input,
// decodes what came into at most max BIOS key words in out; returns how many,
// 0 when nothing came, -1 at end of input or on a read error. A lone Esc is
// reported only when nothing follows it within about 50 ms. Keys beyond max
// are kept for the next call. After a change of the window's size the next
// term_draw repaints everything.
int term_read_keys(std::uint16_t* out, int max, int timeout_ms);

}  // namespace host
