// The variables of the data-set mode: selection, conditions, the variable of
// each role mask and the checks of the output variables.
#include "data/conditions.h"
#include "data/variables_select.h"
#include "modules/date/date.h"
#include "screenlib/error_wait.h"

namespace date {

int date_check_variable_type(std::int16_t v, char mask, char required, int least_numeric, int least_string,
                             const char* role_name) {
  if (v < 0) return 1;
  const da::DATA_SET* d = &dt.data;
  const bool is_string = d->type_strings[v][da::TYPE_STORAGE] == 'S';
  if (required == 'S' && !is_string) {
    sl::error_wait("The '%c' variable (%s) requires type S!", mask, role_name);
    return -1;
  }
  // A DATA table without a mask line has no field lengths: it passes here
  // and each of its writes is refused.
  if (!d->field_lengths) return 1;
  const int least = is_string ? least_string : least_numeric;
  if (d->field_lengths[v] < least) {
    sl::error_wait("The '%c' variable (%s) must be at least %d bytes!", mask, role_name, least);
    return -1;
  }
  return 1;
}

int date_find_variables() {
  da::DATA_SET* d = &dt.data;
  if (da::variables_select(d) < 0) return -1;
  if (da::obs_conditions_init(d) < 0) return -1;
  for (int r = 0; r < kRoleCount; ++r) dt.date_roles[r] = da::variable_find_by_activation(d, kRoleMasks[r]);
  const std::int16_t* roles = dt.date_roles;
  int result = 1;
  // Every check runs, so that each unfit output is named.
  if (date_check_variable_type(roles[kRoleDate], 'd', 'S', 0, dt.date_text_length, "date") < 0) result = -1;
  if (date_check_variable_type(roles[kRoleWeekday], 'a', 'S', 0, 3, "weekday") < 0) result = -1;
  if (date_check_variable_type(roles[kRoleDayOfYear], 'j', 'N', 2, 3, "day of year") < 0) result = -1;
  if (date_check_variable_type(roles[kRoleWeek], 'w', 'N', 1, 2, "week of year") < 0) result = -1;
  if (date_check_variable_type(roles[kRoleTime], 't', 'S', 0, dt.time_text_length, "time") < 0) result = -1;
  return result;
}

}  // namespace date
