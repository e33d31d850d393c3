#include "host/field.h"

#include <algorithm>
#include <cstring>

#include "host/files.h"
#include "host/utf8.h"
#include "platform/host_objects.h"

namespace host {
namespace {

constexpr char kMagic[] = "MELTA77ED";
constexpr std::size_t kMagicLength = 9;
constexpr std::size_t kHeaderBytes = 18;
constexpr char kBom[] = "\xEF\xBB\xBF";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads "MELTA77ED L N" from the first 18 bytes of head: blanks between the
// three, no digit of N beyond the 18 bytes. Returns false when it does not
// read so.
bool header_read(std::string_view head, unsigned long& width, unsigned long& count) {
  // Two blanks and two numbers share the nine bytes after the mark, so neither number has more
  // than six digits and the sums below can't overflow.
  std::size_t i = kMagicLength;
  unsigned long* numbers[2] = {&width, &count};
  for (unsigned long* n : numbers) {
    const std::size_t blanks = i;
    while (i < kHeaderBytes && head[i] == ' ') ++i;
    // At least one blank must stand before each number: "MELTA77ED20 3" fails here.
    if (i == blanks || i >= kHeaderBytes || !is_digit(head[i])) return false;
    *n = 0;
    for (; i < kHeaderBytes && is_digit(head[i]); ++i) *n = *n * 10 + static_cast<unsigned long>(head[i] - '0');
  }
  // N ends with a blank or NUL, or at the 18th byte where the rest of the
  // header record begins; its digits never run past the 18 bytes.
  if (i < head.size()) {
    if (is_digit(head[i])) return false;
    if (i < kHeaderBytes && head[i] != ' ' && head[i] != '\0') return false;
  }
  return true;
}

bool load_records(const std::string& data, const std::string& name, EditFieldDoc& doc, std::string& err) {
  const std::string bad = name + " begins with MELTA77ED but its header is not \"MELTA77ED <length> <lines>\"";
  if (data.size() < kHeaderBytes) {
    err = name + " begins with MELTA77ED but is shorter than an edit-field file's 18-byte header";
    return false;
  }
  unsigned long width = 0, count = 0;
  // One byte more than the header is passed where there is one, so that header_read can see a
  // digit of N running on past byte 18.
  if (!header_read(std::string_view(data).substr(0, std::min<std::size_t>(data.size(), kHeaderBytes + 1)), width,
                   count)) {
    err = bad;
    return false;
  }
  if (width < static_cast<unsigned long>(kRecordWidthMin) || width > static_cast<unsigned long>(kFieldWidthMax)) {
    err = name + ": the record length " + std::to_string(width) + " is not 18 to 255";
    return false;
  }
  if (count < 1 || count > static_cast<unsigned long>(record_line_limit(static_cast<int>(width)))) {
    err = name + ": the header's line count " + std::to_string(count) + " is not 1 to " +
          std::to_string(record_line_limit(static_cast<int>(width)));
    return false;
  }
  // The header fills a whole record of its own, hence the one added: 3 lines of 20 bytes need (3 +
  // 1) * 20 = 80 bytes.
  const std::uint64_t size = (static_cast<std::uint64_t>(count) + 1) * width;
  if (data.size() < size) {
    err = name + " is shorter than its header says (" + std::to_string(count) + " lines of " + std::to_string(width) +
          " bytes)";
    return false;
  }
  // The caller's doc is replaced only after every check has passed; a failed load leaves it as it
  // was.
  doc = EditFieldDoc{};
  doc.record_format = true;
  doc.line_width = static_cast<int>(width);
  doc.header_rest = data.substr(kHeaderBytes, width - kHeaderBytes);
  // Bytes after the last record are kept, not refused, and field_text appends them again.
  doc.tail = data.substr(static_cast<std::size_t>(size));
  // Record 0 is the header, so line j begins at j * width.
  for (unsigned long j = 1; j <= count; ++j) doc.lines.push_back(data.substr(j * width, width));
  return true;
}

// Splits plain text into lines (LF ends a line, a CR before it is dropped),
// each also as the bytes it was read from, its line end included.
void split_lines(std::string_view text, std::vector<std::string>& lines, std::vector<std::string>& source) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    source.emplace_back(text.substr(start, end - start));
    std::string line = source.back();
    if (nl != std::string_view::npos) {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    lines.push_back(std::move(line));
    start = end;
  }
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The line end that line i is saved with when it is not saved as read
// (more: a line follows it): its own, or for a line the file did not have
// that of the first line; none for the file's last line that had none, as
// long as nothing follows. A text ending in CR needs CR LF, or the loader
// would take its CR for the line end's.
std::string_view line_end(const EditFieldDoc& doc, std::size_t i, bool more, std::string_view text) {
  std::string_view end = doc.crlf ? "\r\n" : "\n";
  if (i < doc.source.size()) {
    if (ends_with(doc.source[i], "\r\n")) end = "\r\n";
    else if (ends_with(doc.source[i], "\n")) end = "\n";
    else if (!more) return "";
  }
  if (end == "\n" && ends_with(text, "\r")) end = "\r\n";
  return end;
}

}  // namespace

int record_line_limit(int line_width) { return line_width >= 100 ? 9999 : pc::kMaxEditLines; }

bool field_parse(const std::string& data, const std::string& name, int min_width, EditFieldDoc& doc,
                 std::string& err, bool raw_cp437) {
  if (data.compare(0, kMagicLength, kMagic) == 0) return load_records(data, name, doc, err);
  EditFieldDoc d;
  d.raw_cp437 = raw_cp437;
  std::string_view text = data;
  if (!raw_cp437 && text.substr(0, 3) == kBom) {
    d.bom = true;
    text.remove_prefix(3);
  }
  std::vector<std::string> lines;
  split_lines(text, lines, d.source);
  d.crlf = !d.source.empty() && ends_with(d.source[0], "\r\n");
  if (!raw_cp437) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
      std::string bytes;
      std::size_t column = 0;
      const Utf8Result r = cp437_from_utf8(lines[j], bytes, column);
      if (r != Utf8Result::kOk) {
        err = name + ", line " + std::to_string(j + 1) + ", column " + std::to_string(column) +
              (r == Utf8Result::kNotUtf8 ? ": not UTF-8 text (for a field in CP437 bytes use --cp437)"
                                         : ": " + utf8_character_at(lines[j], column) + " has no CP437 form");
        return false;
      }
      lines[j] = std::move(bytes);
    }
  }
  int width = min_width;
  for (const std::string& l : lines) width = std::max<int>(width, static_cast<int>(l.size()));
  if (width > kFieldWidthMax) {
    err = "a line of the edit field " + name + " is longer than 255 characters";
    return false;
  }
  d.line_width = width;
  for (std::string& l : lines) {
    l.resize(static_cast<std::size_t>(width), ' ');
    d.lines.push_back(std::move(l));
  }
  d.loaded = d.lines;
  doc = std::move(d);
  return true;
}

bool field_load(const std::string& path, int min_width, EditFieldDoc& doc, std::string& err, bool raw_cp437) {
  std::string data;
  return file_read(path, data, err) && field_parse(data, path, min_width, doc, err, raw_cp437);
}

bool field_text(const EditFieldDoc& doc, std::string& out, std::string& err) {
  out.clear();
  if (doc.record_format) {
    const int n = static_cast<int>(doc.lines.size());
    if (doc.line_width < kRecordWidthMin || doc.line_width > kFieldWidthMax || n < 1 ||
        n > record_line_limit(doc.line_width)) {
      err = "a record field of width " + std::to_string(doc.line_width) + " holds 1 to " +
            std::to_string(record_line_limit(doc.line_width)) + " lines, not " + std::to_string(n);
      return false;
    }
    std::string header = std::string(kMagic) + " " + std::to_string(doc.line_width) + " " + std::to_string(n);
    header.resize(kHeaderBytes, ' ');
    std::string rest = doc.header_rest;
    rest.resize(static_cast<std::size_t>(doc.line_width) - kHeaderBytes, ' ');
    out = header + rest;
    for (const std::string& l : doc.lines) out += l;
    out += doc.tail;
    return true;
  }
  // Each line without the blanks and NULs that end it.
  std::vector<std::string_view> text;
  text.reserve(doc.lines.size());
  std::size_t last = std::min(doc.source.size(), doc.lines.size());
  for (const std::string& l : doc.lines) {
    std::string_view t = l;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
    text.push_back(t);
    if (!t.empty()) last = std::max(last, text.size());
  }
  if (last > 0 && text[0].compare(0, kMagicLength, kMagic) == 0) {
    err = "its first line begins with MELTA77ED, which would make it read as an edit-field file";
    return false;
  }
  if (doc.bom) out = kBom;
  for (std::size_t i = 0; i < last; ++i) {
    if (i < doc.source.size() && i < doc.loaded.size() && doc.lines[i] == doc.loaded[i]) {
      out += doc.source[i];
      // The file's last line had no line end; a line may follow it now.
      if (!ends_with(doc.source[i], "\n")) out += line_end(doc, i, i + 1 < last, doc.source[i]);
      continue;
    }
    out += doc.raw_cp437 ? std::string(text[i]) : utf8_text_from_cp437(text[i]);
    out += line_end(doc, i, i + 1 < last, text[i]);
  }
  return true;
}

bool field_save(const std::string& path, const EditFieldDoc& doc, std::string& err) {
  std::string out;
  if (!field_text(doc, out, err)) {
    err = "the edit field " + path + " is not saved: " + err;
    return false;
  }
  if (!file_replace(path, out, err)) {
    err = "cannot save the edit field: " + err;
    return false;
  }
  return true;
}

}  // namespace host
