// Data files whose header claims more observations than the file holds:
// every module that scans them stops at the records the file has.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/testsupport/data_file_writer.h"
#include "tests/e2e/harness.h"

namespace {

using FileVar = da_test::FileVariable;

// Three observations of a day, a month, a year and a weekday output.
const da_test::DataFileSpec kSpec = da_test::spec_from_rows(
    {FileVar("D", "8D- "), FileVar("M", "8M- "), FileVar("Y", "8Y- "), FileVar("WD", "Sa- ", 3)},
    {{"24", "12", "94", "old"}, {"1", "1", "95", "old"}, {"2", "1", "95", "old"}});

// The file of kSpec, its header claiming 2^31 - 1 observations.
std::string overclaiming_file() {
  std::string bytes = da_test::data_file_bytes(kSpec);
  da_test::put32(bytes, da_test::kObservationsAt, INT32_MAX);
  return bytes;
}

TEST(DataBounds, ScansEndWithTheRecordsTheFileHas) {
  struct Case {
    std::string command;
    std::string expected;  // in the results file or the edit field
  };
  const Case cases[] = {
      {" MOMENTL B,3 / VARS=D", "Basic statistics: B N=3"},
      {" MOMFREQ B,3 / VARS=D", " in B N=3"},
  };
  for (const Case& c : cases) {
    e2e::Scratch s;
    s.write("B.DSF", overclaiming_file());
    std::vector<std::string> field = {c.command};
    field.resize(40, "");
    e2e::Run r = e2e::run_melta(s, field, {"--results", "R.TXT", "--timeout", "20", "--keys", ""});
    EXPECT_EQ(r.code, 0) << c.command << r.err << r.screen;
    EXPECT_NE(s.read("R.TXT").find(c.expected), std::string::npos) << c.command << "\n" << s.read("R.TXT");
  }
  // DATE converts the three and counts nothing as failed: no key is awaited.
  e2e::Scratch s;
  s.write("B.DSF", overclaiming_file());
  e2e::Run r = e2e::run_melta(s, {" DATE B"}, {"--clock", "2001-06-15 10:20:30", "--timeout", "20", "--keys", ""});
  EXPECT_EQ(r.code, 1) << r.err << r.screen;
  EXPECT_EQ(r.screen.find("could not be processed"), std::string::npos) << r.screen;
  const std::string b = s.read("B.DSF");
  std::string weekdays;
  for (std::size_t j = 1; j <= 3; ++j) weekdays += b.substr(da_test::record_offset(kSpec, j) + 24, 3);
  EXPECT_EQ(weekdays, "SatSunMon");
  EXPECT_EQ(b.size(), overclaiming_file().size());  // nothing written past the end
}

}  // namespace
