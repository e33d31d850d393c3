// Comments read from the files themselves: the description after SAVE on
// an edit-field file's first line, a data file's text lines, a matrix file's
// text records, a pixel file's mode and size. A file that cannot be read or
// lacks its header has no comment.
#include <climits>
#include <cstdio>
#include <cstring>

#include "modules/index/index.h"
#include "runtime/module.h"
#include "screenlib/case_text.h"

namespace idx {
namespace {

constexpr std::uint16_t kPixelFileMagic = 0x82A5;
constexpr std::size_t kMatrixRecord = 128;
constexpr std::size_t kDataHeader = 255;     // a data file's header
constexpr std::size_t kDataHeadRead = 4096;  // read at once from a data file's start

// The current record's file with the extension letters, opened "rb" (empty
// when it does not open).
dos::OwnedFile record_file_open(const char* ext) {
  char data_path[kFilespecSize];
  data_path_get(data_path);
  char name[kFilespecSize + kNameSize + 8];
  text_format(name, sizeof name, "%s%s%s", data_path, ix.current->name, ext);
  return dos::OwnedFile(dos::fopen(name, "rb"));
}

// The little-endian signed 16-bit and 32-bit numbers at p.
std::int16_t word_at(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::int32_t long_at(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more is not
  // shifted into the sign bit of an int.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// Appends one character while the comment has room.
void comment_append(rt::LineText& out, std::size_t& len, char c) {
  // Characters past the limit are dropped silently. len is the caller's running length, and the
  // NUL is rewritten after each character, so out is a valid string at every step.
  if (len >= static_cast<std::size_t>(kCommentMax)) return;
  out[len++] = c;
  out[len] = '\0';
}

}  // namespace

void blanks_collapse(char* dest, const char* source) {
  std::size_t n = 0;
  bool pending_blank = false;
  for (const char* p = source; *p != '\0'; ++p) {
    if (*p == ' ') {
      // A blank is only remembered, and is written when a later character follows. Leading blanks
      // fail n > 0 and trailing ones are never written: "  A   B " gives "A B". The result is
      // never longer than the source.
      pending_blank = n > 0;
      continue;
    }
    if (pending_blank) dest[n++] = ' ';
    pending_blank = false;
    dest[n++] = *p;
  }
  dest[n] = '\0';
}

void file_comment_get(rt::LineText& out) {
  out[0] = '\0';
  const Files& r = *ix.current;
  if (r.read_comment == 1 && ix.comment_width != 0) {
    if (std::strcmp(r.type, "EDT") == 0)
      comment_from_edit_file(out);
    else if (std::strcmp(r.type, "DSF") == 0)
      comment_from_data_file(out);
    else if (std::strcmp(r.type, "MAT") == 0 || std::strcmp(r.type, "M") == 0)
      comment_from_matrix_file(out);
    else if (std::strcmp(r.type, "MPX") == 0)
      comment_from_pixel_file(out);
  }
  if (ix.comment_width >= 0 && std::strlen(out) > static_cast<std::size_t>(ix.comment_width)) out[ix.comment_width] = '\0';
}

void comment_from_edit_file(rt::LineText& out) {
  char header[15] = {};
  char text[257] = {};
  char copy[257] = {};
  int length = 0;
  char word[15];
  {
    const dos::OwnedFile f = record_file_open("EDT");
    if (!f || dos::fread(header, 1, 14, f.get()) != 14 || std::strncmp(header, "MELTA77ED", 9) != 0 ||
        std::sscanf(header, "%14s %d", word, &length) != 2 || length < 1 || length > 256 ||
        dos::fseek(f.get(), length + 1, SEEK_SET) != 0 ||
        dos::fread(text, 1, static_cast<std::size_t>(length - 1), f.get()) != static_cast<std::size_t>(length - 1))
      return;
  }
  std::memcpy(copy, text, sizeof copy);
  sl::text_to_upper(text);
  if (std::strncmp(text, "SAVE ", 5) != 0) return;
  const int text_len = static_cast<int>(std::strlen(copy));
  for (int i = 5; i < length - 6 && i < text_len; ++i) {
    if (text[i] != '/') continue;
    const int from = i + 2;
    if (from < text_len) text_format(out, sizeof out, "%s", copy + from);
    return;
  }
}

void comment_from_data_file(rt::LineText& out) {
  const dos::OwnedFile file = record_file_open("DSF");
  dos::File* f = file.get();
  if (f == nullptr) return;
  // The header and, in most files, the text lines after it come in one
  // read; the bytes read are kept rather than sought again.
  unsigned char head[kDataHeadRead];
  const std::size_t got = dos::fread(head, 1, sizeof head, f);
  if (got < kDataHeader || std::memcmp(head, "MELTA 77K DATA", 14) != 0) return;
  const std::int16_t lines = word_at(head + 30);
  const std::int16_t line_length = word_at(head + 32);
  const std::int32_t first = long_at(head + 34);
  std::size_t len = 0;
  if (line_length > 0 && first >= 0) {
    for (std::int16_t i = 0; i < lines && len < static_cast<std::size_t>(kCommentMax); ++i) {
      char line[256] = {};
      const std::size_t kept = line_length < 255 ? static_cast<std::size_t>(line_length) : 255;
      // Text line i lies at first + i * line_length.
      const std::int64_t at = first + static_cast<std::int64_t>(i) * line_length;
      if (at + static_cast<std::int64_t>(kept) <= static_cast<std::int64_t>(got)) {
        std::memcpy(line, head + at, kept);
      } else if (got < sizeof head || at > LONG_MAX || dos::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
                 dos::fread(line, 1, kept, f) != kept) {
        break;  // the file ends before the line does
      }
      char collapsed[256];
      blanks_collapse(collapsed, line);
      for (const char* p = collapsed; *p != '\0'; ++p) comment_append(out, len, *p);
      if (len > 0 && len < static_cast<std::size_t>(kCommentMax)) comment_append(out, len, ';');
    }
  }
  if (len > 0 && out[len - 1] == ';') out[--len] = '\0';
}

void comment_from_matrix_file(rt::LineText& out) {
  dos::OwnedFile file = record_file_open("MAT");
  if (!file) file = record_file_open("M");
  dos::File* f = file.get();
  if (f == nullptr) return;
  char header[kMatrixRecord + 1] = {};
  char word[kMatrixRecord + 1];
  int numbers[6] = {};
  if (dos::fread(header, 1, kMatrixRecord, f) != kMatrixRecord || std::strncmp(header, "MATRIX77D", 9) != 0 ||
      std::sscanf(header, "%128s %d %d %d %d %d %d", word, &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                  &numbers[4], &numbers[5]) < 4 ||
      dos::fseek(f, static_cast<long>(kMatrixRecord), SEEK_SET) != 0)
    return;
  const int records = numbers[2];
  std::size_t len = 0;
  for (int i = 0; i < records && len < static_cast<std::size_t>(kCommentMax); ++i) {
    if (len >= 1 && len <= 253) {
      out[len - 1] = ';';
      comment_append(out, len, ' ');
    }
    char record[kMatrixRecord];
    if (dos::fread(record, 1, kMatrixRecord, f) != kMatrixRecord) break;
    if (std::memcmp(record, rt::blank_line, kMatrixRecord) == 0) continue;
    for (char c : record) {
      if (c == '\0') continue;
      if (c == ' ' && (len == 0 || out[len - 1] == ' ')) continue;
      comment_append(out, len, c);
      if (len >= static_cast<std::size_t>(kCommentMax)) break;
    }
  }
}

void comment_from_pixel_file(rt::LineText& out) {
  unsigned char header[8];
  std::size_t got = 0;
  if (const dos::OwnedFile f = record_file_open("MPX")) got = dos::fread(header, 1, sizeof header, f.get());
  // An incomplete header shows nothing.
  if (got < 2) return;
  const bool with_magic = static_cast<std::uint16_t>(word_at(header)) == kPixelFileMagic;
  if (with_magic && got < 8) return;
  const std::int16_t mode = with_magic ? word_at(header + 2) : word_at(header);
  out[0] = '\0';
  switch (mode) {
    case 13: rt::line_appendf(out, "MODE=CGA"); break;
    case 16: rt::line_appendf(out, "MODE=EGA"); break;
    case 18: rt::line_appendf(out, "MODE=VGA"); break;
    default: rt::line_appendf(out, "MODE=%d", mode); break;
  }
  if (with_magic) rt::line_appendf(out, " (%dx%d)", word_at(header + 4), word_at(header + 6));
}

}  // namespace idx
