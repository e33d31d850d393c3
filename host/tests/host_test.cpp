// Key notation, edit-field files, the host table and what melta tells
// after a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/colours.h"
#include "host/field.h"
#include "host/keyspec.h"
#include "host/summary.h"
#include "host/table.h"
#include "platform/host_objects.h"
#include "platform/image.h"
#include "platform/keyboard.h"

namespace {

// Pins the whole sequence at once: seven keys from one string, with the blank between a and
// {ENTER} counting as a key. A plain letter carries scan code 0, while the blank and the named
// keys carry their real scan codes.
TEST(KeyNotation, NamedAndPlainKeys) {
  std::vector<std::uint16_t> k;
  std::string err;
  ASSERT_TRUE(host::keys_parse("a {ENTER}{F10}{CODE 0}{CODE 255}{UP}", k, err)) << err;
  const std::vector<std::uint16_t> expected = {
      pc::key_word('a', 0), pc::key_word(' ', pc::scan::kSpace), pc::key_word(13, pc::scan::kEnter),
      pc::key_word(0, pc::scan::kF10), pc::key_word(0, 0), pc::key_word(255, 0), pc::key_word(0, pc::scan::kUp)};
  EXPECT_EQ(k, expected);
  // These strings sit just outside what is accepted: a name past the last function key, a code one
  // above 255, a negative code, a lower-case name, an unclosed brace and an empty one. Names are
  // therefore case-sensitive, and {CODE n} covers one byte.
  for (const char* bad : {"{F13}", "{S-TAB1}", "{S-A}", "{CODE 256}", "{enter}", "{ENTER", "{}", "{CODE -1}"}) {
    std::vector<std::uint16_t> out;
    EXPECT_FALSE(host::keys_parse(bad, out, err)) << bad;
  }
}

// Returns the path of a new file holding contents byte for byte; the caller removes it.
std::string temp_file(const std::string& contents) {
  // mkstemp overwrites the X characters in place, so the name has to be a writable array and not a
  // pointer to a literal.
  char name[] = "/tmp/melta-field-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed out. Binary mode keeps CR LF as given.
  std::ofstream(name, std::ios::binary) << contents;
  return name;
}

TEST(EditFieldFile, PlainTextGrowsToItsLongestLine) {
  // Three lines: "A first" ended by CR LF, an empty one, and 100 x's. The last newline ends the
  // third line and does not start a fourth. The longest line raises the width from the 81 passed
  // in to 100, and the shorter lines are padded to it with blanks.
  const std::string path = temp_file("A first\r\n\n" + std::string(100, 'x') + "\n");
  host::EditFieldDoc doc;
  std::string err;
  ASSERT_TRUE(host::field_load(path, 81, doc, err)) << err;
  EXPECT_FALSE(doc.record_format);
  EXPECT_EQ(doc.line_width, 100);
  ASSERT_EQ(doc.lines.size(), 3u);
  EXPECT_EQ(doc.lines[0].substr(0, 8), "A first ");
  EXPECT_EQ(doc.lines[1], std::string(100, ' '));
  std::remove(path.c_str());
  // One line of 256 characters is refused and not cut, as 255 is the widest a line may be.
  const std::string wide = temp_file(std::string(256, 'y'));
  EXPECT_FALSE(host::field_load(wide, 81, doc, err));
  std::remove(wide.c_str());
}

// A record file: the header text padded to its record, then the records.
std::string records(const std::string& header, int width, const std::vector<std::string>& lines) {
  std::string out = header;
  // resize cuts as well as pads, and the cases below use both. At width 10 the header "MELTA77ED
  // 10 3" shrinks to "MELTA77ED ", so its numbers are lost. No line ends are written: position
  // alone separates the records.
  out.resize(static_cast<std::size_t>(width), ' ');
  for (std::string l : lines) {
    l.resize(static_cast<std::size_t>(width), ' ');
    out += l;
  }
  return out;
}

TEST(EditFieldFile, HeadersThatDoNotReadAreRefusedBeforeAnythingRuns) {
  struct Case {
    std::string data;
    const char* reason;
  };
  // The width given to records is the real layout and the header only claims one, so the two can
  // disagree. In the "20 5" case the header promises 20 bytes of header plus five records, 120 in
  // all, while the data holds 40.
  const Case cases[] = {
      {records("MELTA77ED 40 -1", 40, {" A"}), "is not \"MELTA77ED"},        // once a wrapped size check
      {records("MELTA77ED 40 18446744073709551615", 40, {" A"}), "is not \"MELTA77ED"},
      {records("MELTA77ED10 3", 20, {" A", " B", " C"}), "is not \"MELTA77ED"},  // no blank after the magic
      {records("MELTA77ED 10 3", 10, {" A", " B", " C"}), "is not \"MELTA77ED"},  // the header cut by its record
      {records("MELTA77ED 17 1", 17, {" A"}), "record length 17 is not 18 to 255"},
      {records("MELTA77ED 300 1", 300, {" A"}), "record length 300"},
      {records("MELTA77ED 40 0", 40, {}), "line count 0"},
      {records("MELTA77ED 120 12345", 120, {" A"}), "is not \"MELTA77ED"},  // N's digits past byte 18
      {records("MELTA77ED 40 3x", 40, {" A", " B", " C"}), "is not \"MELTA77ED"},
      {records("MELTA77ED 20 5", 20, {" A"}), "shorter than its header says"},
      {"MELTA77ED\n", "shorter than an edit-field file's 18-byte header"},       // would be saved as records
      {"MELTA77ED x y" + std::string(20, ' '), "is not \"MELTA77ED"},
  };
  for (const Case& c : cases) {
    host::EditFieldDoc doc;
    std::string err;
    EXPECT_FALSE(host::field_parse(c.data, "F", 81, doc, err)) << c.data.substr(0, 20);
    // The reason is looked for anywhere in the message, so the wording around it may change
    // without breaking the test. It still has to be the right refusal, not just some refusal.
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.data.substr(0, 20) << ": " << err;
  }
}

// Runs each input through parse, text, parse, text. The second parse must give the lines of the
// first, and the second text must equal the first text, so repeated saving cannot drift.
TEST(EditFieldFile, EverySavedFieldLoadsAgainWithTheSameLines) {
  const std::string box = "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97";  // ╔═╗
  struct Case {
    std::string data;
    // Handed to field_parse as its last argument: true takes the bytes as CP437 already, false
    // decodes them as UTF-8. Both parses of a case need the same value.
    bool raw_cp437;
    int width;  // the width loaded
  };
  const Case cases[] = {
      {records("MELTA77ED 18 2", 18, {" TRUNCDUP A B 1", "Zlast"}), false, 18},
      {records("MELTA77ED 99 32000", 99, std::vector<std::string>(32000, " x")), false, 99},
      {records("MELTA77ED 255 3", 255, {" a", "", std::string(255, '\xDB')}) + "tail", false, 255},
      {records("MELTA77ED  40  2", 40, {" A", " B"}), false, 40},          // blanks as the readers take them
      {" \xC3\x84rger \xC3\xB6l " + box + "\n\n line 3\n", false, 81},   // UTF-8: umlauts and box characters
      {" line 1\r\n line 2\r\n", false, 81},                               // CR LF stays
      {"\xEF\xBB\xBF first\n", false, 81},                                 // byte-order mark stays
      {" tab\there \xE2\x97\x8B \xE2\x99\xAA\n", false, 81},                // control glyphs
      {" raw \x84\x94\x8E\n", true, 81},                                   // --cp437
      {"MELTA77 is no header\n", false, 81},
  };
  for (const Case& c : cases) {
    host::EditFieldDoc first, again;
    std::string err, saved, saved_again;
    ASSERT_TRUE(host::field_parse(c.data, "F", 81, first, err, c.raw_cp437)) << err;
    EXPECT_EQ(first.line_width, c.width);
    ASSERT_TRUE(host::field_text(first, saved, err)) << err;
    ASSERT_TRUE(host::field_parse(saved, "F", 81, again, err, c.raw_cp437)) << err << "\n" << saved.substr(0, 40);
    EXPECT_EQ(again.lines, first.lines) << c.data.substr(0, 20);
    EXPECT_EQ(again.record_format, first.record_format);
    ASSERT_TRUE(host::field_text(again, saved_again, err));
    EXPECT_EQ(saved_again, saved);
    // A record file must come back byte for byte, including the "tail" after the last record of
    // the 255-wide case. The header with doubled blanks is left out by searching for its "  40";
    // for that case only the lines, the format and a stable second save are checked.
    if (first.record_format && c.data.find("  40") == std::string::npos) {
      EXPECT_EQ(saved, c.data);
    }
  }
}

TEST(EditFieldFile, ChangedAndNewLinesKeepTheirBytesAndLineEnds) {
  struct Case {
    std::string file;
    std::size_t line;      // from 0; past the file's lines: a new line
    std::string text;      // its new CP437 text
    bool raw_cp437;
    std::string saved;
  };
  const Case cases[] = {
      {" a  \r\n b\n", 1, " B   ", false, " a  \r\n B\n"},           // own line end; only the changed line trimmed
      {" a\r\n b", 2, " c", false, " a\r\n b\r\n c\r\n"},             // a line after the last gives it the first's end
      {" a\n b", 1, " c", false, " a\n c"},                             // the last line keeps having none
      {" a\n", 0, " \t\x7F\x01\x0A\x0D.", false, " \t\x7F\x01\xE2\x97\x99\r.\n"},  // controls as themselves but LF
      {" a\n b\n", 0, " x\r", false, " x\r\r\n b\n"},                  // a CR at the end needs CR LF
      {" a\n", 0, " \x84\x0D", true, " \x84\r\r\n"},                    // raw bytes
      {" a\n\n\n", 0, " b", false, " b\n\n\n"},                         // the file's empty lines stay
  };
  for (const Case& c : cases) {
    host::EditFieldDoc doc, again;
    std::string err, saved;
    ASSERT_TRUE(host::field_parse(c.file, "F", 20, doc, err, c.raw_cp437)) << err;
    if (c.line >= doc.lines.size()) doc.lines.resize(c.line + 1, std::string(20, ' '));
    doc.lines[c.line] = c.text;
    doc.lines[c.line].resize(20, ' ');
    ASSERT_TRUE(host::field_text(doc, saved, err)) << err;
    EXPECT_EQ(saved, c.saved) << c.file;
    ASSERT_TRUE(host::field_parse(saved, "F", 20, again, err, c.raw_cp437)) << err;
    EXPECT_EQ(again.lines[c.line], doc.lines[c.line]) << c.file;
  }
}

TEST(EditFieldFile, Utf8ConvertsToCp437AndRefusesWhatItCannotShow) {
  host::EditFieldDoc doc;
  std::string err;
  ASSERT_TRUE(host::field_parse(" \xC3\x84 \xE2\x95\x94\n", "F", 81, doc, err)) << err;
  EXPECT_EQ(doc.lines[0].substr(0, 4), " \x8E \xC9");  // Ä ╔
  // The position counts characters, not bytes: on the second line blank, x and blank are columns 1
  // to 3, which puts the euro sign at 4.
  EXPECT_FALSE(host::field_parse(" ok\n x \xE2\x82\xAC\n", "F", 81, doc, err));
  EXPECT_EQ(err, "F, line 2, column 4: '\xE2\x82\xAC' (U+20AC) has no CP437 form");
  // 0x84 is a UTF-8 continuation byte with no lead byte before it, so it fails as encoding, not as
  // a character without a CP437 form. The message differs for that reason.
  EXPECT_FALSE(host::field_parse(" \x84\n", "F", 81, doc, err));
  EXPECT_EQ(err, "F, line 1, column 2: not UTF-8 text (for a field in CP437 bytes use --cp437)");
  // A plain field that would read as records is not saved as plain text.
  ASSERT_TRUE(host::field_parse(" x\n", "F", 81, doc, err));
  // The loaded line is padded to 81 columns, so swapping nine characters for nine keeps its width,
  // and the document still counts as plain text.
  doc.lines[0].replace(0, 9, "MELTA77ED");
  std::string out;
  EXPECT_FALSE(host::field_text(doc, out, err));
}

TEST(HostTable, EveryEntryResolvesAndNamesItsObject) {
  std::string err;
  // The table and the objects it points to live in the image, so the image has to exist before
  // host_table_build and stay until the last image_far lookup.
  ASSERT_TRUE(pc::image_create_private(err));
  host::EditFieldDoc doc;
  doc.line_width = 81;
  doc.lines = {std::string(81, ' ')};
  host::HostSettings s;
  s.edit_lines = 100;
  s.current_line = 1;
  s.data_path = "C:\\DATA\\";
  s.values = {{"accuracy", 10}};
  host::HostLayout l;
  ASSERT_TRUE(host::host_table_build(doc, s, l, err)) << err;
  for (int i = 0; i < pc::kHostTableEntries; ++i) {
    pc::FarPtr p;
    // Entries are 4-byte far pointers, so entry i starts at i * 4. Copying with memcpy avoids
    // relying on the alignment of the image address.
    std::memcpy(&p, pc::image_far(l.table, static_cast<std::uint32_t>(i) * 4, 4), 4);
    EXPECT_NE(pc::image_far(p, 2), nullptr) << "entry " << i;
  }
  // Entries 35, 11 and 38 are spot checks that the settings reach the right slots: the 16-bit
  // accuracy value, the data path and the text screen at segment B800.
  pc::FarPtr accuracy, path, screen;
  std::memcpy(&accuracy, pc::image_far(l.table, 35 * 4, 4), 4);
  std::memcpy(&path, pc::image_far(l.table, 11 * 4, 4), 4);
  std::memcpy(&screen, pc::image_far(l.table, 38 * 4, 4), 4);
  std::int16_t a;
  std::memcpy(&a, pc::image_far(accuracy, 2), 2);
  EXPECT_EQ(a, 10);
  // Nine bytes are requested because the path has eight characters and its terminating NUL.
  EXPECT_STREQ(reinterpret_cast<const char*>(pc::image_far(path, 9)), "C:\\DATA\\");
  EXPECT_EQ(screen, pc::far_ptr(0xB800, 0));
  // Key names for kelmo playback, by host key code.
  pc::FarPtr names;
  std::memcpy(&names, pc::image_far(l.table, 27 * 4, 4), 4);
  // Entry 27 leads to a second array of far pointers, indexed by key code: code 128 is read at
  // byte 512. Each pointer leads to a NUL-terminated name.
  auto name_of = [&](int code) {
    pc::FarPtr p;
    std::memcpy(&p, pc::image_far(names, static_cast<std::uint32_t>(code) * 4, 4), 4);
    return std::string(reinterpret_cast<const char*>(pc::image_far(p, 1)));
  };
  EXPECT_EQ(name_of(128), "ESC");
  EXPECT_EQ(name_of(178), "EXIT");
  EXPECT_EQ(name_of('a'), " ");
  EXPECT_EQ(name_of(3), "CTRL-C");
  // The capacity is what fits: one line more is refused.
  for (int width : {81, 255}) {
    doc.line_width = width;
    doc.lines = {std::string(static_cast<std::size_t>(width), ' ')};
    // Checks the limit from both sides at a common width and at the widest one: exactly the
    // reported capacity builds, and a single line more does not. A change to the arena layout has
    // to keep host_line_capacity in step with host_table_build.
    s.edit_lines = host::host_line_capacity(width, s.shadow_capacity);
    EXPECT_TRUE(host::host_table_build(doc, s, l, err)) << width << " " << err;
    s.edit_lines += 1;
    EXPECT_FALSE(host::host_table_build(doc, s, l, err)) << width;
  }
  // A field that cannot fit into the host arena is refused, not cut.
  s.edit_lines = 32000;
  doc.line_width = 255;
  doc.lines = {std::string(255, ' ')};
  EXPECT_FALSE(host::host_table_build(doc, s, l, err));
  pc::image_release();
}

TEST(HostTable, EveryShadowCharacterHasAVisibleColourOfItsOwn) {
  std::uint8_t t[256];
  host::default_shadow_attributes(t);
  // The printable characters and the bytes from 128 up; the background is
  // bits 4-7, the blink bit drawn as a bright background.
  for (int c = ' '; c <= 0xFF; ++c) {
    if (c == host::kNoShadowMark || c == 0x7F) continue;
    EXPECT_EQ(host::shadow_of_attribute(t, t[c]), c) << c;
    if (c != ' ') {
      EXPECT_NE(t[c] & 0x0F, t[c] >> 4) << c;
    }
  }
  EXPECT_EQ(host::shadow_of_attribute(t, 0xFF), host::kNoShadowMark);
  // SEARCH's line, hit and mark beyond the row differ from each other.
  EXPECT_NE(t[231], t[234]);
  EXPECT_NE(t[234], t[158]);
}

TEST(RunSummary, ChangedLinesShowNothingThatSteersTheTerminal) {
  const std::vector<std::string> before = {" A", " B", " C"};
  const std::vector<std::string> after = {" A", " \x1b[2J\x07 \x81  ", " C", " new"};
  EXPECT_EQ(host::changed_lines(before, after), "2, 4");
  // Each byte as its glyph: ESC is ←, BEL •, 81h ü; trailing blanks go.
  const std::vector<std::string> shown = {"     2   ←[2J• ü", "     4   new"};
  EXPECT_EQ(host::changed_line_texts(before, after, 20, false), shown);
  // A field of raw bytes keeps them, its control bytes shown as glyphs.
  const std::vector<std::string> raw = {"     2   ←[2J• \x81", "     4   new"};
  EXPECT_EQ(host::changed_line_texts(before, after, 20, true), raw);
  const std::vector<std::string> cut = {"     2   ←[2J• ü", "   ... and 1 more changed line"};
  EXPECT_EQ(host::changed_line_texts(before, after, 1, false), cut);
}

TEST(RunSummary, PlacesAreToldOnlyWhenTheyChanged) {
  const host::Places before{"C:\\", "C:\\"};
  EXPECT_EQ(host::places_summary(before, before, ""), "");
  EXPECT_EQ(host::places_summary(before, {"C:\\D\\", "C:\\"}, "S.TXT"),
            "melta: the data path is now C:\\D\\ (it was C:\\); S.TXT keeps it for the next run");
  EXPECT_EQ(host::places_summary(before, {"C:\\", "C:\\D"}, ""),
            "melta: the current directory is now C:\\D (it was C:\\); the next run starts afresh (--session FILE "
            "keeps it)");
}

}  // namespace
