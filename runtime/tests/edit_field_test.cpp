/*
 * Checks the edit-field functions: resolving line references such as A+2 or END-3, reading and
 * writing lines, and small text helpers. The EditField tests run against a bound field with room
 * for 100 lines. A report waits for a key, so one is queued before a call that may report, and the
 * count left over shows whether it did. The last two tests need no host.
 */
#include "runtime/edit_field.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "runtime/module.h"

namespace {

struct EditField : rt_test::ModuleFixture {
  // A field: line 1 the command, labels A on lines 5 and 12, text up to line 20.
  void SetUp() override {
    std::vector<std::string> lines(20, " ");
    lines[0] = " CMD";
    lines[4] = "A label five";
    lines[11] = "A label twelve";
    lines[19] = " last text";
    bind(lines, 3);
    pc::kbd_reset();
  }
  // Resolves with the key wait of a report answered in advance.
  std::uint16_t resolve(const char* ref, std::uint16_t min, rt::LineNotFound not_found) {
    pc::kbd_push('x');
    std::uint16_t n = rt::edit_line_resolve(ref, min, not_found);
    // Drops the key when no report took it, so the next case starts with an empty queue.
    pc::kbd_reset();
    return n;
  }
};

struct RefCase {
  const char* ref;
  std::uint16_t min;
  std::uint16_t expected;
};

TEST_F(EditField, ResolvesReferences) {
  const RefCase cases[] = {
      {"7", 1, 7},        {"100", 1, 100},   {"101", 1, 0},      {"65537", 1, 0},
      {"END", 1, 20},     {"end+2", 1, 22},  {"End+2", 1, 22},   {"END2", 1, 20},
      {"END22", 1, 42},   {"END-3", 1, 17},  {"END+65536", 1, 0}, {"END-20", 1, 0},
      {"CUR", 1, 3},      {"CUR+1", 1, 4},   {"cur-2", 1, 1},    {"CUR-3", 1, 0},
      {"A", 1, 5},        {"A", 6, 12},      {"A+2", 1, 7},      {"A-1", 10, 11},
      {"B", 1, 0},        {"0", 1, 0},       {"", 1, 0},         {"A+99999999999", 1, 0},
  };
  for (const RefCase& c : cases) {
    EXPECT_EQ(resolve(c.ref, c.min, rt::LineNotFound::kReported), c.expected) << "reference '" << c.ref << "' min " << c.min;
  }
}

TEST_F(EditField, NotFoundMessagesFollowTheReportFlag) {
  pc::kbd_push('x');
  EXPECT_EQ(rt::edit_line_resolve("200", 1, rt::LineNotFound::kQuiet), 0);  // a plain number always reports
  EXPECT_EQ(pc::kbd_count(), 0);
  EXPECT_EQ(rt::host.message_shadow, '7');
  pc::kbd_push('x');
  EXPECT_EQ(rt::edit_line_resolve("Q", 1, rt::LineNotFound::kQuiet), 0);  // a label only with the flag
  EXPECT_EQ(pc::kbd_count(), 1);
}

TEST_F(EditField, EndOfAnEmptyFieldIsZeroWithoutAMessage) {
  bind({" "}, 1);
  rt::edit_line_write(std::string(80, ' ').c_str(), 1, 1);
  EXPECT_EQ(rt::last_nonblank_line(), 0);
  EXPECT_EQ(rt::edit_line_resolve("END", 1, rt::LineNotFound::kReported), 0);
}

TEST_F(EditField, LongReferenceMessageIsBounded) {
  std::string ref(600, '9');
  pc::kbd_push('x');
  EXPECT_EQ(rt::edit_line_resolve(ref.c_str(), 1, rt::LineNotFound::kReported), 0);
  EXPECT_LT(std::strlen(rt::message_buffer), sizeof rt::message_buffer);
}

TEST_F(EditField, ReadAndWriteLines) {
  char buf[256];
  rt::edit_line_read(buf, 5);
  EXPECT_EQ(std::strlen(buf), 81u);
  EXPECT_EQ(std::string(buf, 12), "A label five");
  rt::edit_line_write("XYZ", 5, 2);
  EXPECT_EQ(line(5), "A XYZel five");
  // Columns count from 0, the control column, so 79 and 80 are the last two and take TA.
  rt::edit_line_write("TAIL", 5, 79);  // only what fits
  EXPECT_EQ(line(5).substr(79), "TA");
  rt::edit_line_write("NONE", 5, 81);  // at or past the width: nothing
  // line() strips trailing blanks; the length is still 81 because the A in column 80 was left
  // alone.
  EXPECT_EQ(line(5).size(), 81u);
  // Lines outside the edit and shadow lines read as empty.
  rt::edit_line_read(buf, 0);
  EXPECT_EQ(buf[0], 0);
  rt::edit_line_read(buf, 65535);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(EditField, WriteOutsideTheFieldReportsTheLine) {
  pc::kbd_push('x');
  rt::edit_line_write("X", 60000, 1);
  // 60000 is above the signed 16-bit range, so this also shows that the number is printed
  // unsigned.
  EXPECT_STREQ(rt::message_buffer, "\nLine number error! (60000)");
  EXPECT_EQ(pc::kbd_count(), 0);
}

TEST_F(EditField, NulInsideALineEndsTheRead) {
  rt::edit_line_write(std::string("AB\0CD", 5).c_str(), 6, 1);
  std::uint8_t* p = rt::edit_line_at(6);
  p[2] = 0;
  char buf[256];
  // With this fill, the zeros found at 80 and 81 can only come from the read.
  std::memset(buf, 'z', sizeof buf);
  rt::edit_line_read(buf, 6);
  EXPECT_STREQ(buf, " A");
  EXPECT_EQ(buf[81], 0);
  EXPECT_EQ(buf[80], 0);
}

TEST(SplitWords, MaximumStopsTheScan) {
  char text[] = "a b";
  char* w[4];
  EXPECT_EQ(rt::split_words(text, w, 1), 1);
  EXPECT_STREQ(w[0], "a");
  EXPECT_STREQ(text + 2, "b");
  char none[] = "a b";
  EXPECT_EQ(rt::split_words(none, w, 0), 0);
  EXPECT_STREQ(none, "a b");
  char empty[] = " , ,";
  EXPECT_EQ(rt::split_words(empty, w, 4), 0);
}

TEST(TextTests, PlainNumbersAndBlanks) {
  // The empty text counts as a number, while a leading 0 does not, so "0" itself fails.
  EXPECT_EQ(rt::text_is_plain_number(""), 1);
  EXPECT_EQ(rt::text_is_plain_number("123"), 1);
  EXPECT_EQ(rt::text_is_plain_number("0"), 0);
  EXPECT_EQ(rt::text_is_plain_number("012"), 0);
  EXPECT_EQ(rt::text_is_plain_number("1a"), 0);
  EXPECT_EQ(rt::text_is_blank("   x", 3), 1);
  EXPECT_EQ(rt::text_is_blank("   x", 4), 0);
  // The NUL ends the test before 10 characters are reached.
  EXPECT_EQ(rt::text_is_blank("  ", 10), 1);
}

}  // namespace
