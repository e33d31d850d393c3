// MOMENTL from its command line to the report.
#include "data/conditions.h"
#include "data/data_set_open.h"
#include "data/variables_select.h"
#include "modules/momentl/momentl.h"
#include "modules/momentl/report.h"
#include "modules/momentl/state.h"
#include "platform/ascii.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/pager.h"
#include "runtime/report_line.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace momentl {
namespace {

// The steps after binding; returns the exit code.
int run() {
  using namespace rt;
  // A call without a data name shows the help and counts as success.
  if (command_word_count < 2) {
    help();
    return 0;
  }
  rt::report_next_line = 0;
  if (command_word_count > 2) {
    rt::report_next_line = edit_line_resolve(command_words[2], 1, LineNotFound::kReported);
    if (rt::report_next_line == 0) return 1;
  }
  da::DATA_SET* d = &mo.data_set;
  if (da::data_set_open_full(command_words[1], d, {.full_names = true}) < 0) return 1;
  if (specs_load(static_cast<std::uint16_t>(current_line())) < 0) return 1;
  if (da::variables_select(d) < 0) return 1;
  // STATUS is looked for in the fourth word only, in either case, so an output line must come
  // before it. It is handled after the variables are selected but before the weight check, which
  // therefore cannot stop it.
  if (command_word_count >= 4 && pc::ascii_iequal(command_words[3], "STATUS")) {
    data_status_show();
    da::data_set_close(d);
    return 0;
  }
  // The weight variable must be found first, because weight_scale_check reads mo.weight_var.
  mo.weight_var = da::variable_find_by_activation(d, 'W');
  if (weight_scale_check() < 0) return 1;
  // Taken only now, because weight_scale_check drops the variables without a scale from the active
  // list.
  mo.variable_count = d->active_count;
  if (da::obs_conditions_init(d) < 0) return 1;
  classmax_results_read();
  // The calls run from left to right and the first failure skips the others.
  if (momentl_tables_alloc() < 0 || means_spec_read() < 0 || string_tables_alloc() < 0) return 1;
  if (momentl_scan() < 0) return 1;
  momentl_report();
  da::data_set_close(d);
  return 0;
}

}  // namespace

void help() {
  rt::pager_start();
  rt::pager_line("\nUsage: MOMENTL <MELTA_data>,<output_line>");
  rt::pager_line("\nworks as MOMENTS but allows frequencies > 65535.");
  rt::pager_page_end(rt::PageEnd::kLast);
}

int weight_scale_check() {
  da::DATA_SET* d = &mo.data_set;
  da::active_drop_unscaled(d);
  // A negative index means that no variable is activated as weight, so there is no scale to check.
  if (mo.weight_var < 0) return 1;
  if (da::scale_letter_accepted(d, mo.weight_var, " RrF") == 1) return 1;
  rt::message_error("\nWeight variable %.8s must have ratio scale!", d->names[mo.weight_var]);
  // The message appears in either case, but only mode 2 ends the run; otherwise the weight is used
  // as it is.
  return rt::host.scale_check_mode == 2 ? -1 : 1;
}

int momentl_main(int argc, char** argv) {
  // The builds of the libraries this module links: while the display is
  // off, scrolling, clearing and written cells are all skipped.
  constexpr rt::ModuleSettings kSettings{.display_off = rt::DisplayOff::kSkipAndHide, .error_exit_code = 1};
  // When module_begin returns false, the program ends with exit code 0 and run is not called.
  if (!rt::module_begin(argc, argv, rt::kRefusalSilent, kSettings)) return 0;
  return run();
}

}  // namespace momentl
