// Matrix files: the input is the file, opened as a data set by a name
// holding ".M"; the row label and the columns tried (the first few and the
// last) of the rows tried are loaded as numbers and as texts.
//
// Oracles: texts end within their buffers; the variables are CASE and one
// 8-character name per column.
#include <cstring>
#include <string>
#include <vector>

#include "data/data_set_open.h"
#include "data/writer/data_file_writer.h"
#include "fuzz/data_loads.h"
#include "fuzz/harness.h"

namespace {

constexpr char kFile[] = "FUZZ.MAT";

// Rows that begin before the end of a file of `size` bytes.
std::int64_t rows_held(const da::DATA_SET& d, std::size_t size) {
  const std::int64_t first = d.file.first_record_offset;
  const std::int64_t row = static_cast<std::int64_t>(d.variable_count) * 8;
  if (row <= 0 || static_cast<std::int64_t>(size) <= first) return 0;
  return (static_cast<std::int64_t>(size) - first + row - 1) / row;
}

// A matrix file of the writer with its header replaced by `header` (padded
// to 128 bytes with `pad`) and text records inserted after it.
std::string with_header(std::string file, const std::string& header, char pad,
                        const std::vector<std::string>& records = {}) {
  std::string head = header;
  head.resize(128, pad);
  std::string texts;
  for (std::string r : records) {
    r.resize(128, ' ');
    texts += r;
  }
  return head + texts + file.substr(128);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fz::host_bind({" MATRIX"}) ||
      !fz::scratch_write(kFile, std::string_view(reinterpret_cast<const char*>(data), size))) {
    return 0;
  }
  da::DATA_SET d;
  if (da::data_set_open_read("fuzz.mat", &d) < 0) return 0;
  FUZZ_CHECK(d.kind == da::DATA_KIND_MATRIX && d.variable_count >= 1);
  FUZZ_CHECK(std::strcmp(d.names[0], "CASE    ") == 0);
  for (std::int16_t c = 1; c < d.variable_count; ++c) {
    FUZZ_CHECK(std::strlen(d.names[c]) == 8 && std::strcmp(d.type_strings[c], "8A- ") == 0);
  }
  fz::data_set_check_loads(&d, fz::observations_to_try(d, rows_held(d, size)));
  da::data_set_close(&d);
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  using da_test::matrix_file_bytes;
  const std::string square = matrix_file_bytes({"X", "Y 2", "LONGLABEL"}, {"ROW1", "12.5", "-3"},
                                               {{1, 0.5, -2}, {3, 1e300, 0}, {-0.0, 7, 8}});
  const std::string one = matrix_file_bytes({"R"}, {"A"}, {{42}});
  const std::string pair = matrix_file_bytes({"A", "B"}, {"R1"}, {{1, 2}});
  return {
      square,
      one,
      matrix_file_bytes({}, {}, {}),
      with_header(one, "MATRIX77D 1 1 2 8 8 0", ' ', {"Correlations", ""}),
      with_header(square, "MATRIX77D,3,3,0,8,8,0", '\0'),
      // Column labels of 10 characters: each read from its own slot.
      with_header(pair.substr(0, 128) + "A         B         " + pair.substr(128 + 16), "MATRIX77D 1 2 0 8 10 0", ' '),
  };
}
