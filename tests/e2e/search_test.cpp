/*
 * Runs the SEARCH module end to end and checks what a user would see of it. A test lays its files
 * into a fresh scratch folder, hands the edit field with the command and its settings to the host,
 * and compares the exit code, rows of the screen dump, the field that comes back and the files
 * written. Exit code 1 stands for a search that ran, cancelled or stopped by a write error
 * included, 3 for a run that reached a key wait with no key left, 0 for the help left by ENTER,
 * and 255 for an error before the walk. Searches that must not stop at each hit set RUN=1 or feed
 * the keys.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

using Files = std::map<std::string, std::string>;

// Writes the fixtures below the scratch folder (names with '/' make folders).
void files_write(const Scratch& s, const Files& files) {
  // The map hands out names in sorted order, not in the order a test lists them, so nothing may
  // depend on which file is written first. Folders that exist already are no error, and an empty
  // map writes nothing.
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories(std::filesystem::path(s.path(name)).parent_path());
    s.write(name, bytes);
  }
}

// Runs the field with C:\D\ as the data path.
e2e::Run run_search(const Scratch& s, const std::vector<std::string>& field, std::vector<std::string> args = {}) {
  // The data path has to exist even for tests without fixtures, such as the help test, which write
  // nothing below D themselves.
  std::filesystem::create_directories(s.path("D"));
  // The path goes in front so that a test's own options follow it; args is a copy, so the caller's
  // list stays as it was.
  args.insert(args.begin(), {"--path", "C:\\D\\"});
  return run_melta(s, field, args);
}

// Looks at one row at a time, so a text that runs over the end of a row into the next is not
// found. Tests with messages that may be longer than a row ask for their beginning only.
bool screen_has(const std::string& dump, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (screen_row(dump, r).find(text) != std::string::npos) return true;
  return false;
}

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// A saved edit field: header "MELTA77ED L N" in a record of L bytes, then the
// records, each padded with blanks to L.
std::string edit_field_file(int width, const std::string& count, const std::vector<std::string>& records) {
  // The count is a string so that a test can give one that is no number or does not match the
  // records. Width 20 and count "10" make a header of 15 characters and 5 blanks. A width below
  // the header's own length would cut it, which is why the fixture of width 0 is written out by
  // hand.
  std::string out = "MELTA77ED " + std::to_string(width) + " " + count;
  out.resize(static_cast<std::size_t>(width), ' ');
  for (std::string r : records) {
    // Cuts a record longer than the width as well as padding a shorter one; the records follow
    // each other without newlines, so a wrong length would shift every record behind it.
    r.resize(static_cast<std::size_t>(width), ' ');
    out += r;
  }
  return out;
}

// Stands on row 25 at a hit's wait, and still does so after a step-mode search that ended with
// hits.
const std::string kPrompt = "SEARCH: ENTER=Next ESC=Toggle run mode EXIT=Cancel at anytime";

TEST(Search, StepModeShowsEachHitAndWritesShowLines) {
  Scratch s;
  // T/KEEP is there only to make the folder that becomes drive T, where the module puts SRCH.OUT.
  files_write(s, {{"D/A.TXT", "one\nabc two\nthree abc\n"}, {"D/B.TXT", "nothing here\n"}, {"T/KEEP", ""}});
  // One ENTER for each of the two hits. The results go behind the last line of the field, where
  // there is room, so no question about inserting lines uses up a key.
  e2e::Run r = run_search(s, {" SEARCH abc"}, {"--keys", "{ENTER}{ENTER}", "--drive", "T=" + s.path("T")});
  EXPECT_EQ(r.code, 1) << r.err;
  // In the field a result line carries a * in the control column; in SRCH.OUT the same line starts
  // directly with SHOW.
  EXPECT_EQ(r.field, " SEARCH abc\n*SHOW A.TXT,2 / abc two\n*SHOW A.TXT,3 / three abc\n");
  EXPECT_EQ(s.read("T/SRCH.OUT"), "SHOW A.TXT,2 / abc two\nSHOW A.TXT,3 / three abc\n");
  EXPECT_EQ(screen_row(r.screen, 2), "        String: abc");
  // "String: " ends at column 16, so the three 7s lie exactly under abc and the colour covers the
  // search string alone.
  EXPECT_EQ(shadow_row(r.screen, 2), "                777");
  // Three lines of A.TXT and one of B.TXT make the 4 lines read; a file without a hit counts as
  // scanned too.
  EXPECT_EQ(screen_row(r.screen, 3), " 2 occurences found (2 files scanned, 4 lines read).");
  EXPECT_EQ(screen_row(r.screen, 25), kPrompt);
  EXPECT_EQ(shadow_row(r.screen, 25), std::string(80, '7'));
}

TEST(Search, APauseShowsTheHitUnderTheCommand) {
  struct Case {
    std::string file;
    std::string row4;
  };
  // In the second file the string takes characters 90 to 92, so row 4 can show 79 characters of
  // the line and the mark.
  const Case cases[] = {
      {"one\nfind abc here\n", "find abc here"},
      // A hit beyond column 80 is marked by a triangle at column 80.
      {"one\n" + std::string(89, 'x') + "abc\n", std::string(79, 'x') + "\u25BA"},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", c.file}});
    // No key for the pause: the host ends the module while it waits.
    e2e::Run r = run_search(s, {" SEARCH abc"});
    EXPECT_EQ(r.code, 3) << r.err;
    // At the wait the first seven columns of the command's row hold the 1 in a colour of their
    // own; once a search has ended, as in the step-mode test, they are blank again.
    EXPECT_EQ(screen_row(r.screen, 2), " 1      String: abc");
    EXPECT_EQ(shadow_row(r.screen, 2), "ooooooo         777");
    EXPECT_EQ(screen_row(r.screen, 3), "In text file C:\\D\\A.TXT at line 2:");
    EXPECT_EQ(screen_row(r.screen, 4), c.row4);
    EXPECT_EQ(screen_row(r.screen, 25), kPrompt);
  }
}

TEST(Search, ACommandOnTheLastWindowRowsShowsTheHitAboveIt) {
  struct Case {
    int line;          // the command's edit line (and window row)
    int caption_row;   // screen rows of the hit display
  };
  // Rows 23 and 24 still fit below a command on row 22; a command on row 23
  // or 24 has the message row or nothing below, and the hit goes above.
  const Case cases[] = {{21, 23}, {22, 21}, {23, 22}};
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "one\nfind abc here\n"}});
    std::vector<std::string> field(static_cast<std::size_t>(c.line - 1), " text");
    field.push_back(" SEARCH abc");
    e2e::Run r = run_search(s, field);
    EXPECT_EQ(r.code, 3) << c.line << r.err;
    EXPECT_EQ(screen_row(r.screen, c.line + 1), " 1      String: abc") << c.line;
    EXPECT_EQ(screen_row(r.screen, c.caption_row), "In text file C:\\D\\A.TXT at line 2:") << c.line;
    EXPECT_EQ(screen_row(r.screen, c.caption_row + 1), "find abc here") << c.line;
    EXPECT_EQ(screen_row(r.screen, 25), kPrompt) << c.line;
  }
  // With the hit above, the row under the command keeps the line counter,
  // which has counted on from line 2 to line 105 since the first hit.
  Scratch s;
  files_write(s, {{"D/A.TXT", "abc\n" + repeat("x\n", 103) + "abc\n"}});
  std::vector<std::string> field(21, " text");
  field.push_back(" SEARCH abc");
  e2e::Run r = run_search(s, field, {"--keys", "{ENTER}"});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(screen_row(r.screen, 21), "In text file C:\\D\\A.TXT at line 105:");
  EXPECT_EQ(screen_row(r.screen, 24), "Searching in text file C:\\D\\A.TXT at line 105...");
}

TEST(Search, NothingBehindTheCommandShowsTheHelp) {
  // Blanks behind the command count as no search string, so both forms must bring up the help, and
  // leaving it must not touch the rest of the field.
  for (const std::string& line : {std::string(" SEARCH"), std::string(" SEARCH     ")}) {
    Scratch s;
    e2e::Run r = run_search(s, {line, " keep"}, {"--keys", "{ENTER}"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), "SEARCH <character string>");
    EXPECT_EQ(screen_row(r.screen, 5), "helps you to find your files.");
    EXPECT_TRUE(screen_has(r.screen, "Next page by 'space'  |  Load lines by '+'  |  Interrupt by ENTER!"));
    EXPECT_EQ(field_line(r.field, 2), " keep");
  }
  // The fifth page ends with the last-page prompt (no key left for it).
  Scratch s;
  // Four blanks turn four pages; the fifth page then waits without a key, hence code 3.
  e2e::Run r = run_search(s, {" SEARCH"}, {"--keys", "    "});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_TRUE(screen_has(r.screen, "  You can quit SEARCH anytime by pressing either F8 (EXIT) or '.' (full stop)."));
  EXPECT_TRUE(screen_has(r.screen, "Load lines by '+'  |  Interrupt by ENTER!"));
  EXPECT_FALSE(screen_has(r.screen, "Next page by"));
}

TEST(Search, SettingsAndTheSearchString) {
  struct Case {
    const char* what;
    Files files;
    std::string command;
    std::string specs;
    std::vector<std::string> results;
  };
  // Most fixtures pair a line that must be found with one that must not. COLS=0,2 finds the e in
  // xxex, its third character, but not in xxxe, its fourth. In an edit field column 0 is the
  // control column, so COLS=0 finds Xabc and passes over aXbc. SHOW chooses the form of the
  // result: 0 the bare line, 2 the full path, and by default the file name, unless FILES names a
  // drive, which brings the full path too.
  const Case cases[] = {
      {"NOCASE", {{"D/A.TXT", "xAbCx\nabc\nab c\n"}}, " SEARCH aBc", " SEARCH=NOCASE",
       {"*SHOW A.TXT,1 / xAbCx", "*SHOW A.TXT,2 / abc"}},
      {"case counts by default", {{"D/A.TXT", "xAbCx\nabc\n"}}, " SEARCH abc", "", {"*SHOW A.TXT,2 / abc"}},
      {"METHOD hides SEARCH", {{"D/A.TXT", "ab\nAB\n"}}, " SEARCH ab", " METHOD=DETAILED SEARCH=NOCASE",
       {"*SHOW A.TXT,1 / ab"}},
      {"the string runs to the end of the line", {{"D/A.TXT", "abc FILES=*.TXT\n"}, {"D/B.DOC", "abc FILES=*.TXT\n"}},
       " SEARCH abc FILES=*.TXT", "", {"*SHOW A.TXT,1 / abc FILES=*.TXT"}},
      {"a second blank belongs to the string", {{"D/A.TXT", "xabc\nx abc\n"}}, " SEARCH  abc", "",
       {"*SHOW A.TXT,2 / x abc"}},
      {"COLS=5,3 is column 5", {{"D/A.TXT", "eeeexeee\nxxxxexxx\n"}}, " SEARCH e", " COLS=5,3",
       {"*SHOW A.TXT,2 / xxxxexxx"}},
      {"COLS=0,2 is characters 1 to 3", {{"D/A.TXT", "xxxe\nxxex\n"}}, " SEARCH e", " COLS=0,2",
       {"*SHOW A.TXT,2 / xxex"}},
      {"COLS=-1,10 searches all columns", {{"D/A.TXT", "xxxxxxxxxxxxe\n"}}, " SEARCH e", " COLS=-1,10",
       {"*SHOW A.TXT,1 / xxxxxxxxxxxxe"}},
      {"COLS=0 in an edit field is the control column", {{"D/E.EDT", edit_field_file(20, "2", {"Xabc", "aXbc"})}},
       " SEARCH X", " COLS=0", {"*SHOW E.EDT,1 / Xabc"}},
      {"SHOW=0", {{"D/A.TXT", "abc two\n"}}, " SEARCH abc", " SHOW=0", {"*abc two"}},
      {"SHOW=2", {{"D/A.TXT", "abc two\n"}}, " SEARCH abc", " SHOW=2", {"*SHOW C:\\D\\A.TXT,1 / abc two"}},
      {"FILES with a drive", {{"D/A.TXT", "abc\n"}, {"D/B.TXT", "abc\n"}}, " SEARCH abc", " FILES=c:\\d\\b.txt",
       {"*SHOW C:\\D\\B.TXT,1 / abc"}},
      {"FILES in the data path", {{"D/A.TXT", "abc\n"}, {"D/B.EDT", "abc\n"}}, " SEARCH abc", " FILES=*.EDT",
       {"*SHOW B.EDT,1 / abc"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, c.files);
    std::vector<std::string> field = {c.command, "", "", "", "", c.specs + " RUN=1"};
    e2e::Run r = run_search(s, field);
    EXPECT_EQ(r.code, 1) << c.what << r.err;
    for (std::size_t i = 0; i < c.results.size(); ++i)
      EXPECT_EQ(field_line(r.field, static_cast<int>(i) + 2), c.results[i]) << c.what;
    // The line after the last expected result must still be empty, which catches a hit too many.
    EXPECT_EQ(field_line(r.field, static_cast<int>(c.results.size()) + 2), "") << c.what;
  }
}

TEST(Search, DetailedCountsOverlappingOccurrences) {
  Scratch s;
  files_write(s, {{"D/A.TXT", "aaaa\nxx\n"}});
  // aa starts at characters 1, 2 and 3 of aaaa: three occurrences are counted, yet the line is
  // listed once.
  e2e::Run r = run_search(s, {" SEARCH aa", "", "", " SEARCH=DETAILED RUN=1"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(field_line(r.field, 2), "*SHOW A.TXT,1 / aaaa");
  EXPECT_EQ(field_line(r.field, 3), "");
  EXPECT_EQ(screen_row(r.screen, 3), " 3 occurences found (1 files scanned, 2 lines read).");
}

TEST(Search, TextFileLinesAndWhatIsNotSearched) {
  Scratch s;
  // 3 + 252 + 3 + 252 + 3 + 87 = 600 characters, with abc at 1, 256 and 511, so a reader working
  // in pieces of 255 would report the line three times.
  const std::string long_line = "abc" + std::string(252, '-') + "abc" + std::string(252, '+') + "abc" + std::string(87, '=');
  // A, B and E are passed over: A's first line has no newline, B's has 251 + 3 = 254 characters,
  // one too many, and E's holds a NUL. The length 5 is needed for E because a string made from the
  // bare literal would end at the leading NUL.
  files_write(s, {
                     {"D/A.TXT", "abc"},                                   // only line without a newline
                     {"D/B.TXT", std::string(251, 'x') + "abc\nabc\n"},    // first line of 254 characters
                     {"D/C.TXT", "first\n" + long_line + "\nlast abc"},
                     {"D/D.TXT", "dos abc\r\nend\r\n"},
                     {"D/E.BIN", std::string("\0abc\n", 5)},
                 });
  e2e::Run r = run_search(s, {" SEARCH abc", " RUN=1 OUTFILE=C:\\OUT.LST"});
  EXPECT_EQ(r.code, 1) << r.err;
  // A line of 600 characters is one line, shown by its first 255; the last
  // line counts without a newline.
  EXPECT_EQ(s.read("OUT.LST"), "SHOW C.TXT,2 / " + long_line.substr(0, 255) + "\nSHOW C.TXT,3 / last abc\nSHOW D.TXT,1 / dos abc\n");
  // The skipped files count as scanned but add no lines: three of C.TXT and two of D.TXT make 5.
  EXPECT_EQ(screen_row(r.screen, 3), " 3 occurences found (5 files scanned, 5 lines read).");
  // With OUTFILE the edit field is left alone.
  EXPECT_EQ(r.field, " SEARCH abc\n RUN=1 OUTFILE=C:\\OUT.LST\n");
}

TEST(Search, LongLinesAndTheLastLineAreSearchedWhole) {
  // Lines as grep counts them: the editor's line numbers (SHOW T.TXT,4),
  // whatever a line's length and wherever the string lies in it.
  struct Case {
    const char* what;
    std::string file;
    std::string command;
    std::string specs;
    std::string hits;  // OUT.LST
    // Empty where nothing is found; the notice on row 25 is expected then.
    std::string summary;
  };
  const std::string x300(300, 'x');
  // Only two of the three z fall within the 255 characters shown, so the result line ends in "zz"
  // although the whole string was found.
  const std::string across = std::string(253, 'x') + "zzz" + std::string(50, 'y');  // zzz is characters 254-256
  // Here zzz begins at character 591, far behind the part that is shown.
  const std::string far = std::string(590, 'x') + "zzz";
  // The literal is split after \x1A because the a and f of "after" are hex digits and would become
  // part of the escape. The DETAILED line holds 4 + 300 = 304 a's in a row, which makes 303
  // overlapping pairs. COLS=300,310 leaves out the zzz at 1 to 3 and takes the one at 301 to 303,
  // while COLS=1,255 lacks the last z at 256.
  const Case cases[] = {
      {"a last line without a newline", "first line\nlast zzz", " SEARCH zzz", "", "SHOW T.TXT,2 / last zzz\n",
       " 1 occurences found (1 files scanned, 2 lines read)."},
      {"a last line ended by Ctrl-Z", "first line\nlast zzz\x1A" "after zzz\n", " SEARCH zzz", "",
       "SHOW T.TXT,2 / last zzz\n", " 1 occurences found (1 files scanned, 2 lines read)."},
      {"a line of 300 characters before the hit", "one\n" + x300 + "\nthree\nzzz four\n", " SEARCH zzz", "",
       "SHOW T.TXT,4 / zzz four\n", " 1 occurences found (1 files scanned, 4 lines read)."},
      {"a string across the 255th character", "one\n" + across + "\nzzz\n", " SEARCH zzz", "",
       "SHOW T.TXT,2 / " + across.substr(0, 255) + "\nSHOW T.TXT,3 / zzz\n",
       " 2 occurences found (1 files scanned, 3 lines read)."},
      {"a string far into a long last line", "one\r\n" + far, " SEARCH zzz", "", "SHOW T.TXT,2 / " + far.substr(0, 255) + "\n",
       " 1 occurences found (1 files scanned, 2 lines read)."},
      {"a long line with CR LF", "one\r\n" + far + "\r\nzzz\r\n", " SEARCH zzz", "",
       "SHOW T.TXT,2 / " + far.substr(0, 255) + "\nSHOW T.TXT,3 / zzz\n", " 2 occurences found (1 files scanned, 3 lines read)."},
      {"DETAILED counts each occurrence across the parts once", "one\n" + std::string(253, 'b') + "aaaa" + std::string(300, 'a') + "\n",
       " SEARCH aa", " SEARCH=DETAILED", "SHOW T.TXT,2 / " + std::string(253, 'b') + "aa\n",
       " 303 occurences found (1 files scanned, 2 lines read)."},
      {"COLS beyond the 255th character", "one\nzzz" + std::string(297, 'x') + "zzz\n", " SEARCH zzz", " COLS=300,310",
       "SHOW T.TXT,2 / zzz" + std::string(252, 'x') + "\n", " 1 occurences found (1 files scanned, 2 lines read)."},
      {"COLS ending before a string across them", "one\n" + across + "\n", " SEARCH zzz", " COLS=1,255", "", ""},
      {"a NUL ends the line", "one\n" + std::string(300, 'x') + std::string(1, '\0') + "zzz\n", " SEARCH zzz", "", "", ""},
  };
  for (const Case& c : cases) {
    // The reader that skips lines which cannot hold the string, and the one
    // that folds the case of every line.
    const bool method = c.specs.find("SEARCH=") != std::string::npos;
    // NOCASE joins an existing SEARCH= setting with a comma and otherwise gets one of its own.
    // Both rounds expect the same hits, since no fixture holds the string in capitals; a new case
    // must keep to that.
    for (const std::string fold : {"", method ? ",NOCASE" : " SEARCH=NOCASE"}) {
      Scratch s;
      files_write(s, {{"D/T.TXT", c.file}});
      // The x answers the "Not found!" notice; a case with hits leaves it unused.
      e2e::Run r = run_search(s, {c.command, " RUN=1 OUTFILE=C:\\OUT.LST" + c.specs + fold}, {"--keys", "x"});
      EXPECT_EQ(r.code, 1) << c.what << fold << r.err;
      EXPECT_EQ(s.read("OUT.LST"), c.hits) << c.what << fold;
      EXPECT_EQ(screen_row(r.screen, c.summary.empty() ? 25 : 3), c.summary.empty() ? "Not found! (Press any key!)" : c.summary)
          << c.what << fold;
    }
  }
}

TEST(Search, AHitInALongLineIsShownOnItsLine) {
  // The hit on screen: highlighted where it starts within the first 80
  // columns, else marked by the triangle.
  struct Case {
    std::string line;
    std::string row4;
  };
  // The first hit starts at column 4 and the row is simply the line's first 80 characters, 6 + 74.
  // The second starts at column 254, out of the row's reach.
  const Case cases[] = {
      {"ab zzz" + std::string(300, 'x'), "ab zzz" + std::string(74, 'x')},
      {std::string(253, 'x') + "zzz", std::string(79, 'x') + "\u25BA"},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "one\n" + c.line + "\n"}});
    e2e::Run r = run_search(s, {" SEARCH zzz"});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), "In text file C:\\D\\A.TXT at line 2:");
    EXPECT_EQ(screen_row(r.screen, 4), c.row4);
  }
}

TEST(Search, EditFieldFilesAreSearchedByTheirHeader) {
  Scratch s;
  std::vector<std::string> thousand(1000, " abc");
  // The header decides how much is read. B holds 1000 records but announces 10, so ten are found;
  // C announces far more than its three and the search stops at the end of the file. D with a
  // count that is no number, E with width 0 and F with width 300 give no hits.
  files_write(s, {
                     {"D/A.EDT", "MELTA77ED 9 abc\n"},  // 16 bytes: a text file
                     {"D/B.EDT", edit_field_file(20, "10", thousand)},
                     {"D/C.EDT", edit_field_file(20, "99999999", {" abc", " xyz", "*abc"})},
                     {"D/D.EDT", edit_field_file(20, "x", {" abc"})},
                     {"D/E.EDT", "MELTA77ED 0 5     " + repeat(" abc", 10)},
                     {"D/F.EDT", "MELTA77ED 300 2   " + repeat(" abc", 200)},
                 });
  e2e::Run r = run_search(s, {" SEARCH abc", " RUN=1 OUTFILE=C:\\OUT.LST"});
  EXPECT_EQ(r.code, 1) << r.err;
  std::string expected = "SHOW A.EDT,1 / MELTA77ED 9 abc\n";
  for (int j = 1; j <= 10; ++j) expected += "SHOW B.EDT," + std::to_string(j) + " /  abc" + std::string(16, ' ') + "\n";
  expected += "SHOW C.EDT,1 /  abc" + std::string(16, ' ') + "\nSHOW C.EDT,3 / *abc" + std::string(16, ' ') + "\n";
  EXPECT_EQ(s.read("OUT.LST"), expected);
  // The 13 hits are one in A, ten in B and two in C.
  EXPECT_EQ(screen_row(r.screen, 3), " 13 occurences found (6 files scanned, 15 lines read).");
}

TEST(Search, FoundLinesReachTheEditFieldWithoutControlBytes) {
  // An FEh would start a command when the result line is activated; the
  // edit-field records are read as stored, CR LF and Ctrl-Z included.
  const Files files = {
      {"D/A.TXT", "x\xFETRUNCDUP A.DAT,A.DAT,0 abc\ntab\tabc\x01z\n"},
      {"D/E.EDT", edit_field_file(20, "3", {"\x1A abc", " abc\r\nx", " abc"})},
  };
  Scratch s;
  files_write(s, files);
  // Drive T is the searched folder itself, so SRCH.OUT arises next to the fixtures and must not
  // appear among the 2 files scanned. Five empty lines hold the five results.
  e2e::Run r = run_search(s, {" SEARCH abc", "", "", "", "", "", " RUN=1"}, {"--drive", "T=" + s.path("D")});
  EXPECT_EQ(r.code, 1) << r.err;
  // Each control byte, the tab and FEh become one blank, so CR LF leaves two, and the blanks that
  // pad a record are gone at the end of the line.
  EXPECT_EQ(r.field, " SEARCH abc\n"
                     "*SHOW A.TXT,1 / x TRUNCDUP A.DAT,A.DAT,0 abc\n"
                     "*SHOW A.TXT,2 / tab abc z\n"
                     "*SHOW E.EDT,1 /   abc\n"
                     "*SHOW E.EDT,2 /  abc  x\n"
                     "*SHOW E.EDT,3 /  abc\n"
                     " RUN=1\n");
  EXPECT_EQ(screen_row(r.screen, 3), " 5 occurences found (2 files scanned, 5 lines read).");

  // The output file keeps the lines as found.
  Scratch t;
  files_write(t, files);
  r = run_search(t, {" SEARCH abc", " RUN=1 OUTFILE=C:\\OUT.LST"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The record " abc\r\nx" has 7 characters, so 13 blanks fill it to 20; the output file keeps
  // this padding.
  const std::string pad(13, ' ');
  EXPECT_EQ(t.read("OUT.LST"), "SHOW A.TXT,1 / x\xFETRUNCDUP A.DAT,A.DAT,0 abc\n"
                               "SHOW A.TXT,2 / tab\tabc\x01z\n"
                               "SHOW E.EDT,1 / \x1A abc" + std::string(15, ' ') + "\n"
                               "SHOW E.EDT,2 /  abc\r\nx" + pad + "\n"
                               "SHOW E.EDT,3 /  abc" + std::string(16, ' ') + "\n");
}

TEST(Search, LostResultLinesAreAWriteError) {
  // Files may grow to 2 MB. Result lines of twice that fail during the walk;
  // those a little over it fail only when the file is closed (or flushed
  // before it is read back).
  const std::size_t limit = 2 << 20;
  const std::string line = "abc" + std::string(147, 'x');
  // Adds up the result lines as they will be written, because the line number in them grows by
  // digits: the first takes 11 + 1 + 3 + 150 + 1 = 166 bytes, later ones more. Returns the number
  // of hits whose lines first reach the given size.
  const auto hits_for = [&](std::size_t bytes) {
    std::size_t total = 0;
    int n = 0;
    while (total < bytes) total += ("SHOW A.TXT," + std::to_string(++n) + " / " + line + "\n").size();
    return n;
  };
  struct Case {
    const char* what;
    int hits;
    std::string specs;
    std::string message;
  };
  const Case cases[] = {
      {"SRCH.OUT during the walk", hits_for(2 * limit), " RUN=1", "Write error on T:\\SRCH.OUT!"},
      {"SRCH.OUT before it is read back", hits_for(limit + 1024), " RUN=1", "Write error on T:\\SRCH.OUT!"},
      {"OUTFILE during the walk", hits_for(2 * limit), " RUN=1 OUTFILE=C:\\OUT.LST", "Write error on C:\\OUT.LST!"},
      {"OUTFILE at its close", hits_for(limit + 1024), " RUN=1 OUTFILE=C:\\OUT.LST", "Write error on C:\\OUT.LST!"},
  };
  for (const Case& c : cases) {
    Scratch s;
    // Has to come before the limit is lowered: the limit holds for the test process as well, and
    // the larger fixtures are themselves over 2 MB.
    files_write(s, {{"D/A.TXT", repeat(line + "\n", c.hits)}, {"T/KEEP", ""}});
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = limit;
    // The default action of SIGXFSZ would end the process that passes the limit. Ignored, it lets
    // the write fail with an error the module can report, and programs started meanwhile inherit
    // both the ignored signal and the limit.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    e2e::Run r = run_search(s, {" SEARCH abc", c.specs}, {"--keys", "xx", "--drive", "T=" + s.path("T")});
    // Limit and signal are put back before any check, so that neither a failing check nor the next
    // case's large fixture meets the low limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.code, 1) << c.what << r.err;
    EXPECT_TRUE(screen_has(r.screen, c.message)) << c.what << "\n" << r.screen;
    EXPECT_TRUE(screen_has(r.screen, "Press any key!")) << c.what;
    EXPECT_FALSE(screen_has(r.screen, "occurences found")) << c.what;
    // After a lost line the field must be unchanged: no part of the results is inserted.
    EXPECT_EQ(r.field, " SEARCH abc\n" + c.specs + "\n") << c.what;
  }
}

TEST(Search, SubdirectoriesAreSearchedFirst) {
  Scratch s;
  files_write(s, {{"D/A.TXT", "abc\n"}, {"D/SUB/X.TXT", "abc\n"}, {"D/SUB/DEEP/Z.TXT", "abc\n"}, {"D/SUB/Y.DAT", "abc\n"}});
  // FILES applies in the subfolders too, which keeps Y.DAT out.
  e2e::Run r = run_search(s, {" SEARCH abc", "", "", "", "", " SEARCH=SUBDIRS FILES=*.TXT RUN=1"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The deepest folder comes first and the data path itself last. With SUBDIRS the results carry
  // the full path, as a bare name would not tell the folder.
  EXPECT_EQ(field_line(r.field, 2), "*SHOW C:\\D\\SUB\\DEEP\\Z.TXT,1 / abc");
  EXPECT_EQ(field_line(r.field, 3), "*SHOW C:\\D\\SUB\\X.TXT,1 / abc");
  EXPECT_EQ(field_line(r.field, 4), "*SHOW C:\\D\\A.TXT,1 / abc");

  // Matching files only in a subdirectory still count as found files.
  Scratch t;
  files_write(t, {{"D/A.DAT", "abc\n"}, {"D/SUB/X.TXT", "abc\n"}});
  r = run_search(t, {" SEARCH abc", "", " SEARCH=SUBDIRS FILES=*.TXT RUN=1"});
  EXPECT_EQ(field_line(r.field, 2), "*SHOW C:\\D\\SUB\\X.TXT,1 / abc");
}

TEST(Search, EndNotices) {
  struct Case {
    std::string specs;
    std::string notice;
  };
  // The notice tells a pattern that matched no file from files that were read without a hit; the
  // third case makes sure that the subfolders do not change this.
  const Case cases[] = {
      {" FILES=*.XYZ", "No such files! (Press any key!)"},
      {"", "Not found! (Press any key!)"},
      {" SEARCH=SUBDIRS FILES=*.XYZ", "No such files! (Press any key!)"},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "xyz\n"}, {"D/SUB/B.TXT", "xyz\n"}});
    e2e::Run r = run_search(s, {" SEARCH abc", c.specs + " RUN=1"}, {"--keys", "x"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(screen_row(r.screen, 25), c.notice);
    // The notice's colour covers just its own characters; the rest of the 80 columns keeps the
    // colour of the message row.
    EXPECT_EQ(shadow_row(r.screen, 25), std::string(c.notice.size(), '5') + std::string(80 - c.notice.size(), '7'));
    EXPECT_EQ(r.field, " SEARCH abc\n" + c.specs + " RUN=1\n");
  }
}

TEST(Search, InsertingRoomForTheResults) {
  struct Case {
    const char* what;
    int hits;
    std::vector<std::string> field;
    std::string keys;
    std::string question;  // empty: no question asked
    std::vector<std::string> expected;
  };
  const std::string q = "Not enough empty lines. Insert space for ";
  // The question names only the lines that are missing: 5 hits with 2 empty lines ask for 3. The
  // results that fit are in the field by then, so a refusal leaves them there and drops the
  // others. Both y and Y agree; n and x refuse.
  const Case cases[] = {
      {"yes", 3, {" SEARCH abc", " keep me", " RUN=1"}, "y", q + "3 lines (Y/N) ?",
       {" SEARCH abc", "*SHOW A.TXT,1 / abc", "*SHOW A.TXT,2 / abc", "*SHOW A.TXT,3 / abc", " keep me", " RUN=1"}},
      {"no", 3, {" SEARCH abc", " keep me", " RUN=1"}, "n", q + "3 lines (Y/N) ?", {" SEARCH abc", " keep me", " RUN=1"}},
      {"only the rest", 5, {" SEARCH abc", "", "", " RUN=1"}, "Y", q + "3 lines (Y/N) ?",
       {" SEARCH abc", "*SHOW A.TXT,1 / abc", "*SHOW A.TXT,2 / abc", "*SHOW A.TXT,3 / abc", "*SHOW A.TXT,4 / abc",
        "*SHOW A.TXT,5 / abc", " RUN=1"}},
      {"refused after some", 5, {" SEARCH abc", "", "", " RUN=1"}, "x", q + "3 lines (Y/N) ?",
       {" SEARCH abc", "*SHOW A.TXT,1 / abc", "*SHOW A.TXT,2 / abc", " RUN=1"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", repeat("abc\n", c.hits)}});
    e2e::Run r = run_search(s, c.field, {"--keys", c.keys});
    EXPECT_EQ(r.code, 1) << c.what << r.err;
    EXPECT_EQ(screen_row(r.screen, 25), c.question) << c.what;
    std::string expected;
    for (const std::string& l : c.expected) expected += l + "\n";
    EXPECT_EQ(r.field, expected) << c.what;
  }
}

TEST(Search, NoRoomForTheResults) {
  struct Case {
    int hits;
    int lines;
    std::string keys;
    bool inserted;
  };
  // With 1600 lines the edge lies between 1499 hits, which are inserted after y, and 1500, which
  // are refused without a question. In the last case the 5 hits and the 2 lines in use would need
  // 7 lines where there are 5. The x answers the notice.
  const Case cases[] = {{1500, 1600, "x", false}, {1499, 1600, "y", true}, {5, 5, "x", false}};
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", repeat("abc\n", c.hits)}});
    e2e::Run r = run_search(s, {" SEARCH abc", " RUN=1"}, {"--keys", c.keys, "--lines", std::to_string(c.lines)});
    EXPECT_EQ(r.code, 1) << c.hits << r.err;
    if (c.inserted) {
      EXPECT_EQ(field_line(r.field, c.hits + 1), "*SHOW A.TXT," + std::to_string(c.hits) + " / abc");
      EXPECT_EQ(field_line(r.field, c.hits + 2), " RUN=1");
    } else {
      EXPECT_EQ(screen_row(r.screen, 25), "Not enough lines in the edit field! (Press any key!)") << c.hits;
      EXPECT_EQ(r.field, " SEARCH abc\n RUN=1\n");
    }
  }
}

TEST(Search, TheModulesOwnFilesAreNotSearched) {
  // The output file and SRCH.OUT in the searched folder, new or left by an
  // earlier search (written long before this one), are not searched.
  struct Case {
    const char* what;
    Files earlier;
    std::string specs;
  };
  const Case cases[] = {
      {"a new output file", {}, " OUTFILE=OUT.TXT RUN=1"},
      {"an earlier output file", {{"D/OUT.TXT", "abc old\n"}}, " OUTFILE=OUT.TXT RUN=1"},
      {"an earlier SRCH.OUT", {{"D/SRCH.OUT", "abc old\n"}}, " OUTFILE=C:\\OUT.TXT RUN=1"},
  };
  for (const Case& c : cases) {
    Scratch s;
    // The earlier files are written first and then dated back 400 days, so that a module knowing
    // its own files only by a recent time would search them and be caught.
    files_write(s, c.earlier);
    for (const auto& [name, bytes] : c.earlier)
      std::filesystem::last_write_time(s.path(name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    files_write(s, {{"D/A.TXT", repeat("abc\n", 5000)}});
    e2e::Run r = run_search(s, {" SEARCH abc", c.specs}, {"--drive", "T=" + s.path("D")});
    EXPECT_EQ(r.code, 1) << c.what << r.err;
    std::string expected;
    for (int j = 1; j <= 5000; ++j) expected += "SHOW A.TXT," + std::to_string(j) + " / abc\n";
    EXPECT_EQ(s.read(std::string(c.what) == "an earlier SRCH.OUT" ? "OUT.TXT" : "D/OUT.TXT"), expected) << c.what;
    EXPECT_EQ(screen_row(r.screen, 3), " 5000 occurences found (1 files scanned, 5000 lines read).") << c.what;
    EXPECT_EQ(r.field, " SEARCH abc\n" + c.specs + "\n") << c.what;
  }
}

TEST(Search, KeysAtThePause) {
  struct Case {
    std::string keys;
    std::string typeahead;
    int code;
    // How many of the three lines of A.TXT are reported.
    int results;
  };
  const Case cases[] = {
      {".", "", 1, 1},                 // full stop cancels; the hit so far is reported
      {"{F8}", "", 1, 1},              // so does EXIT
      {"{ESC}", "", 1, 3},             // ESC switches to run mode
      {"{ENTER}{ENTER}{ENTER}", "", 1, 3},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "abc\nabc\nabc\n"}, {"D/B.TXT", "abc\n"}});
    // FILES keeps B.TXT out of the search, so a fourth hit cannot blur the count.
    e2e::Run r = run_search(s, {" SEARCH abc", "", "", "", "", " FILES=A.TXT"}, {"--keys", c.keys});
    EXPECT_EQ(r.code, c.code) << c.keys << r.err;
    // Checks the lines beyond the expected results too: after a cancel they must be empty.
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(field_line(r.field, j + 1), j <= c.results ? "*SHOW A.TXT," + std::to_string(j) + " / abc" : "")
          << c.keys;
  }
  // In run mode a waiting key brings up the prompt: ESC goes back to step
  // mode, which then waits at the hit. Every RUN value but 0 is run mode.
  for (const std::string run : {"1", "2", "-1"}) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "abc\n"}});
    // The key is waiting before the search begins. ESC is used up at the prompt, so the hit's wait
    // finds none and the run ends there with code 3.
    e2e::Run r = run_search(s, {" SEARCH abc", " RUN=" + run}, {"--typeahead", "{ESC}"});
    EXPECT_EQ(r.code, 3) << run << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), "In text file C:\\D\\A.TXT at line 1:") << run;
  }
}

TEST(Search, ErrorsBeforeTheWalk) {
  struct Case {
    std::string specs;
    std::string message;
  };
  // The second FILES line is 7 + 72 + 3 = 82 characters long, more than a screen row, hence the
  // field width of 100 below. Only the beginning of its message is compared, since the whole would
  // not fit on a row.
  const Case cases[] = {
      {" FILES=C:\\D\\BAD|NAME", "Could not make fullpath! (C:\\D\\BAD|NAME)"},
      {" FILES=" + repeat("ABCDEFGH\\", 8) + "*.*", "Could not make fullpath! (ABCDEFGH\\"},
      {" OUTFILE=C:\\NODIR\\X.OUT", "Could not open output file C:\\NODIR\\X.OUT!"},
  };
  for (const Case& c : cases) {
    Scratch s;
    files_write(s, {{"D/A.TXT", "abc\n"}});
    e2e::Run r = run_search(s, {" SEARCH abc", c.specs}, {"--keys", "x", "--width", "100"});
    // These errors come before any file is read; they end with 255, unlike a write error during
    // the walk, which ends with 1, and they too leave the field as it was.
    EXPECT_EQ(r.code, 255) << c.specs << r.err;
    EXPECT_TRUE(screen_has(r.screen, c.message)) << c.specs << "\n" << r.screen;
    EXPECT_TRUE(screen_has(r.screen, "Press any key!")) << c.specs;
    EXPECT_EQ(r.field, " SEARCH abc\n" + c.specs + "\n");
  }
}

TEST(Search, ALongSearchStringStaysOnItsRow) {
  Scratch s;
  files_write(s, {{"D/A.TXT", "abc\n"}});
  const std::string text(240, 'q');
  e2e::Run r = run_search(s, {" SEARCH " + text, " RUN=1"}, {"--keys", "x", "--width", "255"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The label takes 16 columns, which leaves 64 of the 240 characters on the row.
  EXPECT_EQ(screen_row(r.screen, 2), "        String: " + std::string(64, 'q'));
  EXPECT_EQ(screen_row(r.screen, 25), "Not found! (Press any key!)");
  // A string written on past column 80 would show up as q's on the rows below.
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(screen_row(r.screen, row).find('q'), std::string::npos) << row;
}

TEST(Search, RefusesToRunWithoutTheHost) {
  Scratch s;
  // Started directly, without the host, the program only prints its notice, and that counts as
  // success, not as an error code.
  e2e::Run r = e2e::run_program(s, "search", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Use this program as a MELTA 77K module only!\n");
}

}  // namespace
