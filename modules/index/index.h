// INDEX: an index of one directory written into the edit field (or a text
// file), each line a command for the entry's type, its name, a comment read
// from the file, its size and its date and time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "runtime/line_text.h"

namespace idx {

// Room for the search pattern: the host's data path and "*.*" in the form
// that lists the data path as it is; a resolved pattern is at most 66.
constexpr std::size_t kFilespecSize = pc::kDataPathSize + 4;
// Room for a directory's full path: the data path and an 8.3 name.
constexpr std::size_t kNameSize = pc::kDataPathSize + 13;
constexpr std::size_t kCommandSize = 40;  // 39 characters and the NUL
constexpr std::size_t kTypeSize = 4;
// Room for an output file name: the data path and an OUTFILE value.
constexpr std::size_t kOutputNameSize = 512;
constexpr int kMaxGroups = 40;
// The widest line the columns may add up to.
constexpr int kLineColumns = 252;
constexpr int kCommentMax = 255;          // a comment fills an rt::LineText
constexpr std::size_t kDateTimeSize = 32;  // the date and time column

// Element sizes and limits of the huge files block.
constexpr std::int32_t kHugeMax = 131072;
constexpr std::int32_t kElementSize = 114;
constexpr std::int32_t kHugeElementSize = 128;
constexpr std::int32_t kHugeBlockLimit = 1048576;  // a block of 1 MB or more is refused

// One directory entry (the name is that of the block of them, files).
struct Files {
  std::uint16_t order;          // 1 for a directory, 2, 3, ... for the others in search order
  char name[kNameSize];         // a file's name up to its '.'; a directory's full path
  char type[kTypeSize];         // extension without '.', " " for none, "" for a directory
  std::uint8_t attributes;
  std::uint16_t write_date;
  std::uint16_t write_time;
  std::int32_t size;
  char command[kCommandSize];
  std::int16_t year, month, day, hour, minute, second;  // year - 1900
  std::int16_t printed;
  std::int16_t read_comment;
};

// The module's state for the run.
struct INDEX_STATE {
  char filespec[kFilespecSize];
  std::uint16_t output_line;
  std::int16_t filecount;
  std::int16_t debug_level;
  std::int16_t display_on;
  std::int16_t directory_count;
  std::int16_t name_width;
  std::uint32_t largest_size;

  // Output settings and line bookkeeping.
  std::int16_t to_edit_field;
  char output_file_name[kOutputNameSize];
  std::int16_t print_width;
  std::int16_t size_width;
  std::int16_t size_shown;
  std::int16_t date_code;
  std::int16_t time_code;
  std::int16_t comment_width;
  std::int16_t comments_left;
  std::int16_t bare_format;
  std::int16_t case_lower;
  std::int16_t case_upper;
  rt::LineText group_text;
  char* group_types[kMaxGroups];
  std::int16_t group_count;
  std::int16_t lines_overflowed;

  // The entries of the run (filecount records) and the one being filled or
  // written.
  Files* files;
  Files* current;
  // The output stream while DISPLAY=OFF, empty when none is open.
  dos::OwnedFile output_stream;
};

extern INDEX_STATE ix;

// Formats into out, cut to cap - 1 characters (bounded, always ending in a
// NUL); returns the length of the text kept.
std::size_t text_format(char* out, std::size_t cap, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A text built at the end of a buffer's text, cut to the buffer's size - 1
// characters, as printf's %s, %-*s, %*lu and %.2d would write them (for the
// lines written once for every file).
struct TextEnd {
  char* out;
  std::size_t cap;     // the buffer's size
  std::size_t length;  // of the text in it
};
// The end of the text in out[0, cap) (cap at least 1).
TextEnd text_end(char* out, std::size_t cap);
// Appends text; with a width, padded with blanks to that width (a width
// below 0: on the right, as the flag - does).
void text_put(TextEnd& t, std::string_view text);
void text_put_left(TextEnd& t, std::string_view text, int width);
void text_put_number(TextEnd& t, unsigned long value, int width);
// value with at least two digits (a sign first when below 0).
void text_put_two(TextEnd& t, int value);

// ---- command, arguments and path ----

// Reads DEBUG and the command words; sets output_line and filespec. 1, or -1
// after the help or a message.
std::int16_t index_arguments();
// Turns a file specification into filespec, tests that something matches,
// changes drive, directory and data path. 1, or -1 after a message.
std::int16_t filespec_resolve(const char* text);
// Makes the drive and directory of filespec current and writes them into
// the host's data path. 1, or -1 after a message.
std::int16_t datapath_change();
// Pages the eight help pages; the pager may end the module.
void index_help();
// The host's data path (ending in '\') into out.
void data_path_get(char (&out)[kFilespecSize]);

// ---- scan ----

// The entries a directory search of the pattern (mask 10h) finds, in its
// order. The last pattern's entries are kept, so that one folder is
// searched once for the match test, the count and the scan.
const std::vector<dos::FindData>& directory_entries(const char* pattern);

// Number of entries matching the pattern (mask 0x10); shows the counting
// texts. 0 when nothing matches.
std::int16_t files_count(const char* pattern);
// Takes the zero-filled files block of count records. 1, or -1 after "Not
// enough memory!".
std::int16_t files_alloc(std::int16_t count);
// Releases the files block.
void files_free();
// Fills at most count records in search order; filecount becomes the number
// filled.
void files_scan(const char* pattern, std::int16_t count);
// Fills the current record from the found entry and steps to the next.
void file_record_fill(const dos::FindData& found, const char* data_path);
// Name, type and order key of the current record; then its command.
void file_name_type_set(const char* data_path);
// Command and read_comment of the current record; widens name_width and
// largest_size for ordinary entries.
void file_command_set();

// ---- sort ----

// Directories first, the rest in search order, then by SORT. Returns 1, or
// -1 after "Sorting option %s is unknown!".
std::int16_t files_sort(std::int16_t count);
// The comparisons of the sort: -1, 0 or 1 as a goes before, with or after
// b; each _desc form the other way round.
int order_compare(const Files& a, const Files& b);
int order_compare_desc(const Files& a, const Files& b);
int date_time_compare(const Files& a, const Files& b);
int date_time_compare_desc(const Files& a, const Files& b);
int size_compare(const Files& a, const Files& b);
int size_compare_desc(const Files& a, const Files& b);
int name_compare(const Files& a, const Files& b);
int name_compare_desc(const Files& a, const Files& b);
int type_compare(const Files& a, const Files& b);
int type_compare_desc(const Files& a, const Files& b);

// ---- output ----

// Reads the settings and writes all lines.
void index_write(std::int16_t count);
// Reads the output settings and opens the output. 1, or -1 after a message
// (the output closed again).
std::int16_t output_settings_read();
// Closes the output file or stream opened by output_settings_read.
void output_close();
// Writes the line of the current record.
void index_line_write();
// The empty line after a group.
void index_group_end();
// 1, or -1 when output_line had passed edit_line_count (it is then put back
// on the last line).
std::int16_t output_line_check();
// Format codes of a DATE or TIME value.
std::int16_t date_format_code(const char* text);
std::int16_t time_format_code(const char* text);
// The date and time column of the current record into out.
void date_time_text(char (&out)[kDateTimeSize]);

// ---- comments ----

// The comment of the current record into out, cut to comment_width; empty
// when none is read.
void file_comment_get(rt::LineText& out);
// The comment of the current record's file of each kind into out, which
// is empty before; it stays empty when the file gives none.
void comment_from_edit_file(rt::LineText& out);
void comment_from_data_file(rt::LineText& out);
void comment_from_matrix_file(rt::LineText& out);
void comment_from_pixel_file(rt::LineText& out);
// Copies source without leading and trailing blanks, with each run of blanks
// reduced to one, into dest (as large as source).
void blanks_collapse(char* dest, const char* source);

}  // namespace idx
