// The examples of examples/<module>/ run through melta as scripts/example.sh
// runs them (a copy of the folder with the examples' data files beside it,
// every file dated 13 January 1986, the options of its OPTIONS file), each
// checked for its main result, so that no example rots.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::field_line;
using e2e::screen_row;
using e2e::Scratch;

// Lines come without their "\n"; a carriage return before it would stay. A file that cannot be
// opened gives an empty list, not an error.
std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// 13 January 1986, 10:00 local time.
std::time_t example_time() {
  // The zeroed tm leaves minutes and seconds at 0. Years count from 1900 and months from 0, so 86
  // and 0 mean January 1986.
  std::tm t{};
  t.tm_year = 86;
  t.tm_mon = 0;
  t.tm_mday = 13;
  t.tm_hour = 10;
  // With -1, mktime works out daylight saving for the local zone itself, so the hour stays 10
  // wherever the tests run.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The scratch copy of one example folder; returns the field's lines and the
// options of the run.
void example_copy(const Scratch& s, const std::string& folder, std::vector<std::string>& field,
                  std::vector<std::string>& options) {
  const fs::path from = fs::path(MELTA_EXAMPLES_DIR) / folder;
  fs::copy(from, s.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The options reach the run as arguments, read below from the source folder, so the copy does
  // not need the file, and the index example's expected listing has no such entry.
  fs::remove(fs::path(s.dir) / "OPTIONS");
  // Without an overwrite option copy_file throws when the target exists, so an example folder
  // cannot bring its own file of either name.
  for (const char* made : {"SALES.DSF", "RNG.M"}) fs::copy_file(fs::path(MELTA_EXAMPLE_DATA_DIR) / made, fs::path(s.dir) / made);
  const struct timeval tv[2] = {{example_time(), 0}, {example_time(), 0}};
  // This must follow the copying and the removal, as the index example prints these times.
  for (const auto& e : fs::recursive_directory_iterator(s.dir)) utimes(e.path().c_str(), tv);
  field = file_lines(from / "FIELD.TXT");
  // Each line of OPTIONS becomes one argument, blanks included; a folder without the file runs
  // with none.
  options = fs::exists(from / "OPTIONS") ? file_lines(from / "OPTIONS") : std::vector<std::string>{};
}

bool screen_shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// Lines from..to of a saved field.
std::vector<std::string> lines_of(const std::string& field, int from, int to) {
  // Both ends count, and lines past the field's end come back empty, so the result has to - from +
  // 1 entries and can prove that nothing follows.
  std::vector<std::string> out;
  for (int j = from; j <= to; ++j) out.push_back(field_line(field, j));
  return out;
}

struct Example {
  int code;  // the module's exit code
  std::function<void(const Scratch&, const e2e::Run&)> check;
};

// The key is the folder's name under MELTA_EXAMPLES_DIR. The map is built on the first call and
// then shared by both tests that use it.
const std::map<std::string, Example>& examples() {
  using V = std::vector<std::string>;
  static const std::map<std::string, Example> all = {
      {"momentl", {0, [](const Scratch&, const e2e::Run& r) {
         EXPECT_EQ(field_line(r.field, 28), " Basic statistics: CLASS N=19");
         EXPECT_EQ(field_line(r.field, 54), " mean=62.336842 stddev=5.1270752 skewness=-0.2323359 kurtosis=-0.541578");
       }}},
      {"momfreq", {0, [](const Scratch&, const e2e::Run& r) {
         EXPECT_EQ(field_line(r.field, 10), "  in SALES N=24");
         // The seven counts add up to the N above: 1+4+8+4+2+4+1 = 24.
         EXPECT_EQ(field_line(r.field, 13), "  SALES     12.456522   7.3833243       1       4    8    4    2    4    1");
       }}},
      {"serieschk", {0, [](const Scratch&, const e2e::Run& r) {
         EXPECT_EQ(field_line(r.field, 9), " Testing randomness of POOR in data RNG.M");
         // With two degrees of freedom P is exp(-Chi2/2): exp(-5.6117) is about 0.00365.
         EXPECT_NE(r.field.find(" Chi2=11.2234 df=2 P[poker]=0.00365\n"), std::string::npos) << r.field;
       }}},
      {"date", {1, [](const Scratch&, const e2e::Run& r) {
         // After the weekday come the day of the year and the week, counted from the year's first
         // Monday, 6 January: 24 February is day 31+24 = 55, in week (55-6)/7+1 = 8.
         EXPECT_EQ(lines_of(r.field, 11, 14), (V{" 13 1  1986 Mon 013 02 13.01.86", " 24 2  1986 Mon 055 08 24.02.86",
                                                " 1  6  1986 Sun 152 21 01.06.86", " 31 12 1986 Wed 365 52 31.12.86"}));
       }}},
      {"retext", {0, [](const Scratch& s, const e2e::Run&) {
         EXPECT_EQ(s.read("LETTER2.TXT"),
                   "Dear Madam,\n\nthe Melta report of 24.12.1986 is ready:\ntotal sales 1520.50 DM\nmean  12.50 DM\n\n"
                   "Yours faithfully\n");
       }}},
      {"index", {1, [](const Scratch&, const e2e::Run& r) {
         // The field is written anew for the run, so its date is today's.
         EXPECT_EQ(field_line(r.field, 4).rfind(" SHOW FIELD.TXT      /                                  67 ", 0), 0u);
         EXPECT_EQ(lines_of(r.field, 2, 3), (V{" CHPATH C:\\OLD", ""}));
         EXPECT_EQ(lines_of(r.field, 5, 7), (V{" SHOW NOTES.TXT      /                                  40 13.01.86 10:00",
                                              " /ARRAYVIEW RNG.M    / Two random number generators,  5072 13.01.86 10:00",
                                              " FILE SHOW SALES.DSF / Monthly sales of six shops (10 1176 13.01.86 10:00"}));
       }}},
      {"search", {1, [](const Scratch&, const e2e::Run& r) {
         // The search ignores case, as "Budget" is found too, and it meets its own command line in
         // FIELD.TXT. The empty last line shows that no fifth hit follows.
         EXPECT_EQ(lines_of(r.field, 8, 12), (V{"*SHOW FIELD.TXT,7 /  SEARCH budget", "*SHOW LETTER.TXT,2 / the Budget report is ready.",
                                               "*SHOW NOTES.TXT,3 / The budget for 1986 was agreed.",
                                               "*SHOW TODO.TXT,2 / - send the budget to Cole", ""}));
       }}},
      {"chpath", {1, [](const Scratch&, const e2e::Run& r) {
         EXPECT_EQ(e2e::state_value(r.state, "data_path"), "C:\\WORK\\1986\\");
         EXPECT_EQ(e2e::state_value(r.state, "cwd_C"), "\\WORK\\1986");
       }}},
      {"chartab", {1, [](const Scratch&, const e2e::Run& r) {
         // Each column holds 16 codes, so this first row steps by 16 from 128, and the row 15
         // further down ends in 240+15 = 255.
         EXPECT_EQ(screen_row(r.screen, 5), "        128  Ç  144  É  160  á  176  ░  192  └  208  ╨  224  α  240  ≡");
         // Code 255 is the no-break space.
         EXPECT_EQ(screen_row(r.screen, 20), "        143  Å  159  ƒ  175  »  191  ┐  207  ╧  223  ▀  239  ∩  255  \u00A0");
       }}},
      {"calendar", {1, [](const Scratch& s, const e2e::Run& r) {
         EXPECT_EQ(screen_row(r.screen, 3), "Sun June 1      Summer prices start");
         EXPECT_EQ(screen_row(r.screen, 4), "Mon June 2      Inventory of the Harbour shop");
         EXPECT_EQ(screen_row(r.screen, 5), "Tue June 3      Dentist, 9:30");
         EXPECT_FALSE(screen_shows(r.screen, "June 4"));
         // The log exists because the test points MELTA_SPEAKER at it; only its beginning is
         // compared.
         EXPECT_EQ(s.read("TONES.LOG").rfind("tone 888 ", 0), 0u) << s.read("TONES.LOG");
       }}},
      {"truncdup", {0, [](const Scratch& s, const e2e::Run&) {
         // substr stops at the end of a shorter LOG.TXT, in which case the whole file would be
         // expected.
         EXPECT_EQ(s.read("HEAD.TXT"), s.read("LOG.TXT").substr(0, 100));
       }}},
  };
  return all;
}

TEST(Examples, EachRunsThroughMeltaToItsResult) {
  for (const auto& [folder, ex] : examples()) {
    SCOPED_TRACE(folder);
    // A new folder for each example keeps one run's files out of the next.
    Scratch s;
    std::vector<std::string> field, options;
    example_copy(s, folder, field, options);
    setenv("MELTA_SPEAKER", s.path("TONES.LOG").c_str(), 1);
    const e2e::Run r = e2e::run_melta(s, field, options);
    // The path lies in a scratch folder that goes at the end of this pass, so the variable must
    // not outlive the run.
    unsetenv("MELTA_SPEAKER");
    EXPECT_EQ(r.code, ex.code) << r.err << r.screen;
    ex.check(s, r);
  }
}

// Guards the other direction: a folder added without an entry in examples() fails here, while an
// entry without a folder makes example_copy throw.
TEST(Examples, EveryExampleFolderIsChecked) {
  for (const auto& e : fs::directory_iterator(MELTA_EXAMPLES_DIR)) {
    const std::string name = e.path().filename().string();
    if (!e.is_directory() || name == "data") continue;
    EXPECT_TRUE(examples().count(name)) << name << " has no check in examples_test.cpp";
  }
}

TEST(Examples, DialSendsTheNumberToTheSerialPort) {
  Scratch s;
  setenv("MELTA_UART", s.path("UART.OUT").c_str(), 1);
  const e2e::Run r = e2e::run_program(s, "dial", {"555-1234"});
  unsetenv("MELTA_UART");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The hyphen is dropped from the number. In the Hayes command set ATD dials, the semicolon
  // returns the modem to command mode and H hangs up.
  EXPECT_EQ(s.read("UART.OUT"), "ATDR 5551234,;H\r");
}

}  // namespace
