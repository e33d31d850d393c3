// MOMFREQ: the command, its help page and the order of the work.
#include <cstdio>

#include "data/conditions.h"
#include "data/data_set.h"
#include "data/data_set_open.h"
#include "data/variables_select.h"
#include "modules/momfreq/momfreq.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/pager.h"
#include "runtime/report_line.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace momfreq {

State mf{};

namespace {

constexpr const char* kHelp[] = {
    "MOMFREQ <MELTA_data>,<output_line>",
    "        LIMITS=<low1>,<up1>,<up2>,...",
    "computes means, standard deviations, and frequency distributions",
    "of active variables. Cases can be limited by IND and CASES specifications.",
    "The frequencies are computed according to a classification given by the",
    "LIMITS specification where <low1> is the lower limit of the first class 1",
    "and <up1>,<up2>,... are the upper limits of the classes 1,2,...",
    "The default setting is LIMITS=0,1,2,3,4,5 .",
};

// The builds of the libraries this module links.
constexpr rt::ModuleSettings kSettings{
    .bound_entries = pc::kBindThroughSystemDirectory,
    .display_off = rt::DisplayOff::kIgnored,
    .labels_missing_by_reference = true,
    .select_flat_only = true,
};

// Pages the help text; the pager may end the module.
void help() {
  rt::pager_start();
  rt::pager_page(kHelp, rt::PageEnd::kLast);
}

// The command after binding. Returns the exit code; every failure has been
// shown where it happened.
int run() {
  using namespace rt;
  if (command_word_count < 2) {
    help();
    return 0;
  }
  std::uint16_t output_line = 0;
  if (command_word_count > 2) {
    output_line = edit_line_resolve(command_words[2], 1, LineNotFound::kReported);
    if (output_line == 0) return 0;
  }
  da::DATA_SET* d = &mf.data;
  if (da::data_set_open_update(command_words[1], d) < 0) return 0;
  if (specs_collect(static_cast<std::uint16_t>(current_line())) < 0) return 0;
  if (limits_read() < 0) return 0;
  if (da::variables_select(d) < 0) return 0;
  mf.weight = da::variable_find_by_activation(d, 'W');
  if (momfreq_scales_check() < 0) return 0;
  if (da::obs_conditions_init(d) < 0) return 0;
  if (d->active_count == 0) {
    message_error("%s", "\nNo active (acceptable) variables!");
    return 0;
  }
  if (momfreq_tables_alloc() < 0) return 0;
  rt::report_next_line = output_line;
  momfreq_scan();
  momfreq_report();
  da::data_set_close(d);
  return 0;
}

}  // namespace

int momfreq_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalCanBeUsedAfterNewline, kSettings)) return 0;
  return run();
}

}  // namespace momfreq

int main(int argc, char** argv) { return momfreq::momfreq_main(argc, argv); }
