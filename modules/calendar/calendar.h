// CALENDAR <calendar-file>: the events of today and the next two days.
#pragma once

#include <cstdint>
#include <ctime>

namespace calendar {

// One of the three days looked for.
struct CALENDAR_DAY {
  char day_key[13];   // month name upper-cased, a blank, the day: "OCTOBER 5"
  char day_name[4];   // weekday abbreviation: "Sun" .. "Sat"
};

constexpr int kDays = 3;          // today, tomorrow, the day after
constexpr int kPieceMax = 79;     // characters read at a time
constexpr int kRowWidth = 80;     // cells of an event row
constexpr int kLineSize = kRowWidth + 2;  // an event line, blanked out to column 81

// The module's state for one run: the days looked for, filled by
// calendar_day_keys.
struct State {
  CALENDAR_DAY days[kDays];
};

extern State cal;

// Fills the three day records from the clock: today in the local time zone
// and the two calendar days after it. A day outside 1980-2107 gets an empty
// key, which no line matches. Returns 1.
std::int16_t calendar_day_keys();
// Fills one day record from a local date (month, day and weekday are used).
void calendar_day_key(const std::tm& date, CALENDAR_DAY& day);
// Shows the file's events of the three days below the command line and,
// when there was one, waits for a key. Returns 1, or -1 after "Could not
// open calendar file %s!".
std::int16_t calendar_show_events();
// Sounds the two-note signal and shows one event line (its text as read)
// on the screen row, after the weekday name. The line is blanked out from
// its newline to the end of its buffer.
void calendar_show_line(char (&line)[kLineSize], std::int16_t row, const char* name);
// One tone of the PC speaker: frequency in Hz (0 is a silent wait) for the
// duration in ms (at least 35 when sounding).
void speaker_tone(std::uint16_t frequency, std::uint16_t duration);
// Busy wait of n milliseconds on the clock.
void wait_ms(std::uint32_t n);
// Pages the help; the pager may end the module.
void calendar_help();

}  // namespace calendar
