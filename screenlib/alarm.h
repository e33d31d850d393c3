// The user's alarm, set as the system parameter "alarm" (hh:mm:ss).
#pragma once

namespace sl {

// When the alarm is set, none has been shown in this run (host.alarm_count
// 0) and its time is not after the clock text's hh:mm:ss (characters 11 to
// 18): rings the bell, shows "\n ALARM!!!     Press # " below row 1, waits
// for '#', wipes the text and counts the alarm, leaving message_shadow at
// ' '. Otherwise does nothing.
void alarm_check(const char* clock_text);

}  // namespace sl
