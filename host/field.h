// The edit field as a file: the saved form with fixed-length records
// ("MELTA77ED" header) or plain text, one line a text line.
#pragma once

#include <string>
#include <vector>

namespace host {

struct EditFieldDoc {
  bool record_format = false;   // read from (and saved as) the record format
  int line_width = 0;           // characters a line, control column included
  std::vector<std::string> lines;  // each exactly line_width bytes
};

// Reads a field file. Plain text: each line's first character is the
// control column; lines are padded with blanks to the width, which is the
// larger of min_width and the longest line. Returns false with a reason.
bool field_load(const std::string& path, int min_width, EditFieldDoc& doc, std::string& err);
// Saves in the format the field was read in: records of line_width bytes, or
// plain text without trailing blanks and without trailing empty lines. The
// file is replaced only once the new text is completely written.
bool field_save(const std::string& path, const EditFieldDoc& doc, std::string& err);

}  // namespace host
