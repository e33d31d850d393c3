// DATE end to end: the date line written over the command, the help pages,
// and the conversion of day, month and year variables of data sets into
// date texts, weekdays, day and week numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "data/testsupport/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using FileVar = da_test::FileVariable;

// Every run sees Friday 15 June 2001, 10:20:30, in UTC.
const std::string kNow = "2001-06-15 10:20:30";

// Fixture that pins the zone to UTC before each test, so that the clock text in kNow stands for
// the same moment on any machine and the expected hours and weekdays hold. The setting stays in
// the environment after the test.
class Date : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // setenv changes just the environment; tzset makes the C library of the test process take the
    // zone up from it.
    tzset();
  }
};

// Runs the module at the fixed time. The arguments come in by value, so putting the clock in front
// changes a copy and leaves the caller's list alone.
e2e::Run date_run(const Scratch& s, const std::vector<std::string>& field, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"--clock", kNow});
  return run_melta(s, field, args);
}

// True when some screen row begins with the text.
bool on_screen(const std::string& screen, const std::string& text) {
  // Rows count from 1 to 25. The comparison starts at column 0 and covers as many characters as
  // the text has, so a longer row still matches and a shorter one does not.
  for (int r = 1; r <= 25; ++r) {
    if (screen_row(screen, r).compare(0, text.size(), text) == 0) return true;
  }
  return false;
}

// ---- data files ----

std::int16_t width_of(const FileVar& v) {
  // A length given outright wins, as for the string variables. Otherwise the first type character
  // is the width in bytes: "2M- " gives 2, "8D- " gives 8. A string variable without a length
  // would be taken as 8 wide.
  if (v.length > 0) return v.length;
  switch (v.type[0]) {
    case '1': return 1;
    case '2': return 2;
    case '4': return 4;
    default: return 8;
  }
}

// The bytes of variable v in observation j (from 1) of a file built by spec.
std::string field_bytes(const da_test::DataFileSpec& spec, const std::string& bytes, std::size_t j, std::size_t v) {
  // The fields of a record lie one after another without gaps, so a field starts at the record's
  // offset plus the widths of the variables before it. In kDateVars the date text (v = 3) starts 8
  // + 2 + 4 = 14 bytes into the record.
  std::size_t at = da_test::record_offset(spec, j);
  for (std::size_t i = 0; i < v; ++i) at += static_cast<std::size_t>(width_of(spec.variables[i]));
  return bytes.substr(at, static_cast<std::size_t>(width_of(spec.variables[v])));
}

// Reads the first two bytes, low byte first; the text must hold at least two. Going through
// uint8_t keeps a byte above 127 from being sign-extended over the other one. Day 358 is stored as
// 0x66 0x01, which gives 0x66 + 0x01 * 256 = 358.
std::int16_t int16_at(const std::string& b) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
}

// ---- the date line ----

TEST_F(Date, WritesTheDateOverTheCommandLine) {
  struct Case {
    std::string command;
    std::string line;
  };
  // Parts left out come from the clock: 24.12 gets the year 2001, 24 alone also gets June. An
  // offset is added afterwards, so 1.6-2 is 1 June less two days, 30 May. Weeks begin on Monday
  // and the days before the year's first Monday are week 00, hence Sunday 1 January 1995 shows
  // Week=00. The two-digit year 94 means 1994, but 67 means 2067.
  const Case cases[] = {
      {" DATE", " DATE / Friday June 15 2001 10:20:30 Week=24 Day=166"},
      {" DATE +14", " DATE +14 / Friday June 29 2001 10:20:30 Week=26 Day=180"},
      {" DATE -1", " DATE -1 / Thursday June 14 2001 10:20:30 Week=24 Day=165"},
      {" DATE +", " DATE + / Friday June 15 2001 10:20:30 Week=24 Day=166"},
      {" DATE 1.6-2", " DATE 1.6-2 / Wednesday May 30 2001 10:20:30 Week=22 Day=150"},
      {" DATE 24.12.94", " DATE 24.12.94 / Saturday December 24 1994 10:20:30 Week=51 Day=358"},
      {" DATE 31.12.94+1", " DATE 31.12.94+1 / Sunday January 01 1995 10:20:30 Week=00 Day=001"},
      {" DATE 29.2.00", " DATE 29.2.00 / Tuesday February 29 2000 10:20:30 Week=09 Day=060"},
      {" DATE .5", " DATE .5 / Tuesday June 05 2001 10:20:30 Week=23 Day=156"},
      {" DATE 24.12", " DATE 24.12 / Monday December 24 2001 10:20:30 Week=52 Day=358"},
      {" DATE 17.6.67", " DATE 17.6.67 / Friday June 17 2067 10:20:30 Week=24 Day=168"},
      // The old text of the line goes, the comment after '/' included.
      {" date 24,  / a note that is longer than the new line will be .......",
       " DATE 24 / Sunday June 24 2001 10:20:30 Week=25 Day=175"},
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = date_run(s, {" text above", c.command, " text below"}, {"--line", "2"});
    EXPECT_EQ(field_line(r.field, 2), c.line) << c.command << r.err;
    EXPECT_EQ(field_line(r.field, 1), " text above");
    EXPECT_EQ(field_line(r.field, 3), " text below");
  }
  // The line keeps what fits into its 80 text columns.
  Scratch s;
  // The leading zeros lengthen the word to 44 characters without changing the day. The full text
  // up to the time would take 6 + 44 + 37 = 87 characters; the 81 that are compared are the column
  // before the text and the 80 text columns, so the line ends in the middle of the time, after
  // "10".
  const std::string word = std::string(36, '0') + "24.12.94";
  e2e::Run cut = date_run(s, {" DATE " + word});
  EXPECT_EQ(field_line(cut.field, 1), (" DATE " + word + " / Saturday December 24 1994 10:20:30").substr(0, 81));
}

// These words have the form of a date but give none that is accepted: days missing from the month,
// a leap day in 1900, or a result before 1 January 1980, as 1.1.80-1 would be. The single key
// answers the wait after the message.
TEST_F(Date, InvalidDatesWaitForAKeyAndLeaveTheLine) {
  // Numbers beyond 16 bits are invalid too, never held at the limit.
  for (const char* command : {" DATE 31.4.94", " DATE 29.2.95", " DATE 29.2.1900", " DATE 1.1.80-1", " DATE 1.13.94",
                              " DATE +70000", " DATE 1.6-40000", " DATE 99999", " DATE 1.99999"}) {
    Scratch s;
    e2e::Run r = date_run(s, {command}, {"--keys", "x"});
    EXPECT_EQ(field_line(r.field, 1), command);
    EXPECT_TRUE(on_screen(r.screen, "Invalid date!")) << command << r.screen;
    EXPECT_TRUE(on_screen(r.screen, "Press any key!")) << command;
  }
}

TEST_F(Date, ParametersThatAreNoDateNameADataSet) {
  struct Case {
    const char* command;
    bool not_a_date_message;
    const char* file;  // the data file then looked for
  };
  // Without a year, 31.4 and 29.2 (2001 is no leap year) fall through to the data set, whereas
  // 31.4.94 is reported as an invalid date. A word with a letter in it goes to the data set
  // without the message. The name is upper-cased and gets .DSF unless it has a dot; of 32-5 the
  // part before the '-' is used.
  const Case cases[] = {
      {" DATE 31.4", true, "31.4"}, {" DATE 29.2", true, "29.2"},   {" DATE 32-5", true, "32.DSF"},
      {" DATE 0.1.94", true, "0.1.94"}, {" DATE MYDATA", false, "MYDATA.DSF"}, {" DATE 1.6a", false, "1.6A"},
  };
  for (const Case& c : cases) {
    Scratch s;
    e2e::Run r = date_run(s, {c.command}, {"--keys", "x"});
    EXPECT_EQ(on_screen(r.screen, "Does not look like a date...trying to open data..."), c.not_a_date_message)
        << c.command << r.screen;
    EXPECT_NE(r.screen.find(c.file), std::string::npos) << c.command << r.screen;
    EXPECT_NE(r.screen.find("Cannot open Melta data file"), std::string::npos) << c.command;
    EXPECT_EQ(field_line(r.field, 1), c.command);
  }
}

TEST_F(Date, HelpPages) {
  Scratch s;
  // Three spaces page through to the fourth page; ENTER ends there.
  e2e::Run r = date_run(s, {" DATE ?"}, {"--keys", "   {ENTER}"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "A tip: the names of the weekdays can be easily transformed to other forms by");
  EXPECT_TRUE(on_screen(r.screen, "Load lines by '+'  |  Interrupt by ENTER!"));
  // Paging with the space key shows the help on the screen and leaves the field as it was; lines
  // are loaded into it by '+' alone.
  EXPECT_EQ(field_line(r.field, 1), " DATE ?");
  // Any word beginning with '?' asks for the help; '+' loads the first page.
  e2e::Run loaded = date_run(s, {" DATE ?ABC"}, {"--keys", "+{ENTER}"});
  EXPECT_EQ(field_line(loaded.field, 2), " DATE");
  EXPECT_EQ(field_line(loaded.field, 5), " DATE / Sunday August 14 1994 19:10:01 Week=32 Day=226");
  EXPECT_EQ(field_line(loaded.field, 9), "  (2) relative date (day count preceded by '+' or '-')");
  // One space moves on to the second page, which starts on screen row 3, directly below the
  // command.
  e2e::Run second = date_run(s, {" DATE ?"}, {"--keys", " {ENTER}"});
  EXPECT_EQ(screen_row(second.screen, 3), "If the parameter refers to a Melta data set, the following options");
}

TEST_F(Date, WithoutTheHostArgument) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "date", {});
  EXPECT_EQ(r.out, "Use this program as a MELTA 77K module only!\n");
}

// ---- data files ----

const std::vector<FileVar> kDateVars = {FileVar("DAY", "8D- "), FileVar("MONTH", "2M- "), FileVar("YEAR", "4Y- "),
                                        FileVar("DATE", "Sd- ", 8), FileVar("WDAY", "Sa- ", 3),
                                        FileVar("DOY", "2j- "), FileVar("WEEK", "Sw- ", 2)};

TEST_F(Date, ConvertsTheDatesOfADataFile) {
  Scratch s;
  // The letter after the width in each type gives the role: D, M, Y are read, d, a, j, w are
  // written. Two-digit years from 80 on belong to the 1900s and lower ones to the 2000s, so 79 and
  // 2079 are the same year, while 1979 lies before the first accepted one. The outputs start with
  // recognizable old values, so that an untouched field can be told from a written one.
  const da_test::DataFileSpec spec = da_test::spec_from_rows(kDateVars, {
      {"24", "12", "94", "old", "old", "7", "zz"},    // 1: Sat 24.12.94
      {"29", "2", "96", "old", "old", "7", "zz"},     // 2: leap day
      {"29", "2", "95", "old", "old", "7", "zz"},     // 3: fails
      {"31", "4", "94", "old", "old", "7", "zz"},     // 4: fails
      {"1", "1", "?", "old", "old", "7", "zz"},       // 5: missing year: 2000
      {"1", "1", "79", "old", "old", "7", "zz"},      // 6: 2079
      {"1", "1", "2079", "old", "old", "7", "zz"},    // 7: the same
      {"1", "1", "1979", "old", "old", "7", "zz"},    // 8: fails
      {"29", "2", "2100", "old", "old", "7", "zz"},   // 9: fails
      {"1", "13", "94", "old", "old", "7", "zz"},     // 10: fails
      {"0", "1", "94", "old", "old", "7", "zz"},      // 11: fails
      {"31", "12", "80", "old", "old", "7", "zz"},    // 12: Wed 31.12.80
  });
  s.write("D.DSF", da_test::data_file_bytes(spec));
  e2e::Run r = date_run(s, {" DATE D"}, {"--keys", "x"});
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string b = s.read("D.DSF");
  struct Out {
    std::size_t j;
    const char* date;
    const char* wday;
    int doy;
    const char* week;
  };
  // The day number is compared as a two-byte integer, the week as two characters. 1 January 2000
  // was a Saturday, before the first Monday, so its week is 00; 1980 was a leap year, so its last
  // day is 366.
  const Out converted[] = {{1, "24.12.94", "Sat", 358, "51"}, {2, "29.02.96", "Thu", 60, "09"},
                           {5, "01.01.00", "Sat", 1, "00"},   {6, "01.01.79", "Sun", 1, "00"},
                           {7, "01.01.79", "Sun", 1, "00"},   {12, "31.12.80", "Wed", 366, "52"}};
  for (const Out& o : converted) {
    EXPECT_EQ(field_bytes(spec, b, o.j, 3), o.date) << o.j;
    EXPECT_EQ(field_bytes(spec, b, o.j, 4), o.wday) << o.j;
    EXPECT_EQ(int16_at(field_bytes(spec, b, o.j, 5)), o.doy) << o.j;
    EXPECT_EQ(field_bytes(spec, b, o.j, 6), o.week) << o.j;
  }
  // The six observations that fail keep their old outputs: the text is still "old", padded with
  // blanks to the field's 8 bytes, and the number is still 7.
  for (std::size_t j : {3, 4, 8, 9, 10, 11}) {
    EXPECT_EQ(field_bytes(spec, b, j, 3), "old     ") << j;
    EXPECT_EQ(int16_at(field_bytes(spec, b, j, 5)), 7) << j;
  }
  EXPECT_TRUE(on_screen(r.screen, "6 dates could not be processed!")) << r.screen;
  // The running list of observation numbers includes the ones that fail.
  EXPECT_TRUE(on_screen(r.screen, "1 2 3 4 5 6 7 8 9 10 11 12")) << r.screen;
  EXPECT_EQ(field_line(r.field, 1), " DATE D");
}

TEST_F(Date, FormatsConditionsAndStringInputs) {
  Scratch s;
  const std::vector<FileVar> vars = {FileVar("D", "SD- ", 4), FileVar("M", "SM- ", 4), FileVar("Y", "SY- ", 4),
                                     FileVar("OUT", "Sd- ", 10), FileVar("JS", "Sj- ", 3)};
  const da_test::DataFileSpec spec = da_test::spec_from_rows(vars, {
      {"  07", "07", "1994", "", ""},
      {"24", "12", "94", "", ""},
      {"x", "1", "94", "", ""},  // no digits: day 0, fails
  });
  // Both runs below work on this one file, and the second relies on what the first left in it.
  s.write("S.DSF", da_test::data_file_bytes(spec));
  // IND keeps the first observation only: nothing fails, no key is awaited.
  e2e::Run first = date_run(s, {" DATE S / DATE=YYYYMMDD IND=ORDER,1,1"}, {"--keys", ""});
  EXPECT_EQ(first.code, 1) << first.err << first.screen;
  std::string b = s.read("S.DSF");
  // The format gives 8 characters and the field has 10, so two blanks fill it up. The day is read
  // from "  07" despite the leading blanks.
  EXPECT_EQ(field_bytes(spec, b, 1, 3), "19940707  ");
  // In a string variable the day number is written as digits: 181 days up to the end of June plus
  // 7 make 188.
  EXPECT_EQ(field_bytes(spec, b, 1, 4), "188");
  // Observation 2 would convert, so its blank field shows that the condition kept it out of the
  // run.
  EXPECT_EQ(field_bytes(spec, b, 2, 3), "          ");
  // CASES keeps the other two; the one failure is named in the singular.
  e2e::Run rest = date_run(s, {" DATE S / DATE=DD.MM.YYYY CASES=ORDER,2,3"}, {"--keys", "x"});
  EXPECT_EQ(rest.code, 1) << rest.err << rest.screen;
  b = s.read("S.DSF");
  EXPECT_EQ(field_bytes(spec, b, 2, 3), "24.12.1994");
  EXPECT_EQ(field_bytes(spec, b, 2, 4), "358");
  EXPECT_EQ(field_bytes(spec, b, 3, 3), "          ");
  EXPECT_EQ(field_bytes(spec, b, 1, 3), "19940707  ");  // rejected: left as it was
  EXPECT_TRUE(on_screen(rest.screen, "1 date could not be processed!")) << rest.screen;
  EXPECT_TRUE(on_screen(rest.screen, "2 3")) << rest.screen;
}

// Variables 0-7: DAY, MON, YR (doubles), T8 ('S' of 8), T2 ('S' of 2), B1
// ('1'), I2 ('2'), H (double); MASK gives them their roles.
TEST_F(Date, ChecksBeforeTheConversion) {
  struct Case {
    std::string specs;
    std::vector<std::string> messages;  // each followed by a key wait
  };
  // Each mask character stands for the variable at the same position, '-' for none. In DMY-j the j
  // falls on T2, a string of 2 bytes where three digits are needed; in DMY--j it falls on B1, a
  // number of 1 byte where two are needed. DMY-a-d breaks two rules and yields two messages, so
  // the checking goes on after the first error.
  const Case cases[] = {
      {"DATE=dd.mm.yy MASK=DMYd", {"Date format dd.mm.yy is unknown!"}},
      {"TIME=XX MASK=DMYd", {"Time format XX is unknown!"}},
      {"MASK=DMY---d", {"The 'd' variable (date) requires type S!"}},
      {"MASK=DMY-d", {"The 'd' variable (date) must be at least 8 bytes!"}},
      {"DATE=DD.MM.YYYY MASK=DMYd", {"The 'd' variable (date) must be at least 10 bytes!"}},
      {"MASK=DMY-j", {"The 'j' variable (day of year) must be at least 3 bytes!"}},
      {"MASK=DMY--j", {"The 'j' variable (day of year) must be at least 2 bytes!"}},
      {"MASK=DMY-a-d",
       {"The 'd' variable (date) requires type S!", "The 'a' variable (weekday) must be at least 3 bytes!"}},
      {"MASK=---d", {"No input variables!"}},
      {"MASK=DMY", {"No output variables!"}},
      {"MASK=DMYd---h", {"nothing implemented yet with times..."}},
      {"MASK=DM-d", {"Days, months and years must all be present in data!"}},
  };
  const std::vector<FileVar> vars = {FileVar("DAY", "8-- "), FileVar("MON", "8-- "), FileVar("YR", "8-- "),
                                     FileVar("T8", "S-- ", 8), FileVar("T2", "S-- ", 2), FileVar("B1", "1-- "),
                                     FileVar("I2", "2-- "), FileVar("H", "8-- ")};
  const std::string bytes = da_test::data_file_bytes(da_test::spec_from_rows(vars, {{"1", "2", "94", "", "", "0", "0", "0"}}));
  for (const Case& c : cases) {
    Scratch s;
    s.write("C.DSF", bytes);
    const std::string keys(c.messages.size(), 'x');
    e2e::Run r = date_run(s, {" DATE C / " + c.specs}, {"--keys", keys});
    EXPECT_EQ(r.code, 255) << c.specs << r.err;  // every key was awaited, no more
    for (const std::string& m : c.messages) EXPECT_TRUE(on_screen(r.screen, m)) << c.specs << "\n" << r.screen;
    // The checks come before any write: a refused run leaves the file the same byte for byte.
    EXPECT_EQ(s.read("C.DSF"), bytes) << c.specs;
  }
}

TEST_F(Date, ConvertsIntoADataTable) {
  Scratch s;
  // The DATA line names the table's lines: data from 5 to 7, names on 4, mask on 3. The length of
  // a mask word is the width of its column, which is why the day number appears as 001.
  const std::vector<std::string> field = {
      " DATE T / DATE=YYYYMMDD",
      " DATA T,5,7,4,3",
      " DD MM YY dddddddd aaa jjj ww",
      " D  M  Y  DATE     WD  J   W",
      " 24 12 94 xxxxxxxx xxx xxx xx",
      " 29 02 95 old      old old ol",
      " 01 01 -  xxxxxxxx xxx xxx xx",
      " below",
  };
  e2e::Run r = date_run(s, field, {"--keys", "x"});
  EXPECT_EQ(field_line(r.field, 5), " 24 12 94 19941224 Sat 358 51");
  EXPECT_EQ(field_line(r.field, 6), " 29 02 95 old      old old ol");
  // A '-' is a missing year and is taken as 2000, as '?' is in a data file.
  EXPECT_EQ(field_line(r.field, 7), " 01 01 -  20000101 Sat 001 00");
  EXPECT_EQ(field_line(r.field, 8), " below");
  EXPECT_TRUE(on_screen(r.screen, "1 date could not be processed!")) << r.screen;
  // Without a mask line every write is refused: shown with a key each, or
  // left as an error tag without a key during kelmo playback.
  const std::vector<std::string> bare = {" DATE T / MASK=DMYa", " DATA T", " D M Y WD", " 1 1 94 x", " 2 1 94 x"};
  // Two data lines with one output each make two refused writes, so two keys are needed; the
  // module still ends with code 1.
  e2e::Run shown = date_run(s, bare, {"--keys", "xx"});
  EXPECT_EQ(shown.code, 1) << shown.err << shown.screen;
  EXPECT_TRUE(on_screen(shown.screen, "Cannot write to the data table!")) << shown.screen;
  EXPECT_EQ(field_line(shown.field, 4), " 1 1 94 x");
  e2e::Run played = date_run(s, bare, {"--keys", "", "--host", "kelmo_mode=2"});
  EXPECT_EQ(played.code, 1) << played.err << played.screen;
  EXPECT_FALSE(on_screen(played.screen, "Cannot write to the data table!"));
}

TEST_F(Date, AValueThatCannotBeLoadedFailsItsObservation) {
  Scratch s;
  // The year of line 5 runs past its mask word: the load reports it, and the
  // observation is counted as not converted instead of taking the year 2000.
  const std::vector<std::string> field = {
      " DATE T",
      " DATA T,5,7,4,3",
      " DD MM YY  aaa",
      " D  M  Y   WD",
      " 24 12 94x old",
      " 25 12 94  old",
      " 01 01 95  old",
  };
  e2e::Run r = date_run(s, field, {"--keys", "xx"});
  EXPECT_EQ(r.code, 1) << r.err << r.screen;
  EXPECT_TRUE(on_screen(r.screen, "Incorrect mask for data on edit line 5!")) << r.screen;
  EXPECT_TRUE(on_screen(r.screen, "1 date could not be processed!")) << r.screen;
  EXPECT_EQ(field_line(r.field, 5), " 24 12 94x old");
  EXPECT_EQ(field_line(r.field, 6), " 25 12 94  Sun");
  EXPECT_EQ(field_line(r.field, 7), " 01 01 95  Sun");
}

TEST_F(Date, FailedWritesDoNotStopTheConversion) {
  Scratch s;
  // The date field is protected; the weekday still gets written.
  const std::vector<FileVar> vars = {FileVar("D", "8D- "), FileVar("M", "8M- "), FileVar("Y", "8Y- "),
                                     FileVar("DATE", "SdP ", 8), FileVar("WD", "Sa- ", 3)};
  // The P in the type of DATE protects that field. Two observations give two refused writes and
  // use up both keys; refused writes are not counted as dates that could not be processed, since
  // that message would need a third key.
  const da_test::DataFileSpec spec = da_test::spec_from_rows(vars, {{"24", "12", "94", "old", "old"}, {"1", "1", "95", "old", "old"}});
  s.write("P.DSF", da_test::data_file_bytes(spec));
  e2e::Run shown = date_run(s, {" DATE P"}, {"--keys", "xx"});
  EXPECT_EQ(shown.code, 1) << shown.err << shown.screen;
  EXPECT_TRUE(on_screen(shown.screen, "Field DATE     is protected!")) << shown.screen;
  std::string b = s.read("P.DSF");
  EXPECT_EQ(field_bytes(spec, b, 1, 3), "old     ");
  EXPECT_EQ(field_bytes(spec, b, 1, 4), "Sat");
  EXPECT_EQ(field_bytes(spec, b, 2, 4), "Sun");
  // Puts the old contents back. Otherwise the weekday found after the next run could be the one
  // written by the run before.
  s.write("P.DSF", da_test::data_file_bytes(spec));
  e2e::Run played = date_run(s, {" DATE P"}, {"--keys", "", "--host", "kelmo_mode=2"});
  EXPECT_EQ(played.code, 1) << played.err << played.screen;
  EXPECT_EQ(field_bytes(spec, s.read("P.DSF"), 2, 4), "Sun");
  // A value list cannot be written: each write says so and waits.
  e2e::Run list = date_run(s, {" DATE V / MASK=DMYj", " DATA V:(D,M,Y,J) 24 12 94 0"}, {"--keys", "x"});
  EXPECT_EQ(list.code, 1) << list.err << list.screen;
  EXPECT_TRUE(on_screen(list.screen, "Cannot write data!")) << list.screen;
}

}  // namespace
