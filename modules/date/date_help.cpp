// The help of DATE: four pages through the pager.
#include "modules/date/date.h"
#include "runtime/pager.h"

namespace date {

namespace {

// Page 1 shows the forms that date_check_parameter sorts. A word made up of digits, '.', '+' and
// '-' counts as a date, so 24.12.94, +14 and 1.6-2 go to the display, while the letters of MYDATA
// lead straight to the data-set mode. The sample output line has the layout that date_show builds
// from date_echo, " / " and the formatted date.
constexpr const char* kPage1[] = {
    "DATE ",
    "",
    "writes the current date and time on the current (DATE) line in the form",
    "DATE / Sunday August 14 1994 19:10:01 Week=32 Day=226",
    "",
    "DATE may have one parameter of the following kinds:",
    " (1) date in format DD.MM.YY (MM and YY optional)",
    " (2) relative date (day count preceded by '+' or '-')",
    " (3) combination of (1) and (2)",
    " (4) Melta data set name",
    "",
    "Examples:",
    "DATE 24.12.94",
    "DATE +14",
    "DATE 1.6-2",
    "DATE MYDATA",
};

// The lengths listed here are the minima that date_find_variables demands, so a change there has
// to be repeated in this text. The 8 for d and t is the length of the default format names
// DD.MM.YY and HH:MM:SS; with DATE=DD.MM.YYYY the d variable needs 10.
constexpr const char* kPage2[] = {
    "If the parameter refers to a Melta data set, the following options",
    "are available. The dates are read from variables with the input masks",
    "D (day), M (month) and Y (year) (h, m and s for hours, minutes and",
    "seconds of times). All inputs and all outputs must exist in the data set.",
    "",
    "Output masks:   type:   length:",
    "d  date         S       length of the date format (8 by default)",
    "t  time         S       length of the time format (8 by default)",
    "a  weekday      S       3 (Sun, Mon, ..., Sat)",
    "j  day of year  S or N  3 as a string, 2 as a number",
    "w  week of year S or N  2 as a string, 1 as a number",
    "",
    "Week numbers count Monday as the first day of a week.",
    "Dates before 1.1.1980 cannot be handled. Therefore a year such as 67",
    "is taken in the next century (2067).",
};

// These names repeat the tables kDateFormats and kTimeFormats, which are compared in exact case: a
// format added there stays unknown to the user until it is listed here.
constexpr const char* kPage3[] = {
    "The date and time formats can be changed by specifications",
    "DATE=<date format>  (default DATE=DD.MM.YY)",
    "TIME=<time format>  (default TIME=HH:MM:SS)",
    "",
    "Valid date formats:",
    "DD.MM.YY  DD/MM/YY  DDMMYY  YYMMDD  MM/DD/YY",
    "DD.MM.YYYY  DD/MM/YYYY  MM/DD/YYYY  DDMMYYYY  YYYYMMDD",
    "Valid time formats:",
    "HH:MM:SS  HH:MM  HH.MM.SS  HH.MM",
    "",
    "The observations can be selected by IND, CASES and SELECT specifications.",
};

constexpr const char* kPage4[] = {
    "A tip: the names of the weekdays can be easily transformed to other forms by",
    "the CLASSIFY command. For example,",
    "",
    "CLASSIFY MYDATA,WEEKDAYS,Wday,Weekday",
    "",
    "CLASSIFICATION WEEKDAYS",
    "Sun Sunday",
    "Mon Monday",
    "Tue Tuesday",
    "Wed Wednesday",
    "Thu Thursday",
    "Fri Friday",
    "Sat Saturday",
    "END",
    "",
    "writes the full names of the weekdays of variable Wday into variable Weekday.",
};

}  // namespace

// Reached when the first character of the parameter is '?'. date_choose_mode then returns -1, and
// date_main ends with 0 without showing a date or opening data.
void date_help() {
  rt::pager_start();
  rt::pager_page(kPage1, rt::PageEnd::kMore);
  rt::pager_page(kPage2, rt::PageEnd::kMore);
  rt::pager_page(kPage3, rt::PageEnd::kMore);
  rt::pager_page(kPage4, rt::PageEnd::kLast);
}

}  // namespace date
