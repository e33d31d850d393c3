/*
 * Reads and writes numbered lines of the host's edit text and turns typed references into line
 * numbers. Lines count from 1 and lie one after another, each line_width bytes without a
 * terminator, with the shadow lines directly behind the edit lines. Reads, writes and searches all
 * reach a line through edit_line_at, which checks the number, so a null result means there is no
 * such line. Everything depends on the view in host, which has to be bound first.
 */
#include "runtime/edit_field.h"

#include <cstdio>
#include <cstring>

#include "platform/ascii.h"
#include "platform/host_objects.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace rt {
namespace {

std::uint32_t width() { return host.line_width > 0 ? static_cast<std::uint32_t>(host.line_width) : 0; }

std::int32_t total_lines() {
  std::int32_t n = host.edit_line_count > 0 ? host.edit_line_count : 0;
  return n + (host.shadow_line_capacity > 0 ? host.shadow_line_capacity : 0);
}

// Leading decimal number of text (blanks, a sign, digits), saturated.
std::int64_t leading_number(const char* text) { return pc::dos_atol(text); }

// Only text is folded to capitals, so word has to be given in capitals.
bool is_upper_prefix(const char* text, const char* word) {
  for (int i = 0; i < 3; ++i)
    if (pc::ascii_upper(text[i]) != word[i]) return false;
  return true;
}

}  // namespace

std::uint8_t* edit_line_at(std::uint16_t j) {
  if (j < 1 || j > total_lines()) return nullptr;
  return host_bytes(host.edit_text, (static_cast<std::uint32_t>(j) - 1) * width(), width());
}

std::uint16_t shadow_line_of(std::uint16_t j) {
  if (j < 1 || host.edit_line_count < 1 || j > host.edit_line_count) return 0;
  const std::uint8_t* p = host_bytes(host.shadow_index, static_cast<std::uint32_t>(j) * 2, 2);
  if (!p) return 0;
  std::uint16_t entry;
  std::memcpy(&entry, p, 2);
  return pc::shadow_line_named(entry, host.edit_line_count, host.shadow_line_capacity);
}

void edit_line_read(LineText& buffer, std::uint16_t j) {
  const std::uint32_t w = width();
  // Clearing w + 1 bytes supplies both the fill and the final NUL; it relies on the limit
  // host_bind puts on line_width.
  std::memset(buffer, 0, w + 1);
  const std::uint8_t* line = edit_line_at(j);
  if (!line) return;
  for (std::uint32_t i = 0; i < w && line[i] != 0; ++i) buffer[i] = static_cast<char>(line[i]);
}

void edit_line_write(const char* text, std::uint16_t j, std::uint16_t col) {
  std::uint8_t* line = edit_line_at(j);
  if (!line) {
    std::snprintf(message_buffer, sizeof message_buffer, "\nLine number error! (%u)", static_cast<unsigned>(j));
    message_show(message_buffer);
    press_any_key();
    return;
  }
  const std::uint32_t w = width();
  // Has to come before the subtraction below, which is unsigned and would wrap. With a width of 80
  // and col 75, at most 5 characters are written, and no NUL.
  if (col >= w) return;
  std::size_t n = std::strlen(text);
  if (n > w - col) n = w - col;
  std::memcpy(line + col, text, n);
}

void line_not_found_report(const char* reference) {
  host.message_shadow = '7';
  std::snprintf(message_buffer, sizeof message_buffer, "\nLine '%s' not found!", reference);
  message_show(message_buffer);
  press_any_key();
}

std::int16_t last_nonblank_line() {
  const std::uint32_t w = width();
  // Searches backwards through the edit lines alone; shadow lines do not count.
  for (std::int32_t j = host.edit_line_count; j >= 1; --j) {
    const std::uint8_t* line = edit_line_at(static_cast<std::uint16_t>(j));
    if (!line) continue;
    // Column 0 is the control column and is passed over. Anything but a blank counts as text here,
    // a NUL included.
    for (std::uint32_t i = 1; i < w; ++i) {
      if (line[i] != ' ') return static_cast<std::int16_t>(j);
    }
  }
  return 0;
}

// Tries a plain number first, then END and CUR, then a one-character label looked up in the
// control column. An offset is added to the last three and the sum checked against min and the
// line count.
std::uint16_t edit_line_resolve(const char* text, std::uint16_t min, LineNotFound not_found) {
  const bool report = not_found == LineNotFound::kReported;
  const std::int64_t count = host.edit_line_count > 0 ? host.edit_line_count : 0;
  if (text_is_plain_number(text)) {
    std::int64_t n = leading_number(text);
    if (n >= min && n <= count) return static_cast<std::uint16_t>(n);
    line_not_found_report(text);
    return 0;
  }
  std::int64_t n = 0;
  std::size_t prefix = 1;
  // Tested before the label search, so a text starting with END or CUR, in either case, is not
  // looked up as label E or C.
  if (std::strlen(text) >= 3 && is_upper_prefix(text, "END")) {
    n = last_nonblank_line();
    prefix = 3;
  } else if (std::strlen(text) >= 3 && is_upper_prefix(text, "CUR")) {
    n = current_line();
    prefix = 3;
  } else {
    const char c = text[0];
    const std::int64_t k = leading_number(text + 1);
    std::int64_t start = static_cast<std::int64_t>(min) - k;
    if (start < 1) start = 1;
    n = 0;
    for (std::int64_t j = start; j <= count; ++j) {
      const std::uint8_t* line = edit_line_at(static_cast<std::uint16_t>(j));
      if (line && line[0] == static_cast<std::uint8_t>(c)) {
        n = j;
        break;
      }
    }
    if (n == 0) {
      if (report) line_not_found_report(text);
      return 0;
    }
  }
  if (std::strlen(text) < prefix + 2) return static_cast<std::uint16_t>(n);
  n += leading_number(text + prefix);
  if (n >= min && n <= count) return static_cast<std::uint16_t>(n);
  if (report) line_not_found_report(text);
  return 0;
}

// The words are pointers into text, whose separators are overwritten with NULs, so text has to
// outlive them. Runs of separators produce no empty words.
std::int16_t split_words(char* text, char** words, std::int16_t max) {
  if (max <= 0) return 0;
  const std::size_t len = std::strlen(text);
  std::int16_t begun = 0;
  std::int16_t ended = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < len; ++i) {
    const bool sep = text[i] == ' ' || text[i] == ',';
    if (!in_word && !sep) {
      words[begun++] = text + i;
      in_word = true;
    } else if (in_word && sep) {
      text[i] = 0;
      in_word = false;
      // Stops once word max is closed and leaves the rest untouched: "A, B C" with max 2 gives "A"
      // and "B".
      if (++ended == max) return max;
    }
  }
  // A word running up to the final NUL is begun but never ended, so begun is the right count.
  return begun;
}

int text_is_plain_number(const char* text) {
  // A leading zero rules out a number, so edit_line_resolve treats "05" as a label reference.
  if (text[0] == '0') return 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
  }
  return 1;
}

int text_is_blank(const char* text, std::int16_t n) {
  for (std::int16_t i = 0; i < n && text[i]; ++i) {
    if (text[i] != ' ') return 0;
  }
  return 1;
}

}  // namespace rt
