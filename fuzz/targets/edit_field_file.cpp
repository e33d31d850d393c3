// Edit-field files as melta reads and writes them: the input is the file's
// bytes, read as UTF-8 text and as raw CP437 bytes (the file reading and
// replacing around these is the host's and takes no part).
//
// Oracles: every loaded line is as wide as the field; a field that loads is
// saved (only a plain field whose first line begins with MELTA77ED, which
// can follow a byte-order mark, is refused), and what was saved loads again
// in the same way with the same lines (a plain field without its trailing
// blanks and empty lines, as it is saved), the same line ends and mark, or
// the same record header rest and tail; saving that again gives the same
// bytes.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "host/field.h"

namespace {

constexpr char kName[] = "IN.EDT";
constexpr char kMagic[] = "MELTA77ED";

// The lines as a plain save keeps them: trailing blanks and NULs, and
// trailing empty lines, dropped.
std::vector<std::string> plain_lines(const host::EditFieldDoc& doc) {
  std::vector<std::string> out;
  for (std::string l : doc.lines) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\0')) l.pop_back();
    out.push_back(l);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// True for a plain field that a save refuses, as it would read as a record
// file.
bool reads_as_records(const host::EditFieldDoc& doc) {
  return !doc.record_format && !plain_lines(doc).empty() && doc.lines[0].compare(0, sizeof kMagic - 1, kMagic) == 0;
}

void round_trip(const std::string& bytes, bool raw_cp437) {
  host::EditFieldDoc doc;
  std::string err;
  if (!host::field_parse(bytes, kName, host::kPlainWidthDefault, doc, err, raw_cp437)) return;
  FUZZ_CHECK(doc.line_width >= 2 && doc.line_width <= host::kFieldWidthMax);
  FUZZ_CHECK(!doc.record_format || doc.line_width >= host::kRecordWidthMin);
  for (const std::string& l : doc.lines) FUZZ_CHECK(l.size() == static_cast<std::size_t>(doc.line_width));

  std::string first;
  if (!host::field_text(doc, first, err)) {
    FUZZ_CHECK(reads_as_records(doc) && doc.bom);
    return;
  }
  host::EditFieldDoc again;
  FUZZ_CHECK(host::field_parse(first, kName, host::kPlainWidthDefault, again, err, raw_cp437));
  FUZZ_CHECK(again.record_format == doc.record_format);
  if (doc.record_format) {
    FUZZ_CHECK(again.line_width == doc.line_width && again.lines == doc.lines);
    FUZZ_CHECK(again.header_rest == doc.header_rest && again.tail == doc.tail);
  } else {
    FUZZ_CHECK(plain_lines(again) == plain_lines(doc));
    FUZZ_CHECK(again.raw_cp437 == raw_cp437 && again.bom == doc.bom);
    // CR LF line ends are kept; a raw line ending in CR makes them.
    if (!plain_lines(doc).empty()) FUZZ_CHECK(again.crlf == doc.crlf || (raw_cp437 && again.crlf));
  }
  std::string second;
  FUZZ_CHECK(host::field_text(again, second, err) && second == first);
}

host::EditFieldDoc record_field(int width, const std::vector<std::string>& lines) {
  host::EditFieldDoc doc;
  doc.record_format = true;
  doc.line_width = width;
  doc.lines = lines;
  for (std::string& l : doc.lines) l.resize(static_cast<std::size_t>(width), ' ');
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  round_trip(bytes, false);
  round_trip(bytes, true);
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds = {
      " MOMENTL X\n DATA X: 1 2 3\n\nA label line   \n",
      "\r\n plain lines with CR LF\r\n",
      "\xEF\xBB\xBF \xC3\xA4 \xE2\x94\x80\xE2\x94\x80 \xE2\x99\xAA\n \xC3\x9F\n",
      " \x84 \xC4\xC4 raw bytes\r\n",
  };
  // Record fields as melta saves them.
  std::string err, text;
  host::EditFieldDoc doc = record_field(20, {" SAVE WORK / Budget", "A  second line", ""});
  if (host::field_text(doc, text, err)) seeds.push_back(text);
  doc = record_field(255, {std::string(255, 'x')});
  doc.header_rest = "kept";
  doc.tail = "\x1A";
  if (host::field_text(doc, text, err)) seeds.push_back(text);
  return seeds;
}
