// The conversion loop of the data-set mode: day, month and year of each
// selected observation read, checked, converted and written out.
#include <cstdint>

#include "data/conditions.h"
#include "data/data_set_open.h"
#include "data/data_write.h"
#include "modules/date/date.h"
#include "platform/calendar_time.h"
#include "platform/clock.h"
#include "platform/numconv.h"
#include "runtime/line_text.h"
#include "screenlib/error_wait.h"

namespace date {

int date_load_int(std::int16_t v, std::int32_t j, std::int16_t* value) {
  da::DATA_SET* d = &dt.data;
  *value = 0;
  if (d->type_strings[v][da::TYPE_STORAGE] == 'S') {
    rt::LineText text;
    if (da::data_alpha_load(d, j, v, text) < 0) return -1;
    *value = pc::dos_atoi(text);
    return 1;
  }
  double x = da::MISSING_VALUE;
  if (da::data_number_load(d, j, v, &x) < 0) return -1;
  *value = number_to_int(x);
  return 1;
}

namespace {

// Checks and converts observation j's date into dt.working_date: 1 when it is
// a date on or after 1 January 1980, else 0 (also when a value could not be
// loaded).
int observation_convert(std::int32_t j) {
  const std::int16_t* roles = dt.date_roles;
  std::int16_t month = 0, day = 0, typed_year = 0;
  if (date_load_int(roles[kRoleMonth], j, &month) < 0 || month < 1 || month > 12) return 0;
  if (date_load_int(roles[kRoleDay], j, &day) < 0) return 0;
  if (day < 1 || day > 31 || (day == 31 && month_has_30_days(month))) return 0;
  if (date_load_int(roles[kRoleYear], j, &typed_year) < 0) return 0;
  const int year = year_from_rule(typed_year);
  if (year < 0) return 0;
  if (month == 2 && (day > 29 || (day == 29 && !date_is_leap_year(year - 1900)))) return 0;
  return convert(&dt.working_date, day, month, year);
}

// Writes a day or week number: as its digits into a string variable, as a
// number into a numeric one.
void number_output(std::int16_t v, std::int32_t j, const char* pattern, int number) {
  da::DATA_SET* d = &dt.data;
  if (d->type_strings[v][da::TYPE_STORAGE] == 'S') {
    char text[8];
    pc::calendar_format(text, sizeof text, pattern, dt.working_date.fields);
    da::data_alpha_write(d, j, v, text);
  } else {
    da::data_number_write(d, j, v, number);
  }
}

}  // namespace

void date_save_outputs(std::int32_t j) {
  da::DATA_SET* d = &dt.data;
  const std::int16_t* roles = dt.date_roles;
  const std::tm& t = dt.working_date.fields;
  char text[64];
  if (roles[kRoleDate] >= 0) {
    pc::calendar_format(text, sizeof text, dt.date_format_pattern, t);
    da::data_alpha_write(d, j, roles[kRoleDate], text);
  }
  if (roles[kRoleWeekday] >= 0) da::data_alpha_write(d, j, roles[kRoleWeekday], pc::weekday_abbreviation(t.tm_wday));
  if (roles[kRoleDayOfYear] >= 0) number_output(roles[kRoleDayOfYear], j, "%j", t.tm_yday + 1);
  if (roles[kRoleWeek] >= 0) number_output(roles[kRoleWeek], j, "%W", pc::calendar_week_monday(t));
  if (roles[kRoleTime] >= 0) sl::error_wait("%s", "nothing implemented yet with times...");
}

void date_convert_observations() {
  da::DATA_SET* d = &dt.data;
  pc::calendar_local(pc::clock_time(), &dt.working_date.fields);
  sl::message_printf("%s", "\n");
  dt.failures = 0;
  // A 64-bit counter, so that a last observation of 2^31 - 1 ends the loop.
  for (std::int64_t k = d->first_observation; k <= d->last_observation; ++k) {
    const std::int32_t j = static_cast<std::int32_t>(k);
    if (da::obs_rejected(d, j)) continue;
    sl::message_printf("%ld ", static_cast<long>(j));
    if (observation_convert(j)) date_save_outputs(j);
    else ++dt.failures;
  }
  if (dt.failures != 0)
    sl::error_wait("%ld date%scould not be processed!", static_cast<long>(dt.failures),
                   dt.failures > 1 ? "s " : " ");
}

}  // namespace date
