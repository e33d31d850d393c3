// SERIESCHK <data>,<variable>,<output line>: empirical tests that a variable
// of a data set is a random sample from the uniform distribution on (0,1).
#include <cstdint>

#include "data/conditions.h"
#include "data/data_set.h"
#include "data/data_set_open.h"
#include "modules/serieschk/help.h"
#include "modules/serieschk/report.h"
#include "modules/serieschk/scan.h"
#include "modules/serieschk/settings.h"
#include "modules/serieschk/state.h"
#include "modules/serieschk/tables.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/report_line.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace serieschk {
namespace {

// The start-up, the scan and the report after binding; returns the main
// function's result.
int run() {
  using rt::command_words;
  if (rt::command_word_count < 3) {
    help();
    return 0;
  }
  const std::uint16_t line = static_cast<std::uint16_t>(rt::current_line());
  if (rt::specs_load(line) < 0) return 0;
  if (series_settings_read(rt::host.results_level) < 0) return 0;
  rt::report_next_line = 0;
  if (rt::command_word_count >= 4) {
    rt::report_next_line = rt::edit_line_resolve(command_words[3], 1, rt::LineNotFound::kReported);
    if (rt::report_next_line == 0) return 0;
  }
  if (da::data_set_open_read(command_words[1], &sc.data) < 0) return 0;
  sc.variable = da::variable_find(&sc.data, command_words[2]);
  if (sc.variable < 0) return 0;
  // PRIND is read from a second collection, which shows its failure as the
  // first did.
  if (rt::specs_load(line) < 0) return 0;
  if (da::obs_conditions_init(&sc.data) < 0) return 0;
  const int tables = serieschk_tables_alloc();
  if (tables == -1) rt::message_show("\nNot enough memory!");
  if (tables < 0) return 0;
  serieschk_scan();
  serieschk_report();
  da::data_set_close(&sc.data);
  return 0;
}

}  // namespace

int serieschk_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalSilent)) return 0;
  return run();
}

}  // namespace serieschk

int main(int argc, char** argv) { return serieschk::serieschk_main(argc, argv); }
