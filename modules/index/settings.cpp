// The output settings: where the lines go, the column widths, the date and
// time formats, the comment column and the groups.
#include <cstdio>
#include <cstring>

#include "modules/index/index.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/results.h"
#include "runtime/specs.h"
#include "screenlib/error_wait.h"

namespace idx {
namespace {

// True when the value is present and equals the text.
bool value_is(const char* value, const char* text) { return value != nullptr && std::strcmp(value, text) == 0; }

// Opens the output: emptied, then for appending as the results file with
// the display on; kept open as a stream with it off. 1, or -1 after a
// message.
std::int16_t output_open() {
  if (ix.display_on) {
    dos::File* f = dos::fopen(ix.output_file_name, "w");
    // A failed open is not reported here; the result of results_file_open decides.
    if (f != nullptr) dos::fclose(f);
    return rt::results_file_open(ix.output_file_name) < 0 ? -1 : 1;
  }
  ix.output_stream.reset(dos::fopen(ix.output_file_name, "w"));
  if (!ix.output_stream) {
    sl::error_wait("Could not open output file %s!", ix.output_file_name);
    return -1;
  }
  return 1;
}

// Width of the date column (with its blank) of a format code.
int date_width(std::int16_t code) {
  // The codes are the positions in date_format_code's table. DD.MM.YY takes 8 characters and a
  // blank, DDMMYY 6 and a blank; a new format needs an entry in both places.
  switch (code) {
    case 1: case 2: case 5: return 9;
    case 3: case 4: return 7;
    default: return 0;
  }
}

// Width of the time column (with its blank) of a format code.
int time_width(std::int16_t code) {
  // Keyed to the positions in time_format_code's table: 8 or 5 characters and a blank.
  switch (code) {
    case 1: case 3: return 9;
    case 2: case 4: return 6;
    default: return 0;
  }
}

// The settings after the output is open. 1, or -1 after a message.
std::int16_t widths_read() {
  // Needs the results of files_scan: name_width and largest_size enter the sums below.
  ix.print_width = rt::host.window_columns;
  if (const char* width = rt::spec_value("WIDTH", nullptr)) {
    ix.print_width = pc::dos_atoi(width);
    if (ix.print_width < 0 || ix.print_width > kLineColumns) {
      sl::error_wait("Width %d is out of range!", ix.print_width);
      return -1;
    }
  }
  char digits[16];
  // The length of the largest size in digits is the column's width: 48213 gives 5.
  ix.size_width = static_cast<std::int16_t>(text_format(digits, sizeof digits, "%lu", static_cast<unsigned long>(ix.largest_size)));
  ix.size_shown = 1;
  if (const char* size = rt::spec_value("SIZE", nullptr)) ix.size_shown = pc::dos_atoi(size);
  ix.date_code = 1;
  if (const char* date = rt::spec_value("DATE", nullptr)) ix.date_code = date_format_code(date);
  ix.time_code = 2;
  if (const char* time = rt::spec_value("TIME", nullptr)) ix.time_code = time_format_code(time);

  int fixed = ix.name_width + 3 + date_width(ix.date_code) + time_width(ix.time_code);
  if (ix.size_shown != 0) fixed += ix.size_width + 1;
  // The comment gets what the other columns leave. With name_width 15, DD.MM.YY, HH:MM and
  // five-digit sizes, fixed is 15 + 3 + 9 + 6 + 6 = 39, so a print width of 80 leaves 41. A
  // negative rest means no comment column.
  int comment = ix.print_width - fixed;
  if (comment < 0 || comment > kLineColumns) comment = 0;

  ix.comments_left = 1;
  if (const char* comments = rt::spec_value("COMMENTS", nullptr)) {
    char text[256];
    text_format(text, sizeof text, "%s", comments);
    char* words[2] = {nullptr, nullptr};
    const std::int16_t n = rt::split_words(text, words, 2);
    if (n >= 1) {
      if (std::strcmp(words[0], "LEFT") == 0) {
        ix.comments_left = 1;
      } else if (std::strcmp(words[0], "RIGHT") == 0) {
        ix.comments_left = 0;
        // RIGHT measures against the host's text columns instead of print_width.
        comment = rt::host.text_columns - fixed;
        if (comment < 0) comment = 0;
      } else {
        // A first word that is a number is the length itself, and the comments stay on the left.
        comment = pc::dos_atoi(words[0]);
        if (comment < 0) comment = 0;
      }
    }
    // A second word overrides the length worked out from the first, as in "RIGHT 60". Out of range
    // it is an error, whereas a negative first number just becomes 0.
    if (n >= 2) {
      comment = pc::dos_atoi(words[1]);
      if (comment < 0 || comment > kLineColumns) {
        sl::error_wait("Comment length %d is out of range!", comment);
        return -1;
      }
    }
  }
  ix.comment_width = static_cast<std::int16_t>(comment);

  // With every optional column off, the format counts as bare even without FORMAT=BARE.
  ix.bare_format = ix.size_shown == 0 && ix.date_code == 0 && ix.time_code == 0 && ix.comment_width == 0;
  if (value_is(rt::spec_value("FORMAT", nullptr), "BARE")) {
    ix.bare_format = 1;
    ix.size_shown = ix.date_code = ix.time_code = ix.comment_width = 0;
  }
  // The comment gives way when the line would exceed 252 columns: with fixed at 39, a requested
  // 250 is cut to 213.
  if (fixed + ix.comment_width > kLineColumns) {
    const int reduced = kLineColumns - fixed;
    ix.comment_width = static_cast<std::int16_t>(reduced < 0 ? 0 : reduced);
  }

  ix.group_count = 0;
  if (const char* grouping = rt::spec_value("GROUPING", nullptr)) {
    // group_types stays in ix after this function returns, so the text handed to split_words is
    // kept in ix too, unlike the local copy used for COMMENTS.
    text_format(ix.group_text, sizeof ix.group_text, "%s", grouping);
    ix.group_count = rt::split_words(ix.group_text, ix.group_types, kMaxGroups);
  }
  return 1;
}

}  // namespace

// The code is the position in the table, and "0" switches the column off. Unknown text gives 1,
// the same as no DATE at all.
std::int16_t date_format_code(const char* text) {
  constexpr const char* kCodes[] = {"0", "DD.MM.YY", "DD/MM/YY", "DDMMYY", "YYMMDD", "MM/DD/YY"};
  for (std::int16_t i = 0; i < 6; ++i)
    if (std::strcmp(text, kCodes[i]) == 0) return i;
  return 1;
}

// Works like date_format_code, but unknown text falls back to 2, HH:MM.
std::int16_t time_format_code(const char* text) {
  constexpr const char* kCodes[] = {"0", "HH:MM:SS", "HH:MM", "HH.MM.SS", "HH.MM"};
  for (std::int16_t i = 0; i < 5; ++i)
    if (std::strcmp(text, kCodes[i]) == 0) return i;
  return 2;
}

// Must run after files_scan, since it uses filecount and, through widths_read, the widths found
// there.
std::int16_t output_settings_read() {
  ix.lines_overflowed = 0;
  const char* case_value = rt::spec_value("CASE", nullptr);
  ix.case_lower = value_is(case_value, "LOWER");
  ix.case_upper = value_is(case_value, "UPPER");

  ix.to_edit_field = 1;
  // NUL is the DOS null device: output_open has a name to open even when the lines go to the edit
  // field.
  text_format(ix.output_file_name, sizeof ix.output_file_name, "NUL");
  if (const char* outfile = rt::spec_value("OUTFILE", nullptr)) {
    ix.to_edit_field = 0;
    // A ':' marks a name with its own drive, which is taken as it stands; other names are put
    // behind the data path.
    if (std::strchr(outfile, ':') != nullptr) {
      text_format(ix.output_file_name, sizeof ix.output_file_name, "%s", outfile);
    } else {
      char data_path[kFilespecSize];
      data_path_get(data_path);
      text_format(ix.output_file_name, sizeof ix.output_file_name, "%s%s", data_path, outfile);
    }
  }
  // Tested before the output is opened, so this exit has nothing to close. The sum counts one line
  // per entry and leaves out the empty lines after groups.
  if (ix.to_edit_field && static_cast<std::int32_t>(ix.output_line) + ix.filecount > rt::host.edit_line_count) {
    sl::error_wait("Not enough lines in the edit field!");
    return -1;
  }
  if (output_open() < 0) return -1;
  if (widths_read() < 0) {
    // The output is already open here, so a refused width or comment length has to close it.
    output_close();
    return -1;
  }
  return 1;
}

void output_close() {
  // Takes the same branch as output_open, so display_on must not change between the two calls.
  if (ix.display_on) {
    rt::results_file_close(ix.output_file_name);
  } else {
    ix.output_stream.reset();
  }
}

}  // namespace idx
