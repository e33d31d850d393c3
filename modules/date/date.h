// DATE [parameter]: today's date and time, a date computed from a day, a
// day and month or a full date and a day offset, written over the command
// line; or, when the parameter names a data set, dates built from its day,
// month and year variables written into its output variables.
#pragma once

#include <cstdint>
#include <ctime>

#include "data/data_set.h"

namespace date {

// A date with its time value.
struct WorkingDate {
  std::tm fields;
  std::time_t value;
};

// The role masks of the data-set mode, in the order they are looked for.
enum Role : int {
  kRoleDay, kRoleMonth, kRoleYear, kRoleHours, kRoleMinutes, kRoleSeconds,
  kRoleDate, kRoleWeekday, kRoleDayOfYear, kRoleWeek, kRoleTime, kRoleCount
};
constexpr char kRoleMasks[kRoleCount + 1] = "DMYhmsdajwt";

// DATE's run state: the date being shown or converted, the echo of the
// command, and the data-set mode's data set, the variable of each role (-1
// for none), the chosen formats and the failure count.
struct State {
  WorkingDate working_date{};
  char date_echo[300] = "DATE";  // "DATE" or "DATE <parameter as typed>"
  da::DATA_SET data;
  std::int16_t date_roles[kRoleCount] = {};
  char date_format_pattern[16] = {};
  std::int16_t date_text_length = 0;
  char time_format_pattern[16] = {};
  std::int16_t time_text_length = 0;
  std::int32_t failures = 0;
};

extern State dt;

// ---- entry and display (date_main.cpp, date_show.cpp, date_help.cpp) ----

// The module's entry. Returns the result of the mode that ran.
int date_main(int argc, char** argv);
// -1 after the help was shown, 1 for the date display, 2 for the data-set
// mode.
int date_choose_mode();
// 1 when there is no parameter or it looks like a date (dt.date_echo set), -1
// when it is to be taken as a data-set name; shows nothing.
int date_check_parameter();
// Writes the help pages; the pager may end the module.
void date_help();
// The date display: 1 when the date line was written, -1 after "Invalid
// date!" was shown, else the result of the data-set mode it fell back to.
int date_show();
// Computes the date of the parameter into dt.working_date: 1 when computed, 0
// for an invalid date (also for an offset, day, month or year that does not
// fit in 16 bits), -1 when the parameter is not a date after all (the
// parameter word is then cut at its first '+' or '-'). Shows nothing.
int date_parse_parameter();

// ---- date arithmetic (date_calendar.cpp, date_parameter.cpp) ----

// 1 when the year counted from 1900 is a leap year, else 0.
int date_is_leap_year(int year_from_1900);
// The calendar year of a typed or stored year: 0-79 are 2000-2079, 80-99
// are 1980-1999, 1980 and above stay; -1 for 100-1979 and for a negative
// year.
int year_from_rule(int typed);
// 1 when month (1-12) has 30 days, else 0.
int month_has_30_days(int month);
// The computation behind date_parse_parameter, from the parameter word (cut
// in place at its first '+' or '-' unless it begins with one) and the
// broken-down time now: result as for date_parse_parameter, the date in
// *out (the time of day of now).
int parameter_evaluate(char* word, const std::tm& now, WorkingDate* out);
// Puts the calendar date into *date, keeping its time of day, and converts
// it: 1 when the date converts and lies on or after 1 January 1980, else 0.
int convert(WorkingDate* date, int day, int month, int year);

// ---- data-set mode (date_dataset.cpp, date_variables.cpp, date_convert.cpp) ----

// Opens, checks, converts and closes. Returns 1 after a conversion ran, -1
// after the failure that ended it has been shown.
int date_dataset_mode(char* name);
// Reads DATE and TIME into the patterns and lengths of dt. Returns 1, or -1
// after "Date format %s is unknown!" or "Time format %s is unknown!" has
// been shown.
int date_read_formats();
// 1-10 for a date format name of the table, -1 for any other.
int date_format_code(const char* name);
// 1-4 for a time format name of the table, -1 for any other.
int time_format_code(const char* name);
// Applies VARS or MASK and the observation conditions, fills the roles and
// checks the outputs. Returns 1, or -1 when anything failed (shown).
int date_find_variables();
// 1 when the variable is absent (-1) or fits the role, -1 after its message.
int date_check_variable_type(std::int16_t v, char mask, char required, int least_numeric, int least_string,
                             const char* role_name);
// The conversion loop over the observations; the failure count is shown at
// the end.
void date_convert_observations();
// The value of variable v in observation j as a 16-bit integer into *value
// (0 for a missing value or a text without digits). Returns 1, or -1 when the
// value could not be loaded (the load has shown why; *value is then 0).
int date_load_int(std::int16_t v, std::int32_t j, std::int16_t* value);
// Writes the outputs of observation j from dt.working_date.
void date_save_outputs(std::int32_t j);
// A stored number as a 16-bit integer: truncated toward zero, missing
// values and NaN as 0, magnitudes beyond the range held at its ends.
std::int16_t number_to_int(double x);

}  // namespace date
