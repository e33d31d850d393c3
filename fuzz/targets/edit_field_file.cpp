// Edit-field files as melta loads and saves them: the input is the file.
//
// Oracles: every loaded line is as wide as the field; a field that loads is
// saved, and what was saved loads again with the same lines (a plain field
// without its trailing blanks and empty lines, as it is saved) in the same
// format; saving that again gives the same bytes.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "host/field.h"

namespace {

constexpr int kMinWidth = 81;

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

// The field as it would be saved in the given format.
std::string saved_text(const host::EditFieldDoc& doc, const std::string& path) {
  std::string err;
  FUZZ_CHECK(host::field_save(fz::scratch_file(path), doc, err));
  return fz::scratch_read(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::scratch_root();
  if (!fz::scratch_write("IN.EDT", std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  host::EditFieldDoc doc;
  std::string err;
  if (!host::field_load(fz::scratch_file("IN.EDT"), kMinWidth, doc, err)) return 0;
  FUZZ_CHECK(doc.line_width >= 2 && doc.line_width <= 255);
  for (const std::string& l : doc.lines) FUZZ_CHECK(l.size() == static_cast<std::size_t>(doc.line_width));

  const std::string first = saved_text(doc, "SAVED.EDT");
  host::EditFieldDoc again;
  FUZZ_CHECK(host::field_load(fz::scratch_file("SAVED.EDT"), kMinWidth, again, err));
  FUZZ_CHECK(again.record_format == doc.record_format);
  if (doc.record_format) {
    FUZZ_CHECK(again.line_width == doc.line_width && again.lines == doc.lines);
  } else {
    FUZZ_CHECK(plain_lines(again) == plain_lines(doc));
  }
  FUZZ_CHECK(saved_text(again, "AGAIN.EDT") == first);
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds = {
      " MOMENTL X\n DATA X: 1 2 3\n\nA label line   \n",
      "\r\n plain lines with CR LF\r\n",
  };
  // Record fields as melta saves them.
  host::EditFieldDoc doc;
  doc.record_format = true;
  doc.line_width = 20;
  doc.lines = {" SAVE WORK / Budget ", "A  second line      ", std::string(20, ' ')};
  fz::scratch_root();
  seeds.push_back(saved_text(doc, "SEED.EDT"));
  doc.line_width = 255;
  doc.lines = {std::string(255, 'x')};
  seeds.push_back(saved_text(doc, "SEED.EDT"));
  return seeds;
}
