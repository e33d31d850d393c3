// INDEX end to end: directories written by the test on drive D:, listed
// through melta, checked in the edit field, on the screen and in output
// files.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::Scratch;

// 3 February 1999, 04:05:06 UTC, plus whole days (or years).
std::time_t stamp(int days = 0, int years = 0) {
  std::tm t{};
  t.tm_year = 99 + years;
  t.tm_mon = 1;
  t.tm_mday = 3 + days;
  t.tm_hour = 4;
  t.tm_min = 5;
  t.tm_sec = 6;
  return timegm(&t);
}

// Drive D: as a folder of the scratch folder; while it lives, file times
// are read in UTC (the zone is given back afterwards, for the other tests).
struct Disk {
  Scratch s;
  std::string root;
  bool had_zone = false;
  std::string zone;
  Disk() : root(s.path("d")) {
    if (const char* tz = std::getenv("TZ")) {
      had_zone = true;
      zone = tz;
    }
    setenv("TZ", "UTC", 1);
    std::filesystem::create_directories(root);
  }
  ~Disk() {
    if (had_zone)
      setenv("TZ", zone.c_str(), 1);
    else
      unsetenv("TZ");
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  void file(const std::string& name, const std::string& bytes, int days = 0, int years = 0) const {
    s.write("d/" + name, bytes);
    const struct timeval tv[2] = {{stamp(days, years), 0}, {stamp(days, years), 0}};
    utimes((root + "/" + name).c_str(), tv);
  }
  void dir(const std::string& name) const { std::filesystem::create_directories(root + "/" + name); }
  std::string read(const std::string& name) const { return s.read("d/" + name); }
};

// Runs the field with D: mapped and the data path D:\ unless given.
e2e::Run index(const Disk& d, const std::vector<std::string>& field, std::vector<std::string> args = {}) {
  std::vector<std::string> all = {"--drive", "D=" + d.root};
  bool path_given = false;
  for (const std::string& a : args) path_given = path_given || a == "--path";
  if (!path_given) all.insert(all.end(), {"--path", "D:\\"});
  all.insert(all.end(), args.begin(), args.end());
  return e2e::run_melta(d.s, field, all);
}

// The saved field's lines from j on, up to and including line `last`.
std::vector<std::string> lines_from(const e2e::Run& r, int j, int last) {
  std::vector<std::string> out;
  for (int i = j; i <= last; ++i) out.push_back(field_line(r.field, i));
  return out;
}

bool shows(const e2e::Run& r, const std::string& text) { return r.screen.find(text) != std::string::npos; }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string rstrip(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// An edit-field file of record length L whose first line (after its
// control column) is the text.
std::string edit_file(int length, const std::string& first_line) {
  std::string head = "MELTA77ED " + std::to_string(length) + " 1";
  head.resize(static_cast<std::size_t>(length), ' ');
  std::string line = " " + first_line;
  line.resize(static_cast<std::size_t>(length), ' ');
  return head + line;
}

void put16(std::string& b, std::size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A data file header with its text lines (each padded to the length) at
// offset 256.
std::string data_file(const std::vector<std::string>& text_lines, int length = 20) {
  std::string b(256, '\0');
  b.replace(0, 14, "MELTA 77K DATA");
  put16(b, 30, static_cast<int>(text_lines.size()));
  put16(b, 32, length);
  put16(b, 34, 256);
  put16(b, 36, 0);
  for (std::string t : text_lines) {
    if (length > 0) t.resize(static_cast<std::size_t>(length), ' ');
    b += t;
  }
  return b;
}

// A matrix file header with its text records.
std::string matrix_file(const std::vector<std::string>& records) {
  std::string b = "MATRIX77D 2 2 " + std::to_string(records.size()) + " 0 0 0";
  b.resize(128, ' ');
  for (std::string t : records) {
    t.resize(128, ' ');
    b += t;
  }
  return b;
}

std::string pixel_file(bool magic, int mode, int width, int height) {
  std::string b(magic ? 8 : 2, '\0');
  if (magic) {
    put16(b, 0, 0x82A5);
    put16(b, 2, mode);
    put16(b, 4, width);
    put16(b, 6, height);
  } else {
    put16(b, 0, mode);
  }
  return b;
}

// ---- start and the default listing ----

TEST(Index, RefusesToRunWithoutTheHost) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "index", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Use this program as a MELTA 77K module only!\n");
}

TEST(Index, ListsDirectoriesFirstThenFilesInSearchOrderWithDefaultColumns) {
  Disk d;
  d.dir("SUB");
  d.file("ARCHIVE.ZIP", std::string(7, 'z'));
  d.file("LETTER", std::string(123, 'x'));
  d.file("PROG.EXE", std::string(10, 'p'));
  d.file("NEW.TXT", "new!", 0, 1);  // in 2000: the year is written 100
  d.file("README.TXT", "hello", 1);
  e2e::Run r = index(d, {" INDEX", " old line 2", " old line 3"});
  EXPECT_EQ(r.code, 1) << r.err;
  // The first column is as wide as the widest ordinary name text (SHOW
  // README.TXT); the '>' commands and the directories do not widen it. The
  // comment column fills the 72 columns of the window: 72 - (15 + 3 + 4 + 9 + 6).
  const std::vector<std::string> expected = {
      " CHPATH D:\\SUB",
      "",
      " >PKUNZIP -V ARCHIVE.ZIP",
      " SHOW LETTER     / " + blanks(35) + " 123 03.02.99 04:05",
      " SHOW NEW.TXT    / " + blanks(35) + "   4 03.02.100 04:05",
      " >PROG.EXE",
      " SHOW README.TXT / " + blanks(35) + "   5 04.02.99 04:05",
      "",
      "",
  };
  EXPECT_EQ(lines_from(r, 2, 10), expected);
  EXPECT_EQ(e2e::screen_row(r.screen, 3), "counting files and directories...6 files");
  EXPECT_EQ(e2e::screen_row(r.screen, 4), "getting file attributes...6");
  EXPECT_EQ(e2e::screen_row(r.screen, 5), "checking order of files...");
  EXPECT_EQ(e2e::screen_row(r.screen, 6), "CHPATH D:\\SUB");
  EXPECT_EQ(e2e::screen_row(r.screen, 9), "SHOW LETTER     / " + blanks(35) + " 123 03.02.99 04:05");
}

TEST(Index, ASubdirectoryBecomesTheDataPath) {
  Disk d;
  d.dir("SUB");
  d.file("SUB/NOTE.EDT", edit_file(40, "SAVE NOTE / Budget plan"));
  e2e::Run r = index(d, {" INDEX SUB / SIZE=0 DATE=0 TIME=0"});
  EXPECT_EQ(r.code, 1) << r.err;
  // "." is the listed directory, ".." its parent; the comment is read from
  // the new data path.
  const std::vector<std::string> expected = {" CHPATH D:\\SUB", " CHPATH D:\\", "", " SHOW NOTE.EDT / Budget plan", "", ""};
  EXPECT_EQ(lines_from(r, 2, 7), expected);
}

// ---- the command forms ----

TEST(Index, CommandFormsAndPaths) {
  struct Case {
    std::string command;
    std::string path;  // the data path
    int first;         // the first line written
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {" INDEX JOB* / FORMAT=BARE", "D:\\", 2, {" SHOW JOB1.TXT", " SHOW JOB2", " SHOW JOBX.DAT", "", ""}},
      {" INDEX \\SUB 5 / FORMAT=BARE", "D:\\", 5, {" CHPATH D:\\SUB", " CHPATH D:\\", "", " SHOW NOTE.EDT", ""}},
      {" INDEX d:sub,cur+2 / FORMAT=BARE", "C:\\", 3, {" CHPATH D:\\SUB", " CHPATH D:\\", "", " SHOW NOTE.EDT", ""}},
      {" INDEX D: / FORMAT=BARE", "C:\\", 2,
       {" CHPATH D:\\SUB", "", " SHOW JOB1.TXT", " SHOW JOB2", " SHOW JOBX.DAT", " SHOW LETTER", " SHOW OTHER.TXT", ""}},
      // A line alone lists the data path as it is, from that line.
      {" INDEX 4 / FORMAT=BARE", "D:\\SUB\\", 4, {" CHPATH D:\\SUB", " CHPATH D:\\", "", " SHOW NOTE.EDT", ""}},
      // A name without extension is tried as a directory, then as a file.
      {" INDEX LETTER / FORMAT=BARE", "D:\\", 2, {" SHOW LETTER", "", ""}},
  };
  for (const Case& c : cases) {
    Disk d;
    d.dir("SUB");
    d.file("SUB/NOTE.EDT", "x");
    for (const char* name : {"JOB1.TXT", "JOB2", "JOBX.DAT", "LETTER", "OTHER.TXT"}) d.file(name, "x");
    e2e::Run r = index(d, {c.command}, {"--path", c.path});
    EXPECT_EQ(r.code, 1) << c.command << r.err;
    EXPECT_EQ(lines_from(r, c.first, c.first + static_cast<int>(c.lines.size()) - 1), c.lines) << c.command;
    for (int j = 2; j < c.first; ++j) EXPECT_EQ(field_line(r.field, j), "") << c.command;
  }
}

TEST(Index, ArgumentErrorsStopBeforeAnyLine) {
  struct Case {
    std::string command;
    std::string message;
  };
  const std::string deep = "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";
  const Case cases[] = {
      {" INDEX SUB 9999", "Invalid edit line 9999 given!"},
      {" INDEX SUB,NOLABEL", "Invalid edit line NOLABEL given!"},
      {" INDEX nosuch.txt", "No files found (D:\\NOSUCH.TXT)!"},
      {" INDEX " + deep, "Bad path! (" + deep + ")"},
      {" INDEX Q:", "Bad path! (Q:)"},
  };
  for (const Case& c : cases) {
    Disk d;
    d.dir("SUB");
    e2e::Run r = index(d, {c.command}, {"--keys", "xx"});
    EXPECT_EQ(r.code, 255) << c.command << r.err;
    EXPECT_TRUE(shows(r, c.message + "\n")) << c.command << "\n" << r.screen;
    EXPECT_TRUE(shows(r, "Press any key!")) << c.command;
    EXPECT_EQ(r.field, c.command + "\n") << c.command;
  }
}

TEST(Index, HelpPagesLoadIntoTheField) {
  Disk d;
  // '+' loads the first page, seven more keys reach the last page end.
  e2e::Run r = index(d, {" INDEX ? more words"}, {"--keys", "+      "});
  EXPECT_EQ(r.code, 3) << r.err;  // still waiting at the last page
  EXPECT_EQ(field_line(r.field, 2), " INDEX <filespec>,L");
  EXPECT_EQ(field_line(r.field, 12), " INDEX \\E\\EX\\P,CUR+3   lists \\E\\EX\\P of the current drive");
  EXPECT_TRUE(shows(r, "\nNote:\n"));
  EXPECT_TRUE(shows(r, "\nLoad lines by '+'  |  Interrupt by ENTER!"));
  e2e::Run all = index(d, {" INDEX ?"}, {"--keys", "        "});
  EXPECT_EQ(all.code, 255) << all.err;
  EXPECT_EQ(all.field, " INDEX ?\n");
}

// ---- commands by type ----

TEST(Index, CommandsFromTheTypeTableAndSpecifications) {
  Disk d;
  d.dir("SUB");
  for (const char* name : {"A.EDT", "B.DSF", "C.ZIP", "D.EXE", "E.TXT", "LETTER", "NOTES.DIR", "X.TUT", "Y.MPX", "Z.M"})
    d.file(name, "x");
  e2e::Run r = index(d, {" INDEX / FORMAT=BARE TXT=IMPLINES DIR=DISK DSF=FILE_EDIT TUT=/ MPX=drawpix_file_now"});
  EXPECT_EQ(r.code, 1) << r.err;
  const std::vector<std::string> expected = {
      " DISK D:\\SUB",      "",
      " SHOW A.EDT",        " FILE EDIT B.DSF",
      " >PKUNZIP -V C.ZIP", " >D.EXE",
      " IMPLINES E.TXT",    " SHOW LETTER",
      " DISK NOTES.DIR",    " /X.TUT",
      " DRAWPIX FILE NOW Y.MPX", " /ARRAYVIEW Z.M",
      "",                   "",
  };
  EXPECT_EQ(lines_from(r, 2, 15), expected);
}

// ---- sorting ----

TEST(Index, SortOrdersLeaveTheDirectoriesInFront) {
  Disk d;
  d.dir("SUB");
  d.dir("ALSO");
  // name, size, days after the base date
  d.file("A.DOC", std::string(10, 'a'), 3);
  d.file("B.TXT", std::string(30, 'b'), 2);
  d.file("C", std::string(20, 'c'), 1);
  d.file("D.ABC", std::string(40, 'd'), 0);
  d.file("E.TXT", std::string(30, 'e'), 2);
  struct Case {
    std::string sort;
    std::string order;
  };
  // Equal keys keep the search order, in both directions.
  const Case cases[] = {
      {"", "ABCDE"},      {"SORT=DOS", "ABCDE"},  {"SORT=-DOS", "EDCBA"},  {"SORT=DATE", "DCBEA"},
      {"SORT=TIME", "DCBEA"}, {"SORT=-DATE", "ABECD"}, {"SORT=-TIME", "ABECD"}, {"SORT=size", "ACBED"},
      {"SORT=-SIZE", "DBECA"}, {"SORT=NAME", "ABCDE"}, {"SORT=-NAME", "EDCBA"}, {"SORT=TYPE", "CDABE"},
      {"SORT=-TYPE", "BEADC"},
  };
  for (const Case& c : cases) {
    e2e::Run r = index(d, {" INDEX / FORMAT=BARE " + c.sort});
    EXPECT_EQ(r.code, 1) << c.sort << r.err;
    EXPECT_EQ(field_line(r.field, 2), " CHPATH D:\\ALSO") << c.sort;
    EXPECT_EQ(field_line(r.field, 3), " CHPATH D:\\SUB") << c.sort;
    std::string order;
    for (int j = 5; j <= 9; ++j) order += field_line(r.field, j).substr(6, 1);
    EXPECT_EQ(order, c.order) << c.sort;
    if (!c.sort.empty()) {
      std::string value = c.sort.substr(5);
      for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_TRUE(shows(r, "\nsorting files according to " + value + "...\n")) << c.sort;
    }
  }
  e2e::Run unknown = index(d, {" INDEX / FORMAT=BARE SORT=BIGGEST"}, {"--keys", "x"});
  EXPECT_EQ(unknown.code, 1) << unknown.err;
  EXPECT_TRUE(shows(unknown, "Sorting option BIGGEST is unknown!\nPress any key!"));
  EXPECT_EQ(field_line(unknown.field, 5), " SHOW A.DOC");
  EXPECT_EQ(field_line(unknown.field, 9), " SHOW E.TXT");
}

// ---- columns and formats ----

TEST(Index, ColumnSettings) {
  Disk d;
  d.file("NOTE.EDT", edit_file(40, "SAVE NOTE / Budget plan"));  // 80 bytes
  // SHOW NOTE.EDT is 13 wide; size 2; by default the comment takes
  // 72 - (13 + 3 + 9 + 6 + 3) = 38 columns.
  const std::string head = " SHOW NOTE.EDT / ";
  struct Case {
    std::string specs;
    std::string line;
  };
  const Case cases[] = {
      {"", head + "Budget plan" + blanks(27) + " 80 03.02.99 04:05"},
      {"DATE=DD-MM-YY TIME=HHMM", head + "Budget plan" + blanks(27) + " 80 03.02.99 04:05"},
      {"DATE=YYMMDD TIME=HH:MM:SS", head + "Budget plan" + blanks(26) + " 80 990203 04:05:06"},
      {"DATE=MM/DD/YY TIME=HH.MM.SS", head + "Budget plan" + blanks(24) + " 80 02/03/99 04.05.06"},
      {"DATE=DDMMYY TIME=HH.MM", head + "Budget plan" + blanks(29) + " 80 030299 04.05"},
      {"DATE=DD/MM/YY TIME=0", head + "Budget plan" + blanks(33) + " 80 03/02/99"},
      {"SIZE=0 DATE=0 TIME=0 COMMENTS=0", " SHOW NOTE.EDT"},
      {"FORMAT=BARE", " SHOW NOTE.EDT"},
      {"COMMENTS=5", head + "Budge 80 03.02.99 04:05"},
      {"WIDTH=40", head + "Budget 80 03.02.99 04:05"},
      {"WIDTH=0", head + " 80 03.02.99 04:05"},
      {"WIDTH=40 COMMENTS=RIGHT", head + "80 03.02.99 04:05 Budget plan"},
      {"COMMENTS=RIGHT,6", head + "80 03.02.99 04:05 Budget"},
      {"COMMENTS=LEFT,6", head + "Budget 80 03.02.99 04:05"},
      {"CASE=lower", " show note.edt / budget plan" + blanks(27) + " 80 03.02.99 04:05"},
      {"CASE=UPPER", head + "BUDGET PLAN" + blanks(27) + " 80 03.02.99 04:05"},
  };
  for (const Case& c : cases) {
    e2e::Run r = index(d, {" INDEX / " + c.specs});
    EXPECT_EQ(r.code, 1) << c.specs << r.err;
    EXPECT_EQ(field_line(r.field, 2), c.line) << c.specs;
  }
  // The columns never pass 252: the comment column gives way.
  e2e::Run wide = index(d, {" INDEX / COMMENTS=300"}, {"--width", "255"});
  EXPECT_EQ(field_line(wide.field, 2), head + "Budget plan" + blanks(207) + " 80 03.02.99 04:05");
}

TEST(Index, OutOfRangeSettingsWriteNothing) {
  Disk d;
  d.file("NOTE.EDT", "x");
  const std::pair<std::string, std::string> cases[] = {
      {"WIDTH=253", "Width 253 is out of range!"},
      {"WIDTH=-1", "Width -1 is out of range!"},
      {"COMMENTS=LEFT,300", "Comment length 300 is out of range!"},
      {"COMMENTS=RIGHT,-2", "Comment length -2 is out of range!"},
  };
  for (const auto& [specs, message] : cases) {
    e2e::Run r = index(d, {" INDEX / " + specs}, {"--keys", "x"});
    EXPECT_EQ(r.code, 1) << specs << r.err;
    EXPECT_TRUE(shows(r, message + "\nPress any key!")) << specs;
    EXPECT_EQ(r.field, " INDEX / " + specs + "\n") << specs;
  }
}

TEST(Index, OutputFileWithAndWithoutTheDisplay) {
  Disk d;
  d.dir("SUB");
  d.file("NOTE.EDT", edit_file(40, "SAVE NOTE / Budget plan"));
  const std::string line = "SHOW NOTE.EDT / Budget plan" + blanks(27) + " 80 03.02.99 04:05 ";

  e2e::Run shown = index(d, {" INDEX / OUTFILE=i.txt"});
  EXPECT_EQ(shown.code, 1) << shown.err;
  EXPECT_EQ(shown.field, " INDEX / OUTFILE=i.txt\n");
  EXPECT_EQ(d.read("I.TXT"), "CHPATH D:\\SUB\n\n" + rstrip(line) + "\n\n");
  EXPECT_TRUE(shows(shown, "\nCHPATH D:\\SUB\n"));
  std::filesystem::remove(d.root + "/I.TXT");

  // With the display off the file lines keep their blanks and nothing is
  // shown; a name with a drive is taken as it is.
  e2e::Run dark = index(d, {" INDEX / OUTFILE=C:OUT.TXT DISPLAY=off"});
  EXPECT_EQ(dark.code, 1) << dark.err;
  EXPECT_EQ(dark.field, " INDEX / OUTFILE=C:OUT.TXT DISPLAY=off\n");
  EXPECT_EQ(d.s.read("OUT.TXT"), "CHPATH D:\\SUB\n\n" + line + "\n\n");
  EXPECT_FALSE(shows(dark, "counting"));
  EXPECT_FALSE(shows(dark, "CHPATH"));

  // With the display off the lines still go into the edit field.
  e2e::Run field = index(d, {" INDEX / DISPLAY=OFF SIZE=0 DATE=0 TIME=0"});
  EXPECT_EQ(field_line(field.field, 2), " CHPATH D:\\SUB");
  EXPECT_EQ(field_line(field.field, 4), " SHOW NOTE.EDT / Budget plan");

  // An output file that cannot be opened stops the writing.
  d.file("RO.TXT", "keep");
  std::filesystem::permissions(d.root + "/RO.TXT", std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  e2e::Run refused = index(d, {" INDEX / OUTFILE=RO.TXT DISPLAY=OFF"}, {"--keys", "x"});
  EXPECT_TRUE(shows(refused, "Could not open output file D:\\RO.TXT!\nPress any key!"));
  EXPECT_EQ(d.read("RO.TXT"), "keep");
}

TEST(Index, GroupingWritesTheNamedTypesInTheirOrder) {
  Disk d;
  d.dir("SUB");
  for (const char* name : {"A.TXT", "B.DSF", "C.EDT", "D.TXT", "E.XYZ"}) d.file(name, "x");
  e2e::Run r = index(d, {" INDEX / FORMAT=BARE GROUPING=EDT,ZIP,DSF,TXTX,TXT"});
  EXPECT_EQ(r.code, 1) << r.err;
  const std::vector<std::string> expected = {
      " CHPATH D:\\SUB", "", " SHOW C.EDT", "", " FILE SHOW B.DSF", "", " SHOW A.TXT", " SHOW D.TXT", "",
      " SHOW E.XYZ",     "", "",
  };
  EXPECT_EQ(lines_from(r, 2, 13), expected);
}

// ---- the edit field's limits ----

TEST(Index, EditFieldLimits) {
  Disk d;
  d.dir("SUB");
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) d.file(name, "x");

  // Eight entries from line 4 need more than the ten lines.
  e2e::Run short_field = index(d, {" x", " x", " INDEX / FORMAT=BARE"}, {"--lines", "10", "--keys", "x"});
  EXPECT_EQ(short_field.code, 1) << short_field.err;
  EXPECT_TRUE(shows(short_field, "Not enough lines in the edit field!\nPress any key!"));
  EXPECT_EQ(field_line(short_field.field, 4), "");

  // They fit from line 2, but the empty line after the directories pushes
  // the last ones onto the last line: reported at the end.
  e2e::Run tight = index(d, {" INDEX / FORMAT=BARE"}, {"--lines", "10", "--keys", "x"});
  EXPECT_EQ(tight.code, 1) << tight.err;
  EXPECT_EQ(field_line(tight.field, 4), " SHOW A");
  EXPECT_EQ(field_line(tight.field, 9), " SHOW F");
  EXPECT_TRUE(shows(tight, "\nSHOW G\n"));
  EXPECT_TRUE(shows(tight, "Not enough lines in the edit field!\nPress any key!"));

  // Lines past the edit-line limit are blanked, not written.
  e2e::Run limited = index(d, {" INDEX / FORMAT=BARE", "", "", "", " keep?"}, {"--host", "edit_line_limit=4"});
  EXPECT_EQ(limited.code, 1) << limited.err;
  EXPECT_EQ(field_line(limited.field, 4), " SHOW A");
  EXPECT_EQ(field_line(limited.field, 5), "");
}

// ---- comments ----

TEST(Index, CommentsFromFileHeaders) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string line;
  };
  const Case cases[] = {
      {"W.EDT", edit_file(40, "SAVE WORK / Budget plan"), "SHOW W.EDT / Budget plan"},
      {"W.EDT", edit_file(40, "SAVE WORK /Budget"), "SHOW W.EDT / udget"},
      {"W.EDT", edit_file(40, "save work / x"), "SHOW W.EDT / x"},
      {"W.EDT", edit_file(40, "LOAD WORK / x"), "SHOW W.EDT /"},
      {"W.EDT", edit_file(20, "SAVE WORK       / a"), "SHOW W.EDT /"},  // '/' in the last five
      {"W.EDT", "MELTA77ED 40", "SHOW W.EDT /"},
      {"W.EDT", "MELTA77XX 40 1" + edit_file(40, "SAVE W / x").substr(14), "SHOW W.EDT /"},
      {"W.EDT", "MELTA77ED 999 1" + std::string(2000, ' '), "SHOW W.EDT /"},
      {"P.DSF", data_file({"  Panel  study 1996 ", "", "Wave 2"}), "FILE SHOW P.DSF / Panel study 1996;;Wave 2"},
      {"P.DSF", data_file({"", "Wave 2"}), "FILE SHOW P.DSF / Wave 2"},
      {"P.DSF", data_file({"a", "b"}).substr(0, 254), "FILE SHOW P.DSF /"},
      {"P.DSF", data_file({"first", "second"}, 300), "FILE SHOW P.DSF / first;second"},
      {"P.DSF", data_file({"x"}, -5), "FILE SHOW P.DSF /"},
      {"M.MAT", matrix_file({"Correlations", "Sample 1996"}), "/ARRAYVIEW M.MAT / Correlations; Sample 1996"},
      {"M.MAT", matrix_file({"  One  ", "", "Two"}), "/ARRAYVIEW M.MAT / One;; Two"},
      {"M.MAT", matrix_file({"x"}).substr(0, 100), "/ARRAYVIEW M.MAT /"},
      {"V.MPX", pixel_file(true, 18, 640, 480), "DRAWPIX FILE V.MPX / MODE=VGA (640x480)"},
      {"V.MPX", pixel_file(true, 19, 320, 200), "DRAWPIX FILE V.MPX / MODE=19 (320x200)"},
      {"V.MPX", pixel_file(false, 16, 0, 0), "DRAWPIX FILE V.MPX / MODE=EGA"},
      {"V.MPX", pixel_file(false, 13, 0, 0), "DRAWPIX FILE V.MPX / MODE=CGA"},
      {"V.MPX", pixel_file(true, 18, 640, 480).substr(0, 5), "DRAWPIX FILE V.MPX /"},
      {"V.MPX", "x", "DRAWPIX FILE V.MPX /"},
      // Types without a reader keep no comment.
      {"T.TXT", edit_file(40, "SAVE T / text"), "SHOW T.TXT /"},
  };
  for (const Case& c : cases) {
    Disk d;
    d.file(c.name, c.bytes);
    e2e::Run r = index(d, {" INDEX / SIZE=0 DATE=0 TIME=0"});
    EXPECT_EQ(r.code, 1) << c.line << r.err;
    EXPECT_EQ(field_line(r.field, 2), " " + c.line) << c.name;
  }
  // A file of type M shows the comment of the MAT file of the same name.
  Disk d;
  d.file("M.M", matrix_file({"of M"}));
  d.file("M.MAT", matrix_file({"of MAT"}));
  e2e::Run r = index(d, {" INDEX / SIZE=0 DATE=0 TIME=0"});
  EXPECT_EQ(field_line(r.field, 2), " /ARRAYVIEW M.M   / of MAT");
  EXPECT_EQ(field_line(r.field, 3), " /ARRAYVIEW M.MAT / of MAT");
}

// ---- the Files block ----

TEST(Index, DebugTextsAndTheLimitOfTheFilesBlock) {
  Disk d;
  for (int i = 0; i < 3; ++i) d.file("F" + std::to_string(i), "x");
  e2e::Run small = index(d, {" INDEX / DEBUG=1 FORMAT=BARE"}, {"--keys", "x"});
  EXPECT_EQ(small.code, 1) << small.err;
  EXPECT_TRUE(shows(small, "\nHUGE_MAX=131072\nelem_size(sizeof(Files))=114\nnum_elems(filecount)=3\n"
                           "alloc_size(elem_size*num_elems)=342\n"));
  EXPECT_TRUE(shows(small, "\nfinal elem_size=114\nPress any key!"));
  EXPECT_EQ(field_line(small.field, 2), " SHOW F0");

  for (int i = 3; i < 1150; ++i) d.file("F" + std::to_string(i), "x");
  e2e::Run huge = index(d, {" INDEX / DEBUG=1 OUTFILE=NUL DISPLAY=OFF"}, {"--keys", "x"});
  EXPECT_EQ(huge.code, 1) << huge.err;
  EXPECT_TRUE(shows(huge, "num_elems(filecount)=1150\nalloc_size(elem_size*num_elems)=131100\n"));
  EXPECT_TRUE(shows(huge, "\nfinal elem_size=128\nPress any key!"));

  for (int i = 1150; i < 8192; ++i) d.file("F" + std::to_string(i), "");
  e2e::Run refused = index(d, {" INDEX"}, {"--keys", "x"});
  EXPECT_EQ(refused.code, 255) << refused.err;
  EXPECT_TRUE(shows(refused, "Not enough memory!\nPress any key!"));
  EXPECT_EQ(refused.field, " INDEX\n");
}

TEST(Index, AnEmptyDataPathListsNothing) {
  Disk d;
  e2e::Run r = index(d, {" INDEX 3"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(shows(r, "counting files and directories...0 files"));
  EXPECT_EQ(r.field, " INDEX 3\n");
}

}  // namespace
