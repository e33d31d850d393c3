// INDEX's comments from file headers: the input is a file, read as an
// edit-field file, a data file, a matrix file (as .MAT, then as .M) and a
// pixel file, with the widest comment column and with a narrow one.
//
// Oracle: every comment ends within its kCommentMax + 1 bytes and is no
// wider than the comment column.
#include <cstring>
#include <string>
#include <vector>

#include "data/writer/data_file_writer.h"
#include "fuzz/harness.h"
#include "host/field.h"
#include "modules/index/index.h"
#include "runtime/line_text.h"

namespace idx {
INDEX_STATE ix{};
}  // namespace idx

namespace {

constexpr const char* kTypes[] = {"EDT", "DSF", "MAT", "M", "MPX"};

void comment_check(idx::Files& record, const char* type, std::int16_t width) {
  std::snprintf(record.type, sizeof record.type, "%s", type);
  idx::ix.comment_width = width;
  static_assert(sizeof(rt::LineText) == idx::kCommentMax + 1);
  fz::GuardedBuffer comment(sizeof(rt::LineText));
  idx::file_comment_get(*reinterpret_cast<rt::LineText*>(comment.data()));
  FUZZ_CHECK(comment.holds_text());
  FUZZ_CHECK(std::strlen(comment.data()) <= static_cast<std::size_t>(width));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fz::host_bind({" INDEX"})) return 0;
  fz::scratch_clear();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* type : kTypes) {
    if (std::strcmp(type, "MAT") != 0) fz::scratch_write(std::string("FUZZ.") + type, bytes);
  }
  idx::Files record{};
  std::snprintf(record.name, sizeof record.name, "FUZZ.");
  record.read_comment = 1;
  idx::ix.current = &record;
  // At the widest comment column first, the matrix file being there as .M
  // only; then at a narrow one, with the .MAT file.
  for (const char* type : kTypes) comment_check(record, type, idx::kCommentMax);
  fz::scratch_write("FUZZ.MAT", bytes);
  for (const char* type : kTypes) comment_check(record, type, static_cast<std::int16_t>(size % 60));
  idx::ix.current = nullptr;
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  host::EditFieldDoc doc;
  doc.record_format = true;
  doc.line_width = 40;
  doc.lines = {" SAVE WORK / Budget plan", " second line"};
  for (std::string& l : doc.lines) l.resize(40, ' ');
  fz::scratch_root();
  std::string err;
  if (host::field_save(fz::scratch_file("SEED.EDT"), doc, err)) seeds.push_back(fz::scratch_read("SEED.EDT"));

  // A data file of fewer than 255 bytes has no comment.
  da_test::DataFileSpec data = da_test::spec_from_rows({{"X", "8A- "}}, std::vector<std::vector<std::string>>(20, {"1"}));
  data.text_lines = {"  Panel   study 1996 ", "", "Wave 2"};
  seeds.push_back(da_test::data_file_bytes(data));

  std::string matrix = "MATRIX77D 1 1 2 8 8 0";
  matrix.resize(128, ' ');
  matrix += std::string("Correlations") + std::string(116, ' ') + std::string(128, ' ');
  seeds.push_back(matrix + da_test::matrix_file_bytes({"A"}, {"R"}, {{1}}).substr(128));

  seeds.push_back(std::string("\xA5\x82\x12\x00\x80\x02\xE0\x01", 8));
  seeds.push_back(std::string("\x10\x00", 2));
  return seeds;
}
