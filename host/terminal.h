// The interactive terminal of melta: raw keyboard input decoded into BIOS
// key words, and the PC text screen drawn with ANSI sequences, only the
// cells that changed since the last frame.
//
// Colours: the attribute's low nibble is the foreground (bit 3 bright), bits
// 4-6 the background; bit 7 (blink) is drawn as a bright background, the way
// a VGA with blinking switched off shows it. The screen is 80 x 25 and is
// drawn at the terminal's top left corner, with line wrap off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

constexpr int kTermRows = 25;
constexpr int kTermCols = 80;
constexpr std::size_t kTermCells = kTermRows * kTermCols * 2;  // char + attribute

// True when both stdin and stdout are terminals.
bool term_is_tty();

// Puts stdin (a terminal) in raw mode: no echo, no line editing, no signals
// or flow control from keys (^C, ^Z, ^S are keys); output processing stays.
// Switches to the alternate screen and clears it. The terminal is put back
// by term_close, at exit, and on SIGINT, SIGTERM, SIGHUP or SIGQUIT (which
// then end the program as they normally would). Returns false when stdin is
// not a terminal or cannot be set; true when open (also if already open).
bool term_open();
// Puts the terminal back as term_open found it: settings, cursor shown,
// colours reset, normal screen. Does nothing when it is not open.
void term_close();

// Draws the 4000-byte screen (row-major, char then attribute): only the cells
// that differ from the last frame drawn, everything on the first call or
// after term_invalidate (or a window resize). Then places the cursor at the
// 0-based cursor_row / cursor_col (clipped to the screen), shown or hidden.
void term_draw(const std::uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible);
// Makes the next term_draw redraw the whole screen.
void term_invalidate();
// Returns the ANSI text that turns prev into cells (everything when prev is
// null): each run of changed cells on a row after one cursor move, colours
// set only where the attribute changes, glyphs in UTF-8. Empty when nothing
// differs. Cursor placement is not included.
std::string term_render(const std::uint8_t* prev_or_null, const std::uint8_t* cells);

// Waits up to timeout_ms (negative: without limit) for keyboard input,
// decodes what came into at most max BIOS key words in out; returns how many,
// 0 when nothing came, -1 at end of input or on a read error. A lone Esc is
// reported only when nothing follows it within about 50 ms. Keys beyond max
// are kept for the next call.
int term_read_keys(std::uint16_t* out, int max, int timeout_ms);

// Decodes terminal input bytes into at most max BIOS key words in out;
// returns how many, and sets *consumed to the bytes used. With at_end false,
// an escape sequence or UTF-8 character cut short at the end is left
// unconsumed for more input to complete; with at_end true, a lone Esc is the
// Esc key and other cut-short input is dropped. Unknown sequences and
// characters that the PC glyph set lacks are dropped.
std::size_t decode_keys(std::string_view bytes, std::uint16_t* out, std::size_t max,
                        std::size_t* consumed, bool at_end);

}  // namespace host
