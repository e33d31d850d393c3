// CALENDAR end to end: the events of today and the next two days from the
// calendar file, below the command, each with a high and a low tone; the
// tones are read back from the speaker log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::field_line;
using e2e::run_melta;
using e2e::Scratch;
using e2e::screen_row;
using e2e::shadow_row;

// Runs CALENDAR on the field at a fixed local time of the zone (UTC unless
// given), with the speaker logged into SPEAKER.LOG of the scratch folder.
e2e::Run calendar(const Scratch& s, const std::vector<std::string>& field, const std::string& clock,
                  std::vector<std::string> more = {}, const char* zone = "UTC") {
  setenv("TZ", zone, 1);
  setenv("MELTA_SPEAKER", s.path("SPEAKER.LOG").c_str(), 1);
  std::vector<std::string> args = {"--clock", clock};
  args.insert(args.end(), more.begin(), more.end());
  e2e::Run r = run_melta(s, field, args);
  unsetenv("MELTA_SPEAKER");
  return r;
}

// The frequencies of the logged tones ("tone <Hz> <start> <duration>").
std::vector<int> tones(const Scratch& s) {
  std::vector<int> hz;
  std::istringstream in(s.read("SPEAKER.LOG"));
  std::string word;
  int f = 0;
  long start = 0, duration = 0;
  while (in >> word >> f >> start >> duration) {
    if (word == "tone") hz.push_back(f);
  }
  return hz;
}

std::vector<int> signals(int n) {
  std::vector<int> hz;
  for (int i = 0; i < n; ++i) hz.insert(hz.end(), {888, 444});
  return hz;
}

// A screen row of an event: weekday, blank, the line, cut to 80 columns.
std::string event_row(const std::string& day, const std::string& line) { return (day + " " + line).substr(0, 80); }

const std::string kMonday = "2026-10-05 09:30:00";

TEST(Calendar, EventsOfTodayAndTheNextTwoDays) {
  Scratch s;
  s.write("CAL.TXT",
          "october, 05 dentist at 9\n"
          "Oct 5 the short name never matches\n"
          "October 5\n"
          "October 4 yesterday\n"
          "OCTOBER 6 Sauna 17:30\n"
          "November 3 To London at 5:30\n"
          "October 8 too far ahead\n"
          "october 7 the last line has no newline");
  e2e::Run r = calendar(s, {" first line", " CALENDAR cal.txt / comment"}, kMonday, {"--keys", "x"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "    2   CALENDAR cal.txt / comment");
  EXPECT_EQ(screen_row(r.screen, 4), "Mon october, 05 dentist at 9");
  EXPECT_EQ(screen_row(r.screen, 5), "Tue OCTOBER 6 Sauna 17:30");
  EXPECT_EQ(screen_row(r.screen, 6), "Wed october 7 the last line has no newline");
  EXPECT_EQ(screen_row(r.screen, 7), "    6");  // the window below is left alone
  EXPECT_EQ(shadow_row(r.screen, 4), std::string(80, '/'));
  EXPECT_EQ(screen_row(r.screen, 25), "Press any key!");
  EXPECT_EQ(shadow_row(r.screen, 25), std::string(14, 'n'));
  EXPECT_EQ(tones(s), signals(3));
  EXPECT_EQ(r.field, e2e::field_text({" first line", " CALENDAR cal.txt / comment"}));
}

TEST(Calendar, DayKeysOverMonthAndYearEnds) {
  struct Case {
    std::string clock;
    std::vector<std::string> shown;  // screen rows 3.. in file order
  };
  const std::string file =
      "December 31 new year's eve\n"
      "January 1 new year\n"
      "january 02 second\n"
      "February 28 end of february\n"
      "February 29 leap day\n"
      "March 1 first of march\n"
      "March 2 second of march\n";
  const Case cases[] = {
      {"2026-12-31 23:59:00", {"Thu December 31 new year's eve", "Fri January 1 new year", "Sat january 02 second"}},
      {"2027-02-28 00:00:01",
       {"Sun February 28 end of february", "Mon March 1 first of march", "Tue March 2 second of march"}},
      {"2028-02-28 12:00:00",
       {"Mon February 28 end of february", "Tue February 29 leap day", "Wed March 1 first of march"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("CAL.TXT", file);
    e2e::Run r = calendar(s, {" CALENDAR CAL.TXT"}, c.clock, {"--keys", "x"});
    EXPECT_EQ(r.code, 1) << c.clock << r.err;
    for (std::size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(screen_row(r.screen, 3 + static_cast<int>(i)), c.shown[i]) << c.clock;
    EXPECT_EQ(screen_row(r.screen, 3 + static_cast<int>(c.shown.size())), "    5") << c.clock;
  }
}

// Tomorrow and the day after are the next calendar days, also when the
// zone's clocks are moved between them (Helsinki's rules, written out so
// that no zone files are needed): the day that has 23 hours is not skipped,
// the one that has 25 is not repeated.
TEST(Calendar, DaylightSavingChangesNeitherSkipNorRepeatADay) {
  struct Case {
    std::string clock;
    std::vector<std::string> shown;
  };
  const std::string file =
      "March 28 a\nMarch 29 b\nMarch 30 c\nMarch 31 d\n"
      "October 24 e\nOctober 25 f\nOctober 26 g\nOctober 27 h\n";
  const Case cases[] = {
      {"2026-03-28 23:30:00", {"Sat March 28 a", "Sun March 29 b", "Mon March 30 c"}},
      {"2026-10-24 00:30:00", {"Sat October 24 e", "Sun October 25 f", "Mon October 26 g"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("CAL.TXT", file);
    e2e::Run r = calendar(s, {" CALENDAR CAL.TXT"}, c.clock, {"--keys", "x"}, "EET-2EEST,M3.5.0/3,M10.5.0/4");
    EXPECT_EQ(r.code, 1) << c.clock << r.err;
    for (std::size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(screen_row(r.screen, 3 + static_cast<int>(i)), c.shown[i]) << c.clock;
    EXPECT_EQ(screen_row(r.screen, 6), "    5") << c.clock;
  }
}

TEST(Calendar, LongLinesAreReadInPiecesOf79) {
  Scratch s;
  // 120 characters: 79 of an event of today, then a piece of its own that
  // reads as an event of tomorrow.
  const std::string first = "October 5 " + std::string(69, 'x');
  const std::string second = "October 6 " + std::string(31, 'y');
  s.write("CAL.TXT", first + second + "\n");
  e2e::Run r = calendar(s, {" CALENDAR CAL.TXT"}, kMonday, {"--keys", "x"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), event_row("Mon", first));
  EXPECT_EQ(screen_row(r.screen, 4), event_row("Tue", second));
  EXPECT_EQ(tones(s), signals(2));
}

TEST(Calendar, NoEventMeansNoSignalAndNoWait) {
  Scratch s;
  // A day without an event is no event, also when blanks or commas follow
  // it.
  s.write("CAL.TXT", "October 9 later\nOctober 5\n\nmonth day\nOctober 5 \nOctober 6 ,, \n");
  // No keys are given: a wait for one would end the run with code 3.
  e2e::Run r = calendar(s, {" CALENDAR CAL.TXT"}, kMonday);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "    2");
  EXPECT_EQ(screen_row(r.screen, 25), "");
  EXPECT_TRUE(tones(s).empty());
}

TEST(Calendar, AFileThatCannotBeOpened) {
  Scratch s;
  e2e::Run r = calendar(s, {" CALENDAR nofile.txt"}, kMonday, {"--keys", "x"});
  EXPECT_EQ(r.code, 255) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "Could not open calendar file nofile.txt!");
  EXPECT_EQ(screen_row(r.screen, 4), "Press any key!");
}

TEST(Calendar, TheFileNameIsTakenAsTypedNotFromTheDataPath) {
  Scratch s;
  s.write("CAL.TXT", "October 5 in the current directory\n");
  s.write("DATA/CAL.TXT", "October 5 in the data path\n");
  e2e::Run r = calendar(s, {" CALENDAR CAL.TXT"}, kMonday, {"--keys", "x", "--path", "C:\\DATA\\"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(screen_row(r.screen, 3), "Mon October 5 in the current directory");
}

TEST(Calendar, EventsBeyondTheLastRowComeOnTheNextScreen) {
  struct Case {
    int command_line;
    int first_row;  // screen row of the first event
    int rows;       // rows for events on one screen
  };
  // Command on line 20: rows 22-24. On line 23, the window's last row: the
  // events take the whole window, rows 2-24.
  const Case cases[] = {{20, 22, 3}, {23, 2, 23}};
  for (const Case& c : cases) {
    Scratch s;
    std::string file;
    const int events = c.rows + 2;
    for (int i = 1; i <= events; ++i) file += "October 6 event " + std::to_string(i) + "\n";
    s.write("CAL.TXT", file);
    std::vector<std::string> field(static_cast<std::size_t>(c.command_line), "");
    field.back() = " CALENDAR CAL.TXT";
    e2e::Run r = calendar(s, field, kMonday, {"--keys", "xy"});
    EXPECT_EQ(r.code, 1) << c.command_line << r.err;
    // The last screen: the two events left, the rest of the rows blank.
    EXPECT_EQ(screen_row(r.screen, c.first_row), "Tue October 6 event " + std::to_string(events - 1));
    EXPECT_EQ(screen_row(r.screen, c.first_row + 1), "Tue October 6 event " + std::to_string(events));
    EXPECT_EQ(screen_row(r.screen, c.first_row + 2), "");
    EXPECT_EQ(screen_row(r.screen, 24), "");
    EXPECT_EQ(screen_row(r.screen, 25), "Press any key!");
    EXPECT_EQ(tones(s), signals(events));
  }
}

TEST(Calendar, WithoutAFileNameTheHelpPage) {
  Scratch s;
  e2e::Run r = calendar(s, {" CALENDAR"}, kMonday, {"--keys", "+"});
  EXPECT_EQ(r.code, 1) << r.err;
  const std::vector<std::string> help = {
      " CALENDAR <calendar-file>",
      " searches events for the current and two next days from the <calendar-file> and",
      " displays them on the screen. The calendar-file must be of the following form:",
      "",
      " <month> <day> <events>",
      "",
      " For example:",
      "",
      " October 30 The course begins at 9:00",
      " October 31 Sauna 17:30",
      " November 3 To London at 5:30",
      " etc.",
  };
  for (std::size_t i = 0; i < help.size(); ++i) EXPECT_EQ(field_line(r.field, 2 + static_cast<int>(i)), help[i]) << i;
  // ENTER at the prompt ends the module with code 0.
  e2e::Run enter = calendar(s, {" CALENDAR"}, kMonday, {"--keys", "{ENTER}"});
  EXPECT_EQ(enter.code, 0) << enter.err;
  EXPECT_EQ(screen_row(enter.screen, 3), "CALENDAR <calendar-file>");
  EXPECT_EQ(screen_row(enter.screen, 14), "etc.");
  EXPECT_EQ(screen_row(enter.screen, 15), "Load lines by '+'  |  Interrupt by ENTER!");
  EXPECT_EQ(enter.field, " CALENDAR\n");
}

}  // namespace
