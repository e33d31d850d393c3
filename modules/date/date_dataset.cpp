// The data-set mode of DATE: open for update, formats, roles and checks,
// the conversion, close.
#include "data/data_set_open.h"
#include "modules/date/date.h"
#include "screenlib/error_wait.h"

namespace date {

namespace {

// 1 when any role from first to last (inclusive) has a variable.
int any_role(int first, int last) {
  for (int r = first; r <= last; ++r) {
    if (dt.date_roles[r] >= 0) return 1;
  }
  return 0;
}

// Shows the message of a check that ends the mode. Returns -1.
int mode_fails(const char* message) {
  sl::error_wait("%s", message);
  return -1;
}

// The checks between opening and converting. Returns 1, or -1 after the
// failure has been shown.
int dataset_prepare() {
  if (date_read_formats() < 0) return -1;
  if (date_find_variables() < 0) return -1;
  if (!any_role(kRoleDay, kRoleSeconds)) return mode_fails("No input variables!");
  if (!any_role(kRoleDate, kRoleTime)) return mode_fails("No output variables!");
  if (any_role(kRoleHours, kRoleSeconds)) return mode_fails("nothing implemented yet with times...");
  if (dt.date_roles[kRoleDay] < 0 || dt.date_roles[kRoleMonth] < 0 || dt.date_roles[kRoleYear] < 0)
    return mode_fails("Days, months and years must all be present in data!");
  return 1;
}

}  // namespace

int date_dataset_mode(char* name) {
  da::DATA_SET* d = &dt.data;
  if (da::data_set_open_update(name, d) < 0) return -1;
  const int ready = dataset_prepare();
  if (ready > 0) date_convert_observations();
  da::data_set_close(d);
  return ready > 0 ? 1 : -1;
}

}  // namespace date
