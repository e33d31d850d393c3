// Writing the index lines, group by group: the directories, the GROUPING
// types in the order of their words, then all other entries, each group
// followed by an empty line.
#include <cstdio>
#include <cstring>

#include "modules/index/index.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/results.h"
#include "screenlib/case_text.h"
#include "screenlib/error_wait.h"

namespace idx {
namespace {

// The longest finished line.
constexpr std::size_t kLineMax = 254;

// The GROUPING word of the group being written; "..." matches no entry.
const char* group_type = "...";

// The line of the current record, cut to kLineMax characters.
void index_line_format(rt::LineText& line, const char* name_text, const char* comment) {
  const Files& r = *ix.current;
  line[0] = '\0';
  TextEnd t = text_end(line, sizeof line);
  // A directory line has no padding, size, date or comment, and index_line_write leaves name_text
  // empty for it.
  if (r.attributes & dos::kAttrDirectory) {
    text_put(t, r.command);
    text_put(t, " ");
    // A command that begins with '>' gets the name column alone, even when more characters follow
    // the '>'.
    text_put(t, r.name);
  } else if (r.command[0] == '>') {
    text_put_left(t, name_text, ix.name_width);
  } else {
    // The bare format drops both the padding and the " / ", so later columns start right after the
    // name.
    if (ix.bare_format) {
      text_put(t, name_text);
    } else {
      text_put_left(t, name_text, ix.name_width);
      text_put(t, " / ");
    }
    // The comment is written once, either here, padded so that the size and date columns line up,
    // or at the end of the line without padding.
    if (ix.comments_left) {
      text_put_left(t, comment, ix.comment_width);
      text_put(t, " ");
    }
    if (ix.size_shown != 0) {
      // The cast prints the size as an unsigned 32-bit number; a stored -1 would show as
      // 4294967295.
      text_put_number(t, static_cast<std::uint32_t>(r.size), ix.size_width);
      text_put(t, " ");
    }
    char date_time[kDateTimeSize];
    date_time_text(date_time);
    // Each date or time that is shown brings its own trailing blank, so the comment can follow
    // without a separator.
    text_put(t, date_time);
    if (!ix.comments_left) text_put(t, comment);
  }
  if (t.length > kLineMax) line[kLineMax] = '\0';
}

// The three values, at least two digits each, with sep between them and a
// blank after them.
void three_put(char (&out)[16], int a, int b, int c, const char* sep) {
  // Day 3, month 4, year 2024 with "." gives "03.04.2024 ". Longer results are cut to 15
  // characters.
  out[0] = '\0';
  TextEnd t = text_end(out, sizeof out);
  text_put_two(t, a);
  text_put(t, sep);
  text_put_two(t, b);
  text_put(t, sep);
  text_put_two(t, c);
  text_put(t, " ");
}

// 1 when the current record is written in the group g of group_count.
bool record_in_group(int g) {
  const Files& r = *ix.current;
  // The printed mark keeps a record from being written twice, as the last group accepts whatever
  // is left and a GROUPING word may occur twice.
  if (r.printed) return false;
  return (r.attributes & dos::kAttrDirectory) || g == ix.group_count || std::strcmp(r.type, group_type) == 0;
}

}  // namespace

// Reads ix.current, which must be set before the call. A code without a case leaves its part
// empty, so the result may be the empty text.
void date_time_text(char (&out)[kDateTimeSize]) {
  const Files& r = *ix.current;
  char date[16] = "";
  char time[16] = "";
  switch (ix.date_code) {
    case 1: three_put(date, r.day, r.month, r.year, "."); break;
    case 2: three_put(date, r.day, r.month, r.year, "/"); break;
    // Without separators, 5 March 2024 becomes "05032024 " under code 3 and "20240305 " under code
    // 4.
    case 3: three_put(date, r.day, r.month, r.year, ""); break;
    case 4: three_put(date, r.year, r.month, r.day, ""); break;
    case 5: three_put(date, r.month, r.day, r.year, "/"); break;
    default: break;
  }
  TextEnd t = text_end(time, sizeof time);
  switch (ix.time_code) {
    case 1: three_put(time, r.hour, r.minute, r.second, ":"); break;
    case 3: three_put(time, r.hour, r.minute, r.second, "."); break;
    // Codes 2 and 4 are the forms without seconds, with ":" and "." between hour and minute.
    case 2:
    case 4:
      text_put_two(t, r.hour);
      text_put(t, ix.time_code == 2 ? ":" : ".");
      text_put_two(t, r.minute);
      text_put(t, " ");
      break;
    default: break;
  }
  out[0] = '\0';
  TextEnd whole = text_end(out, sizeof out);
  text_put(whole, date);
  text_put(whole, time);
}

std::int16_t output_line_check() {
  // With 100 lines in the field, 101 is set back to 100, so further output goes over the last line
  // instead of past it.
  if (ix.output_line > rt::host.edit_line_count) {
    --ix.output_line;
    return -1;
  }
  return 1;
}

// Writes the record at ix.current, marks it printed and moves the output line on; index_write sets
// the record before each call.
void index_line_write() {
  Files& r = *ix.current;
  rt::LineText name_text = "";
  rt::LineText comment = "";
  if (!(r.attributes & dos::kAttrDirectory)) {
    // The commands ">" and "/" are joined directly to the name; others get a blank between. The
    // type follows the name with nothing added.
    const bool joined = std::strcmp(r.command, ">") == 0 || std::strcmp(r.command, "/") == 0;
    TextEnd t = text_end(name_text, sizeof name_text);
    for (const char* part : {static_cast<const char*>(r.command), joined ? "" : " ", static_cast<const char*>(r.name),
                             static_cast<const char*>(r.type)})
      text_put(t, part);
    file_comment_get(comment);
  }
  rt::LineText line;
  index_line_format(line, name_text, comment);
  // The case change covers the whole finished line, comment included. If both flags are set, upper
  // case wins because it runs last.
  if (ix.case_lower) sl::text_to_lower(line);
  if (ix.case_upper) sl::text_to_upper(line);

  if (ix.to_edit_field)
    rt::edit_line_write(rt::blank_line, ix.output_line, 1);
  else
    ix.output_line = 0;
  // With the display on, results_line_write gets the line together with the file name and line
  // number; otherwise the edit field and the stream are written here.
  if (ix.display_on) {
    rt::results_line_write(line, ix.output_file_name, ix.output_line);
  } else {
    if (ix.to_edit_field) rt::edit_line_write(line, ix.output_line, 1);
    if (ix.output_stream) {
      dos::fputs(line, ix.output_stream.get());
      dos::fputs("\n", ix.output_stream.get());
    }
  }
  r.printed = 1;
  ++ix.output_line;
  if (output_line_check() < 0) ix.lines_overflowed = 1;
}

void index_group_end() {
  if (ix.to_edit_field) rt::edit_line_write(rt::blank_line, ix.output_line, 1);
  ++ix.output_line;
  if (output_line_check() < 0) ix.lines_overflowed = 1;
  if (ix.to_edit_field)
    rt::edit_line_write(rt::blank_line, ix.output_line, 1);
  else
    ix.output_line = 0;
  if (ix.display_on) {
    rt::results_line_write(rt::blank_line, ix.output_file_name, ix.output_line);
  } else {
    if (ix.to_edit_field) rt::edit_line_write(rt::blank_line, ix.output_line, 1);
    if (ix.output_stream) dos::fputs("\n", ix.output_stream.get());
  }
  if (output_line_check() < 0) ix.lines_overflowed = 1;
}

void index_write(std::int16_t count) {
  if (output_settings_read() < 0) return;
  // With two GROUPING words the passes are -1 for directories, 0 and 1 for the words, and 2 for
  // the rest. Each pass goes through the files in array order, so the sorted order holds within
  // every group.
  for (int g = -1; g <= ix.group_count; ++g) {
    if (g == -1 && ix.directory_count == 0) continue;
    if (g >= 0 && g < ix.group_count) group_type = ix.group_types[g];
    if (g == -1 || g == ix.group_count) group_type = "...";
    bool written = false;
    for (std::int16_t i = 0; i < count && i < ix.filecount; ++i) {
      ix.current = ix.files + i;
      if (!record_in_group(g)) continue;
      index_line_write();
      written = true;
    }
    // A group without records leaves no empty line behind.
    if (written) index_group_end();
  }
  output_close();
  if (ix.lines_overflowed && ix.to_edit_field) sl::error_wait("Not enough lines in the edit field!");
}

}  // namespace idx
