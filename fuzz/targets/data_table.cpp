// DATA tables, value lists, variable selection and observation conditions:
// the input is the edit field, its first line the command line (whose
// specifications give VAR, VARS or MASK, and IND, CASES and SELECT). Every
// data set a DATA line names is opened (C:\SAMPLE.DSF is there for "DATA
// name IN SAMPLE"), its variables chosen, its conditions read, each
// observation tried tested against them and the variables tried loaded as
// numbers and as texts. A control column 'F' on the command line selects
// MOMFREQ's builds of the readers. A SELECT with parentheses is rewritten
// by the project's CONDEVAL program, started as melta starts it.
//
// Oracles: texts end within their buffers; the active list names variables
// of the data set; closing a data set releases its conditions.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/conditions.h"
#include "data/data_set_open.h"
#include "data/data_table.h"
#include "data/writer/data_file_writer.h"
#include "data/variables_select.h"
#include "fuzz/data_loads.h"
#include "fuzz/harness.h"
#include "runtime/edit_field.h"
#include "runtime/specs.h"

namespace {

constexpr std::size_t kMaxDataSets = 6;

std::string sample_file() {
  using namespace da_test;
  return data_file_bytes(spec_from_rows({{"X", "8A-R"}, {"Y", "2A-O"}, {"NAME", "SA-N", 6}},
                                        {{"1", "2", "Anna"}, {"3", "?", "Bo"}, {"-5", "4", "?"}, {"7", "8", "Anna"}}));
}

// The names the DATA lines give (second word, up to a ':'), each once.
std::vector<std::string> data_names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& line : lines) {
    std::string text = line.size() > 1 ? line.substr(1) : std::string();
    char* words[2];
    if (rt::split_words(text.data(), words, 2) < 2 || std::strcmp(words[0], "DATA") != 0) continue;
    std::string name(words[1]);
    name = name.substr(0, name.find(':'));
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
    if (names.size() == kMaxDataSets) break;
  }
  return names;
}

void data_set_run(const char* name) {
  da::DATA_SET d;
  if (da::data_set_open_update(name, &d) < 0) return;
  const std::vector<std::int32_t> js = fz::observations_to_try(d, d.observation_count);
  if (da::variables_select(&d) >= 0) {
    for (std::int16_t v = -1; v <= d.variable_count; ++v) da::scale_letter_accepted(&d, v, da::SCALES_MOMENTS);
    FUZZ_CHECK(da::active_drop_unscaled(&d) == d.active_count);
  }
  if (da::obs_conditions_init(&d) >= 0) {
    for (std::int32_t j : js) da::obs_rejected(&d, j);
  }
  fz::data_set_check_loads(&d, js);
  da::data_set_close(&d);
  FUZZ_CHECK(d.conditions.slot_count == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = fz::text_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  fz::program_drive_map(FUZZ_PROGRAM_FOLDER);
  fz::HostOptions o;
  o.system_directory = "Z:\\";
  if (!lines.empty() && !lines[0].empty() && lines[0][0] == 'F') {
    o.settings.labels_missing_by_reference = true;
    o.settings.select_flat_only = true;
  }
  if (!fz::host_bind(lines, o) || !fz::scratch_write("SAMPLE.DSF", sample_file())) return 0;
  rt::specs_collect(1);
  for (const std::string& name : data_names(lines)) {
    data_set_run(name.c_str());
    da::MELTA_DATA_MATRIX t;
    if (da::data_table_read(name.c_str(), &t, 0) >= 0) da::data_table_free(&t);
  }
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  return {
      " MOMENTL T\n"
      " DATA T\n"
      " X     Y     NAME\n"
      " 1     2.5   Anna\n"
      " -     7-    Bo\n"
      " -1.5  1-2   -\n"
      "\n",

      " MOMENTL T IND=X,2,5 MASK=-W-A\n"
      " DATA T,5,7,4,3\n"
      " AAAA -- WW\n"
      " X    Y  W\n"
      "   12 a   1\n"
      " -3.5 bb  2\n"
      " 7    c  -\n",

      " MOMENTL X\n"
      " DATA X: 1 2 3 END 4\n"
      " DATA P:(A,B) 1 2 3 4\n"
      " 5, 6\n"
      " DATA Q: - 5e3\n"
      " DATA Y:(Z\n",

      " MOMENTL S IND=ORDER,1,3 CASES=NAME:Anna,Bo SELECT=A*!B+C VAR=X,NAME,#2,Q\n"
      " A=X,1,5 B=Y,2 C=ORDER,4 D=NAME:,x\n"
      " DATA S IN SAMPLE,END-3,END\n"
      " DATA U IN SAMPLE 2\n",

      "F MOMFREQ S SELECT=!A*B VARS=ALL,Y MASK=#1\n"
      " A=X B=Y,-1e306,1e306\n"
      " DATA S IN SAMPLE\n"
      " DATA T,3,4\n",

      " MOMENTL S SELECT=(A+B)*C A=X B=Y C=NAME:Bo\n"
      " DATA S IN SAMPLE\n",

      " MOMENTL S SELECT=!(A*(B+!C))+(C) A=X,2 B=Y,,4 C=ORDER,3\n"
      " DATA S IN SAMPLE\n",
  };
}
