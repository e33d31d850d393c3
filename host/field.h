// The edit field as a file: the saved form with fixed-length records
// ("MELTA77ED" header) or plain text, one line a text line.
//
// Record files: a header record of L bytes that begins "MELTA77ED L N"
// (within its first 18 bytes, which is all a reader of the format looks at),
// then N line records of L bytes, control column first. L is 18 to 255 (a
// header must fit into a record); with L of 100 or more N is at most 9999,
// so that N's digits stay within the 18 bytes. Any file that begins with
// MELTA77ED is a record file; one whose header does not read so is refused.
//
// Plain text: each line's first character is the control column. The text
// is UTF-8, converted to the PC's code page 437 on loading (a character with
// no CP437 form is refused with its line and column) and back on saving; or
// raw CP437 bytes when asked. The bytes below 20h and 7Fh are themselves
// both ways (only a byte 0Ah inside a line, which cannot stand as itself,
// is saved as its glyph). A line that still holds what it held when it was
// loaded is saved as the bytes it was read from, its line end and trailing
// blanks included; a changed or new line is saved without trailing blanks,
// with the line end its line had, else that of the first line (CR LF or
// LF). A field that began with a UTF-8 byte-order mark keeps it.
//
// Every field saved loads again with the same lines.
#pragma once

#include <string>
#include <vector>

namespace host {

struct EditFieldDoc {
  bool record_format = false;   // read from (and saved as) the record format
  int line_width = 0;           // characters a line, control column included
  std::vector<std::string> lines;  // CP437 bytes, each exactly line_width
  // Record files: the header record's bytes after the first 18, and what the
  // file holds after its last record, kept as they were.
  std::string header_rest, tail;
  // Plain files.
  bool raw_cp437 = false;  // bytes as they are, no UTF-8
  bool crlf = false;       // the first line ends in CR LF: new lines do too
  bool bom = false;        // the text began with a UTF-8 byte-order mark
  // Each line of the file as loaded: the bytes it was read from, its line
  // end included (the last line may have none), and the line the field
  // held then.
  std::vector<std::string> source, loaded;
};

constexpr int kRecordWidthMin = 18;  // the header's 18 bytes
constexpr int kFieldWidthMax = 255;
constexpr int kPlainWidthDefault = 81;

// The most lines a record field of this width can say in its header.
int record_line_limit(int line_width);

// Reads a field file. Plain text lines are padded with blanks to the width,
// which is the larger of min_width and the longest line. Returns false with
// a reason (line and column for a character that cannot be converted).
bool field_load(const std::string& path, int min_width, EditFieldDoc& doc, std::string& err, bool raw_cp437 = false);
// Saves in the format the field was read in: records of line_width bytes, or
// plain text: the file's own lines (unchanged ones as they were read) and
// the lines after them up to the last one that is not blank. The file is
// replaced only once the new text is completely written (file_replace). A
// plain field whose first line would read as a record header is refused,
// and so is a record field with more lines than its header can say.
bool field_save(const std::string& path, const EditFieldDoc& doc, std::string& err);

// The bytes field_save writes for doc, or false with a reason.
bool field_text(const EditFieldDoc& doc, std::string& out, std::string& err);
// Reads a field from the bytes of a file (name for the messages).
bool field_parse(const std::string& data, const std::string& name, int min_width, EditFieldDoc& doc,
                 std::string& err, bool raw_cp437 = false);

}  // namespace host
