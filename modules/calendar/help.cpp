// The help of CALENDAR: one page through the pager below the command line.
#include "modules/calendar/calendar.h"
#include "runtime/pager.h"

namespace calendar {
namespace {

constexpr const char* kHelp[] = {
    "CALENDAR <calendar-file> ",
    "searches events for the current and two next days from the <calendar-file> and",
    "displays them on the screen. The calendar-file must be of the following form:",
    " ",
    "<month> <day> <events>",
    " ",
    "For example:  ",
    " ",
    "October 30 The course begins at 9:00",
    "October 31 Sauna 17:30",
    "November 3 To London at 5:30",
    "etc.",
};

}  // namespace

void calendar_help() {
  rt::pager_start();
  rt::pager_page(kHelp, rt::PageEnd::kLast);
}

}  // namespace calendar
