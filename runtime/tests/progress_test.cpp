// A number run leaves the screen and the cursor exactly as showing each
// number with message_show would, whatever the window, the scroll top, the
// display-off variant and the numbers; a message or a prompt in the middle
// of a run finds them so too. Screen counters count in place.
#include "runtime/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace {

// The screen's cells and the cursor.
struct Picture {
  std::string cells;
  std::int16_t row = 0, column = 0;
  bool operator==(const Picture&) const = default;
};

struct Case {
  const char* name;
  std::map<std::string, int> values;
  rt::DisplayOff display = rt::DisplayOff::kSkip;
  std::int16_t row = 3, column = 26;
};

struct NumberRun : rt_test::ModuleFixture {
  // Binds the module for the case on a screen whose rows are told apart by
  // their letters and colours, the cursor where the numbers begin.
  void start(const Case& c, std::initializer_list<std::uint16_t> typed = {}) {
    rt::ModuleSettings s;
    s.display_off = c.display;
    bind({" CMD"}, 1, 81, 100, s, c.values);
    std::uint8_t* cells = pc::screen_cells();
    for (int k = 0; k < pc::kScreenRows * pc::kScreenCols; ++k) {
      cells[2 * k] = static_cast<std::uint8_t>('A' + (k / pc::kScreenCols + k) % 26);
      cells[2 * k + 1] = static_cast<std::uint8_t>(k / pc::kScreenCols + 1);
    }
    for (std::uint16_t key : typed) pc::kbd_push(key);
    rt::key_poll_start();
    rt::cursor_set(c.row, c.column);
  }
  Picture picture() {
    Picture p;
    p.cells.assign(reinterpret_cast<const char*>(pc::screen_cells()), pc::kScreenBytes);
    rt::cursor_get(p.row, p.column);
    return p;
  }
  // The same numbers (and steps between them) shown one message at a time
  // and as a run; the two pictures.
  std::pair<Picture, Picture> both(const Case& c, const std::vector<std::int32_t>& numbers,
                                   const std::function<void(std::size_t)>& between = {},
                                   std::initializer_list<std::uint16_t> typed = {}) {
    start(c, typed);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      char text[16];
      std::snprintf(text, sizeof text, "%ld ", static_cast<long>(numbers[k]));
      rt::message_show(text);
      if (between) between(k);
    }
    const Picture shown = picture();
    start(c, typed);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      rt::number_run_show(numbers[k]);
      if (between) between(k);
    }
    rt::number_run_settle();
    return {shown, picture()};
  }
};

std::vector<std::int32_t> count_from(std::int32_t first, std::int32_t count, std::int32_t step = 1) {
  std::vector<std::int32_t> v;
  for (std::int32_t k = 0; k < count; ++k) v.push_back(first + k * step);
  return v;
}

std::vector<std::int32_t> joined(const std::vector<std::vector<std::int32_t>>& parts) {
  std::vector<std::int32_t> v;
  for (const auto& part : parts) v.insert(v.end(), part.begin(), part.end());
  return v;
}

const Case kCases[] = {
    {"full window after the scan message", {}},
    {"from the first column", {}, rt::DisplayOff::kSkip, 3, 1},
    {"near the bottom", {}, rt::DisplayOff::kSkip, 25, 75},
    {"at the end of a row", {}, rt::DisplayOff::kSkip, 10, 80},
    {"past the end of a row", {{"window_columns", 20}}, rt::DisplayOff::kSkip, 4, 40},
    {"small window", {{"window_rows", 3}, {"window_columns", 20}}, rt::DisplayOff::kSkip, 4, 10},
    {"scroll top on the bottom row", {{"scroll_top_row", 25}}},
    {"scroll top below the bottom", {{"scroll_top_row", 30}}},
    {"no scroll top", {{"scroll_top_row", 0}}},
    {"start above the scroll top", {{"scroll_top_row", 12}}, rt::DisplayOff::kSkip, 3, 30},
    {"display off", {{"display_off", 1}}},
    {"display off and hidden", {{"display_off", 1}}, rt::DisplayOff::kSkipAndHide},
    {"display off not read", {{"display_off", 1}}, rt::DisplayOff::kIgnored},
    {"retrace adapter", {{"display_adapter", 4}}},
};

TEST_F(NumberRun, LeavesTheScreenThatShowingEachNumberLeaves) {
  const std::vector<std::vector<std::int32_t>> sequences = {
      count_from(1, 1),
      count_from(1, 27),                       // ends inside the first row
      count_from(1, 1500),                     // scrolls, but keeps every number
      count_from(1, 30000),                    // more numbers than a run keeps
      count_from(95, 3000, 3),                 // gaps and new digits
      count_from(-40, 600, 7),                 // negative numbers
      count_from(2147483647 - 5000, 5001),     // the widest numbers
      joined({count_from(1, 20000), count_from(20001, 500, 2), count_from(30000, 900), count_from(-5, 3)}),
  };
  for (const Case& c : kCases) {
    for (const std::vector<std::int32_t>& numbers : sequences) {
      // The retrace adapter waits for every cell it writes: fewer numbers.
      if (c.values.count("display_adapter") && numbers.size() > 3000) continue;
      const auto [shown, run] = both(c, numbers);
      EXPECT_TRUE(shown == run) << c.name << ", " << numbers.size() << " numbers from " << numbers[0];
      EXPECT_EQ(run.row, shown.row) << c.name;
      EXPECT_EQ(run.column, shown.column) << c.name;
    }
  }
}

TEST_F(NumberRun, MessagesAndPromptsInARunFindTheScreenAsTheNumbersLeftIt) {
  const std::vector<std::int32_t> numbers = count_from(1, 9000);
  for (const Case& c : {kCases[0], kCases[5], kCases[10]}) {
    // A message now and then, as a data set's reader shows one.
    const auto [shown, run] = both(c, numbers, [](std::size_t k) {
      if (k % 2500 == 1234) rt::message_show("\nIncorrect mask for data on edit line 7!");
    });
    EXPECT_TRUE(shown == run) << c.name;
    // A space typed: the question comes after the first number, the answer
    // lets the numbers go on.
    const auto [asked, run_asked] = both(c, numbers, {}, {pc::key_word(' ', pc::scan::kSpace), 'y'});
    EXPECT_TRUE(asked == run_asked) << c.name;
  }
  // The question stands where the numbers ended.
  start(kCases[0], {pc::key_word(' ', pc::scan::kSpace), 'y'});
  rt::number_run_show(41);
  EXPECT_EQ(screen_row(3).substr(25, 3), "41 ");
  EXPECT_EQ(screen_row(4).substr(0, 27), "Continue operation (Y/N)? Y");
}

TEST_F(NumberRun, ShowsTheLatestNumberWhereTheRunBegan) {
  start(kCases[0]);
  for (std::int32_t j = 1; j <= 12345; ++j) rt::number_run_show(j);
  EXPECT_EQ(screen_row(3).substr(25, 5), "12345");
  EXPECT_EQ(screen_row(4)[0], 'A' + (3 + 3 * 80) % 26);  // nothing scrolled yet
  rt::number_run_settle();
  const std::string last = screen_row(25);
  EXPECT_EQ(last.substr(last.size() - 11), "12344 12345") << last;
}

TEST_F(NumberRun, TheKeyPollSeesTypedAheadKeysAtOnceAndLaterOnesSoon) {
  bind({" CMD"});
  pc::kbd_push('a');
  pc::kbd_push('b');
  rt::key_poll_start();
  for (int key : {'a', 'b'}) {
    ASSERT_TRUE(rt::key_waiting());
    EXPECT_EQ(pc::getch(), key);
  }
  EXPECT_FALSE(rt::key_waiting());
  pc::kbd_push('c');
  std::uint32_t calls = 1;
  while (!rt::key_waiting()) ++calls;
  EXPECT_LE(calls, rt::kKeyPollEvery);
  EXPECT_EQ(pc::getch(), 'c');
}

// Polls made in one go are those that would not have asked the keyboard:
// the poll after them asks at the call it would have asked at.
TEST_F(NumberRun, SkippedPollsLeaveTheQuestionsWhereTheyWere) {
  bind({" CMD"});
  rt::key_poll_start();
  EXPECT_EQ(rt::key_polls_skip(5), 0u);  // the first poll asks
  EXPECT_FALSE(rt::key_waiting());
  pc::kbd_push('c');
  EXPECT_EQ(rt::key_polls_skip(10), 10u);
  for (std::uint32_t k = 11; k < rt::kKeyPollEvery; ++k) EXPECT_FALSE(rt::key_waiting()) << k;
  EXPECT_EQ(rt::key_polls_skip(1000), 0u);
  EXPECT_TRUE(rt::key_waiting());  // the 64th poll after the empty one
  EXPECT_EQ(pc::getch(), 'c');
  EXPECT_FALSE(rt::key_waiting());  // after a key the next poll asks again
  EXPECT_EQ(rt::key_polls_skip(1000), rt::kKeyPollEvery - 1);
}

TEST_F(NumberRun, ScreenCountersRewriteWhatChanges) {
  bind({" CMD"});
  pc::video_reset();
  rt::ScreenCounter c;
  rt::counter_place(c, 5, 10, 8, '7', "...");
  const struct {
    std::int64_t value;
    std::string row;
  } steps[] = {
      {98, "98..."}, {99, "99..."}, {100, "100..."}, {101, "101..."}, {7, "7..."}, {-12, "-12..."},
      {123456, "123456.."},  // held to its width
  };
  for (const auto& s : steps) {
    rt::counter_show(c, s.value);
    EXPECT_EQ(screen_row(5), std::string(9, ' ') + s.row) << s.value;
  }
  EXPECT_EQ(pc::screen_cells()[((5 - 1) * 80 + 9) * 2 + 1], 0x0C);  // colour '7'
}

}  // namespace
