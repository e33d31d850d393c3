// CALENDAR's calendar file: the input is the file, scanned for the events
// of the fixed clock's day (30 October) and the two after it, which are
// shown screen by screen.
//
// Oracle: the scan of an existing file succeeds; the rest is the
// sanitizers' (every piece and line copy stays within its buffer).
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "modules/calendar/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fz::host_bind({" CALENDAR C:\\CAL.TXT"}) ||
      !fz::scratch_write("CAL.TXT", std::string_view(reinterpret_cast<const char*>(data), size))) {
    return 0;
  }
  calendar::calendar_day_keys();
  FUZZ_CHECK(calendar::calendar_show_events() == 1);
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  std::string many;
  for (int i = 0; i < 30; ++i) many += "November 1 event number " + std::to_string(i) + "\n";
  return {
      "October 30 The course begins at 9:00\nOctober 31 Sauna 17:30\nNovember 3 To London at 5:30\netc.\n",
      "october, 031,,dentist\r\nOct 30 never\nOctober 30\n" + std::string(120, 'x') + "\n",
      "OCTOBER 30 " + std::string(100, 'y') + "\nnovember 1 last line without a new line",
      many,
  };
}
