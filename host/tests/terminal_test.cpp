/*
 * Checks both directions of terminal traffic without opening a terminal: input bytes decoded into
 * key words, and 4000-byte screens turned into ANSI text. Key tests go through decode, which wraps
 * host::decode_keys, or call that function directly where the output limit matters. Render tests
 * build screens with blank_screen and put and examine the text term_render returns. The expected
 * colours rely on the renderer's initial setting of 16 colours, so a test that calls
 * term_set_colours has to restore it.
 */
#include "host/terminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

using pc::key_word;

// Decodes bytes in one go; returns the key words.
std::vector<std::uint16_t> decode(std::string_view bytes, bool at_end, std::size_t* used = nullptr) {
  // 64 words is more than any input here produces, so the limit never hides a surplus key.
  std::uint16_t out[64];
  std::size_t consumed = 0;
  const std::size_t n = host::decode_keys(bytes, out, 64, &consumed, at_end);
  if (used) *used = consumed;
  // Two pointers do not convert to 16-bit integers, so the braces select the iterator-range
  // constructor and copy just the n words decoded.
  return {out, out + n};
}

struct KeyCase {
  const char* bytes;
  std::size_t length;  // bytes may hold NUL
  std::vector<std::uint16_t> keys;
};

// sizeof counts the literal's closing NUL, hence the 1 taken off: "\x1b[A" has size 4 and length
// 3. It needs a string literal, as a pointer would give the pointer's size. With no keys listed
// the expected vector is empty.
#define K(s, ...) KeyCase{s, sizeof(s) - 1, {__VA_ARGS__}}

TEST(DecodeKeys, Table) {
  // Literals such as "\x1b" "a" are split because a hex escape takes every hex digit that follows;
  // joined, the a would become part of the number. The parameter after the semicolon is the xterm
  // modifier: F1 is scan 0x3B alone, 0x54 with 2 (Shift), 0x68 with 3 (Alt) and 0x5E with 5
  // (Ctrl).
  const KeyCase cases[] = {
      K("a", key_word('a', 0)),
      K("Z9", key_word('Z', 0), key_word('9', 0)),
      K("\x03", key_word(3, 0)),  // ^C is a key
      K("\r", key_word(13, 0x1C)),
      K("\n", key_word(13, 0x1C)),
      K("\x1b", key_word(27, 0x01)),
      K("\x7f", key_word(8, 0x0E)),
      K("\x08", key_word(8, 0x0E)),
      K("\t", key_word(9, 0x0F)),
      K(" ", key_word(32, 0x39)),
      K("\x1b[A", key_word(0, 0x48)),
      K("\x1b[B", key_word(0, 0x50)),
      K("\x1b[C", key_word(0, 0x4D)),
      K("\x1b[D", key_word(0, 0x4B)),
      K("\x1bOA", key_word(0, 0x48)),
      K("\x1b[H", key_word(0, 0x47)),
      K("\x1b[1~", key_word(0, 0x47)),
      K("\x1bOH", key_word(0, 0x47)),
      K("\x1b[F", key_word(0, 0x4F)),
      K("\x1b[4~", key_word(0, 0x4F)),
      K("\x1bOF", key_word(0, 0x4F)),
      K("\x1b[5~", key_word(0, 0x49)),
      K("\x1b[6~", key_word(0, 0x51)),
      K("\x1b[2~", key_word(0, 0x52)),
      K("\x1b[3~", key_word(0, 0x53)),
      K("\x1bOP\x1bOQ\x1bOR\x1bOS", key_word(0, 0x3B), key_word(0, 0x3C), key_word(0, 0x3D), key_word(0, 0x3E)),
      K("\x1b[11~\x1b[12~\x1b[13~\x1b[14~", key_word(0, 0x3B), key_word(0, 0x3C), key_word(0, 0x3D),
        key_word(0, 0x3E)),
      K("\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", key_word(0, 0x3F), key_word(0, 0x40),
        key_word(0, 0x41), key_word(0, 0x42), key_word(0, 0x43), key_word(0, 0x44)),
      K("\x1b[23~\x1b[24~", key_word(0, 0x85), key_word(0, 0x86)),
      K("\x1b[Z", key_word(0, 0x0F)),
      K("\x1b[1;2P", key_word(0, 0x54)),
      K("\x1b[1;5P", key_word(0, 0x5E)),
      K("\x1b[1;3P", key_word(0, 0x68)),
      K("\x1b[21;2~", key_word(0, 0x5D)),
      K("\x1b[15;5~", key_word(0, 0x62)),
      K("\x1b[20;3~", key_word(0, 0x70)),
      K("\x1b[1;5F", key_word(0, 0x75)),
      K("\x1b[1;5H", key_word(0, 0x77)),
      K("\x1b[1;5D\x1b[1;5C", key_word(0, 0x73), key_word(0, 0x74)),
      K("\x1b[24;5~", key_word(0, 0x8A)),
      K("\x1b[[A", key_word(0, 0x3B)),
      K("\x1b" "a", key_word(0, 0x1E)),
      K("\x1b" "s\x1b" "d\x1b" "f", key_word(0, 0x1F), key_word(0, 0x20), key_word(0, 0x21)),
      K("\x1bq\x1bz\x1bm\x1bX", key_word(0, 0x10), key_word(0, 0x2C), key_word(0, 0x32), key_word(0, 0x2D)),
      K("\x1bO", key_word(0, 0x18)),  // Alt+O when nothing follows
      K("\x1b\x1b", key_word(27, 0x01), key_word(27, 0x01)),
      K("\x1b" "1", key_word(27, 0x01), key_word('1', 0)),
      K("\x1b[99~x", key_word('x', 0)),      // unknown: dropped whole
      K("\x1b[?1;2cx", key_word('x', 0)),    // private reply: dropped
      K("\x1b[1;2;3Ax", key_word('x', 0)),   // too many parameters
      K("\x1b[Ix", key_word('x', 0)),        // focus report
      K("\xc3\xa9", key_word(0x82, 0)),      // é
      K("\xe2\x95\x94", key_word(0xC9, 0)),  // ╔
      K("\xc2\xa0", key_word(0xFF, 0)),      // no-break space
      K("\xe2\x82\xac" "b", key_word('b', 0)),  // € is not in the glyph set
      K("\x80" "c", key_word('c', 0)),       // stray continuation byte
      K("\xc3" "d", key_word('d', 0)),       // cut-short character
      K("\xc3", ),                           // cut short at the end
      K("\x1b[1;5", ),                       // cut-short sequence at the end
  };
  for (const KeyCase& c : cases) {
    const std::string_view in(c.bytes, c.length);
    std::size_t used = 0;
    EXPECT_EQ(decode(in, true, &used), c.keys) << "input: " << testing::PrintToString(std::string(in));
    // Dropped input has to be consumed too. If an unknown or cut-short sequence stayed behind at
    // the end of input, a caller looping until everything is used would not finish.
    EXPECT_EQ(used, in.size()) << testing::PrintToString(std::string(in));
  }
}

TEST(DecodeKeys, NulIsCtrlAt) {
  // The length is given because a view made from the bare literal would stop at the NUL and be
  // empty.
  EXPECT_EQ(decode(std::string_view("\0", 1), true), std::vector<std::uint16_t>{key_word(0, 0x03)});
}

TEST(DecodeKeys, IncompleteInputWaits) {
  // Each of these can still grow into a longer sequence or character, so with at_end false nothing
  // may be decided yet. Esc alone is the plainest case: it may be the key or the start of an arrow
  // key.
  const char* partial[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x95"};
  for (const char* p : partial) {
    // Starting from 99 shows that the 0 checked below was really stored.
    std::size_t used = 99;
    EXPECT_TRUE(decode(p, false, &used).empty()) << testing::PrintToString(std::string(p));
    EXPECT_EQ(used, 0u) << testing::PrintToString(std::string(p));
  }
  // Complete keys before the cut are taken; the tail is left.
  std::size_t used = 0;
  EXPECT_EQ(decode("ab\x1b[1", false, &used), (std::vector<std::uint16_t>{key_word('a', 0), key_word('b', 0)}));
  // Only a and b count as used, so the caller can keep the three bytes from Esc on and put new
  // input after them.
  EXPECT_EQ(used, 2u);
  // A lone Esc at the end of input is the Esc key.
  EXPECT_EQ(decode("x\x1b", true, &used), (std::vector<std::uint16_t>{key_word('x', 0), key_word(27, 0x01)}));
}

TEST(DecodeKeys, StopsAtMax) {
  std::uint16_t out[2];
  std::size_t used = 0;
  // Two keys fill the buffer, so decoding stops before a sequence that is already complete and
  // reports 2 bytes used. The next call starts at that point and yields the arrow key and c, so a
  // full buffer loses nothing.
  EXPECT_EQ(host::decode_keys("ab\x1b[Ac", out, 2, &used, false), 2u);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(host::decode_keys(std::string_view("\x1b[Ac").substr(0), out, 2, &used, false), 2u);
  EXPECT_EQ(out[0], key_word(0, 0x48));
  EXPECT_EQ(out[1], key_word('c', 0));
}

// A screen of blanks in one attribute.
std::vector<std::uint8_t> blank_screen(std::uint8_t attr) {
  std::vector<std::uint8_t> s(host::kTermCells);
  // Steps by two because each cell is a character byte followed by its attribute byte.
  for (std::size_t i = 0; i < s.size(); i += 2) {
    s[i] = ' ';
    s[i + 1] = attr;
  }
  return s;
}

void put(std::vector<std::uint8_t>& s, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  // Cell offset in bytes: row 3, column 10 is (3 * 80 + 10) * 2 = 500. Row and column are not
  // checked, so they must lie within 25 by 80.
  s[(row * 80 + col) * 2] = ch;
  s[(row * 80 + col) * 2 + 1] = attr;
}

TEST(Render, SameScreensGiveNothing) {
  auto a = blank_screen(0x07);
  EXPECT_EQ(host::term_render(a.data(), a.data()), "");
}

TEST(Render, OnlyChangedCellsInRuns) {
  auto prev = blank_screen(0x07);
  auto next = prev;
  put(next, 3, 10, 'H', 0x07);
  put(next, 3, 11, 'i', 0x07);
  put(next, 3, 12, '!', 0x1E);  // attribute change inside the run
  put(next, 3, 20, 'x', 0x1E);  // a second run, colours carried over
  put(next, 24, 79, 0xC9, 0x07);
  // Moves are 1-based, so row 3, column 10 becomes 4;11. Attribute 0x1E gives foreground 14, which
  // is ANSI 11 and SGR 93, on background 1, which is ANSI 4 and SGR 44. The x needs a new move
  // because unchanged cells lie before it, but no new colours.
  EXPECT_EQ(host::term_render(prev.data(), next.data()),
            "\x1b[4;11H\x1b[0;37;40mHi\x1b[0;93;44m!"
            "\x1b[4;21Hx"
            "\x1b[25;80H\x1b[0;37;40m\xe2\x95\x94");
  // A cell whose attribute alone changed is redrawn too.
  auto recol = prev;
  put(recol, 0, 0, ' ', 0x70);
  EXPECT_EQ(host::term_render(prev.data(), recol.data()), "\x1b[1;1H\x1b[0;30;47m ");
}

TEST(Render, FullScreen) {
  auto s = blank_screen(0x07);
  put(s, 0, 0, 'A', 0x07);
  put(s, 12, 40, 0x00, 0x07);  // NUL is drawn as a blank
  const std::string out = host::term_render(nullptr, s.data());
  // One move per row, one colour setting, 2000 one-byte glyphs.
  std::size_t moves = 0;
  // Counting H counts the cursor moves only because no cell of this screen shows that letter.
  for (std::size_t p = out.find('H'); p != std::string::npos; p = out.find('H', p + 1)) ++moves;
  EXPECT_EQ(moves, 25u);
  // The first and the last occurrence being the same means that the colours are set once for the
  // whole screen.
  EXPECT_EQ(out.rfind("\x1b[0;37;40m"), out.find("\x1b[0;37;40m"));
  EXPECT_EQ(out.substr(0, 17), "\x1b[1;1H\x1b[0;37;40mA");
  // A move takes 6 bytes in rows 1 to 9 and 7 in rows 10 to 25, where the row number has two
  // digits. With 2000 glyphs and 10 bytes of colour that makes 2176.
  EXPECT_EQ(out.size(), 25 * 80 + 10 + 6 * 9 + 7 * 16);  // glyphs + SGR + moves
  EXPECT_EQ(out.find('\0'), std::string::npos);
}

TEST(Render, ColourMapping) {
  // VGA BGR order to ANSI RGB order; bright foregrounds 90-97, bright or
  // blink backgrounds 100-107.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  auto prev = blank_screen(0x07);
  for (int v = 0; v < 16; ++v) {
    auto fg = prev;
    put(fg, 0, 0, 'x', static_cast<std::uint8_t>(v));
    // The 82 and 92 below are 90 - 8 and 100 - 8, since bright ANSI colours start at 8. For v =
    // 12, a is 9, giving foreground 91 and background 101.
    const int a = ansi[v];
    const std::string want_fg =
        "\x1b[1;1H\x1b[0;" + std::to_string(a < 8 ? 30 + a : 82 + a) + ";40mx";
    EXPECT_EQ(host::term_render(prev.data(), fg.data()), want_fg) << "fg " << v;

    auto bg = prev;
    // The shift binds tighter than the or, so v fills the high nibble over a fixed foreground of
    // 7. From v = 8 on this sets bit 7, the blink bit.
    put(bg, 0, 0, 'x', static_cast<std::uint8_t>(v << 4 | 0x07));
    const std::string want_bg =
        "\x1b[1;1H\x1b[0;37;" + std::to_string(a < 8 ? 40 + a : 92 + a) + "mx";
    EXPECT_EQ(host::term_render(prev.data(), bg.data()), want_bg) << "bg " << v;
  }
}

TEST(Render, Cp437GlyphsInUtf8) {
  auto prev = blank_screen(0x07);
  auto next = prev;
  // 0x1B and 0x7F are the telling ones: they must come out as the left arrow and the house,
  // because a raw Esc from a cell would start a control sequence on the terminal. The nine cells
  // adjoin, so one move and one colour setting cover them.
  const std::uint8_t bytes[] = {0x01, 0xB0, 0xC4, 0xDB, 0xE1, 0x82, 0x1B, 0x7F, 0xFE};
  for (int i = 0; i < 9; ++i) put(next, 5, i, bytes[i], 0x07);
  EXPECT_EQ(host::term_render(prev.data(), next.data()),
            "\x1b[6;1H\x1b[0;37;40m"
            "\xe2\x98\xba\xe2\x96\x91\xe2\x94\x80\xe2\x96\x88\xc3\x9f\xc3\xa9"
            "\xe2\x86\x90\xe2\x8c\x82\xe2\x96\xa0");
}

}  // namespace
