#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/data_set.h"
#include "data_fixture.h"

namespace {

using da::MISSING_VALUE;
using da_test::bytes;
using da_test::DataFileSpec;
using da_test::missing;
using da_test::num;
using da_test::text;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One variable of each storage type, a protected one and one of an unknown
// type; the header counts five observations, the file holds the rows given.
DataFileSpec typed(std::vector<std::vector<da_test::Cell>> rows) {
  DataFileSpec s;
  s.variables = {{"B", "1A- ", 0, ""}, {"I", "2A- ", 0, ""}, {"F", "4A- ", 0, ""}, {"D", "8A- ", 0, ""},
                 {"S", "SA- ", 6, ""},  {"P", "2AP ", 0, ""}, {"U", "XA- ", 2, ""}};
  s.rows = std::move(rows);
  s.observations = 5;
  return s;
}

enum Var : std::int16_t { B, I, F, D, S, P, U };

struct DataFileValues : da_test::DataFixture {
  da::DATA_FILE_DESC desc;
  void TearDown() override {
    da::datafile_close(&desc);
    da_test::DataFixture::TearDown();
  }
  void open_file(const DataFileSpec& spec, da::DataAccess access = da::DataAccess::kUpdate) {
    bind_data();
    write("T.DSF", spec);
    ASSERT_EQ(da::datafile_open_full("T", &desc, {.access = access}), 1);
  }
  double load(std::int32_t j, std::int16_t v) {
    double x = -12345;
    da::datafile_number_load(&desc, j, v, &x);
    return x;
  }
  // The bytes of field v of observation j, as the file now holds them.
  std::string field_bytes(std::int32_t j, std::int16_t v) {
    char buffer[256];
    da::datafile_field_read(&desc, j, v, buffer);
    return std::string(buffer, static_cast<std::size_t>(desc.field_lengths[v]));
  }
};

std::string le_float(float f) {
  const auto u = std::bit_cast<std::uint32_t>(f);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
  return s;
}

std::string le_double(double x) {
  const auto u = std::bit_cast<std::uint64_t>(x);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
  return s;
}

TEST_F(DataFileValues, LoadsEachStorageTypeWithItsMissingCode) {
  struct Case {
    da_test::Cell cell;
    Var v;
    double expected;
  };
  const Case cases[] = {
      {num(7), B, 7},           {num(0), B, 0},          {num(255), B, MISSING_VALUE},   {missing(), B, MISSING_VALUE},
      {num(-3), I, -3},         {num(-32768), I, -32768}, {num(32767), I, MISSING_VALUE},
      {num(1.5), F, 1.5},       {num(5e36), F, static_cast<double>(5e36f)},
      {num(1e38), F, MISSING_VALUE},  {num(2e37), F, MISSING_VALUE},
      {bytes("\x01\x02\x03\xFF"), F, MISSING_VALUE},  // byte 3 0xFF
      {bytes(le_float(-1e38f)), F, static_cast<double>(-1e38f)},
      {bytes(std::string("\x00\x00\xC0\x7F", 4)), F, MISSING_VALUE},  // a NaN
      {num(2.25), D, 2.25},     {num(1e306), D, MISSING_VALUE}, {num(-1e300), D, -1e300},
      {bytes(std::string("\x00\x00\x00\x00\x00\x00\xE0\xFF", 8)), D, MISSING_VALUE},
      {bytes(std::string("\x00\x00\x00\x00\x00\x00\xF0\xFF", 8)), D, MISSING_VALUE},
      {bytes(std::string("\x00\x00\x00\x00\x00\x00\xDF\xFF", 8)),
       D, std::bit_cast<double>(std::uint64_t{0xFFDF000000000000})},
      {bytes(std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8)), D, MISSING_VALUE},  // a NaN
      {text(" 12.5 "), S, 12.5}, {text("ABC"), S, 0},    {missing(), S, MISSING_VALUE},
      {text("-7"), S, -7},       {text("nan"), S, 0},    {text("inf"), S, 0},    {text("0x10"), S, 0},
      {num(3), U, MISSING_VALUE},
  };
  for (const Case& c : cases) {
    std::vector<da_test::Cell> row(7, num(1));
    row[c.v] = c.cell;
    open_file(typed({row}), da::DataAccess::kRead);
    EXPECT_EQ(load(1, c.v), c.expected) << "variable " << desc.names[c.v];
    da::datafile_close(&desc);
  }
}

// A file of one numeric variable holds its numbers one after the other; a
// run of them loads as each loads on its own: the missing codes, the
// numbers beside them and the NaNs alike, bit for bit.
TEST_F(DataFileValues, NumbersOneAfterTheOtherLoadAsOneByOne) {
  struct Type {
    const char* type;
    std::vector<da_test::Cell> cells;
  };
  const auto le64 = [](std::uint64_t u) { return bytes(le_double(std::bit_cast<double>(u))); };
  const Type types[] = {
      {"1A- ", {num(0), num(7), num(254), num(255), missing()}},
      {"2A- ", {num(-32768), num(-1), num(32766), num(32767), missing()}},
      {"4A- ", {num(1.5), num(1e37), num(2e37), bytes(std::string("\x00\x00\xC0\x7F", 4)), missing(),
                bytes(le_float(-1e38f))}},
      {"8A- ",
       {num(0.25), num(-0.0), num(1e306), num(-1e300), missing(), le64(0xFFE0000000000000), le64(0xFFDFFFFFFFFFFFFF),
        le64(0xFFF0000000000000), le64(0x7FF0000000000000), le64(0x7FF0000000000001), le64(0xFFF8000000000000),
        le64(0x8000000000000001), le64(0x7FEFFFFFFFFFFFFF)}},
  };
  for (const Type& t : types) {
    DataFileSpec spec;
    spec.variables = {{"X", t.type, 0, ""}};
    // Each cell at every place of a run of eight, so that the vector loop
    // meets it in each lane.
    for (int round = 0; round < 8; ++round)
      for (const da_test::Cell& c : t.cells) spec.rows.push_back({c});
    open_file(spec, da::DataAccess::kRead);
    const auto n = static_cast<std::int32_t>(spec.rows.size());
    for (std::int32_t first : {1, 2, 5}) {
      std::vector<double> run(static_cast<std::size_t>(n));
      da::datafile_numbers_load(&desc, first, n - first + 1, 0, run.data());
      for (std::int32_t j = first; j <= n; ++j) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(run[static_cast<std::size_t>(j - first)]),
                  std::bit_cast<std::uint64_t>(load(j, 0)))
            << "type " << t.type << ", observation " << j << " of a run from " << first;
      }
    }
    da::datafile_close(&desc);
  }
}

TEST_F(DataFileValues, RecordsPastTheEndReadAsFFBytes) {
  open_file(typed({{num(1), num(2), num(3), num(4), text("5"), num(6), num(7)}}), da::DataAccess::kRead);
  EXPECT_EQ(load(1, I), 2);
  EXPECT_EQ(load(4, B), MISSING_VALUE);
  EXPECT_EQ(load(4, F), MISSING_VALUE);
  EXPECT_EQ(load(4, D), MISSING_VALUE);
  EXPECT_EQ(load(4, I), -1);
  EXPECT_EQ(load(4, S), 0);
  EXPECT_EQ(field_bytes(4, S), std::string(6, '\xFF'));
  // Out of the file's reach, and a variable it does not have.
  EXPECT_EQ(load(2000000000, D), MISSING_VALUE);
  EXPECT_EQ(load(1, 7), MISSING_VALUE);
  EXPECT_EQ(load(1, -1), MISSING_VALUE);
}

TEST_F(DataFileValues, SavesByTheStorageTypeTable) {
  struct Case {
    Var v;
    double x;
    const char* text;
    std::string stored;
    double reloaded;
  };
  const Case cases[] = {
      {B, -0.5, nullptr, "\xFF", MISSING_VALUE},
      {B, 254.9, nullptr, "\xFE", 254},
      {B, 0, nullptr, std::string(1, '\0'), 0},
      {B, 256, nullptr, "\xFF", MISSING_VALUE},
      {B, kNaN, nullptr, "\xFF", MISSING_VALUE},
      {B, MISSING_VALUE, nullptr, "\xFF", MISSING_VALUE},
      {I, -3.7, nullptr, "\xFD\xFF", -3},
      {I, 1e5, nullptr, "\xFF\x7F", MISSING_VALUE},
      {I, -32768.5, nullptr, "\xFF\x7F", MISSING_VALUE},
      {I, -32768, nullptr, std::string("\x00\x80", 2), -32768},
      {I, kNaN, nullptr, "\xFF\x7F", MISSING_VALUE},
      {I, MISSING_VALUE, nullptr, "\xFF\x7F", MISSING_VALUE},
      {F, 0.1, nullptr, le_float(0.1f), static_cast<double>(0.1f)},
      {F, 1e38, nullptr, le_float(1e38f), MISSING_VALUE},
      {F, 1e39, nullptr, le_float(1e38f), MISSING_VALUE},
      {F, -1e39, nullptr, le_float(1e38f), MISSING_VALUE},
      {F, kNaN, nullptr, le_float(1e38f), MISSING_VALUE},
      {F, MISSING_VALUE, nullptr, le_float(1e38f), MISSING_VALUE},
      {D, 2.5, nullptr, le_double(2.5), 2.5},
      {D, MISSING_VALUE, nullptr, le_double(1e306), MISSING_VALUE},
      {D, kNaN, nullptr, std::string(8, '\xFF'), MISSING_VALUE},
      {D, kInf, nullptr, std::string(8, '\xFF'), MISSING_VALUE},
      {S, 0, "AB", "AB    ", 0},
      {S, 0, "12.5", "12.5  ", 12.5},
      {S, 0, "ABCDEFGH", "ABCDEF", 0},
      {S, 0, nullptr, "      ", MISSING_VALUE},
      {P, 9, nullptr, std::string("\x09\x00", 2), 9},  // protection is the caller's part
  };
  for (const Case& c : cases) {
    open_file(typed({std::vector<da_test::Cell>(7, num(1)), std::vector<da_test::Cell>(7, num(1))}));
    EXPECT_EQ(da::datafile_number_save(&desc, 2, c.v, c.x, c.text), 1) << desc.names[c.v] << " " << c.x;
    EXPECT_EQ(load(2, c.v), c.reloaded) << desc.names[c.v] << " " << c.x;
    EXPECT_EQ(field_bytes(2, c.v), c.stored) << desc.names[c.v] << " " << c.x;
    // The neighbours stay as they were.
    EXPECT_EQ(load(1, c.v), 1);
    da::datafile_close(&desc);
  }
}

TEST_F(DataFileValues, RefusedSavesWriteNothing) {
  open_file(typed({std::vector<da_test::Cell>(7, num(1))}));
  const std::string before = da_test::file_read(host_file("T.DSF"));
  answer();
  EXPECT_EQ(da::datafile_number_save(&desc, 0, B, 5), -1);
  EXPECT_EQ(keys_left(), 0);
  EXPECT_NE(screen_text().find("MELTA 77K saving error!"), std::string::npos);
  EXPECT_EQ(da::datafile_number_save(&desc, 1, U, 5), -1);
  EXPECT_EQ(da::datafile_number_save(&desc, 1, 7, 5), -1);
  EXPECT_EQ(da::datafile_field_write(&desc, 1, -1, "X"), -1);
  da::datafile_close(&desc);
  EXPECT_EQ(da_test::file_read(host_file("T.DSF")), before);
}

TEST_F(DataFileValues, FieldsAreReadAndWrittenAsTheyAre) {
  open_file(typed({std::vector<da_test::Cell>(7, num(1)), {num(1), num(1), num(1), num(1), text("OSLO")}}));
  char buffer[256];
  ASSERT_EQ(da::datafile_field_read(&desc, 2, S, buffer), 1);
  EXPECT_STREQ(buffer, "OSLO  ");
  EXPECT_EQ(da::datafile_field_write(&desc, 2, S, "AB"), 1);  // shorter: padded
  EXPECT_EQ(field_bytes(2, S), "AB    ");
  EXPECT_EQ(da::datafile_field_write(&desc, 2, S, "ABCDEFGHIJ"), 1);
  EXPECT_EQ(field_bytes(2, S), "ABCDEF");
  // Reads and writes interleave over the same and adjacent bytes.
  for (int round = 0; round < 3; ++round) {
    for (std::int16_t v : {B, I, D}) {
      EXPECT_EQ(da::datafile_number_save(&desc, 1, v, round * 10 + v), 1);
      EXPECT_EQ(load(1, v), round * 10 + v);
    }
  }
  // A save past the last record extends the file.
  EXPECT_EQ(da::datafile_number_save(&desc, 4, I, 77), 1);
  EXPECT_EQ(load(4, I), 77);
}

// Loads come from blocks of records read ahead: whatever the order of the
// loads, and with writes between them, they give what the file holds.
TEST_F(DataFileValues, BlockReadsFollowTheFileInAnyOrder) {
  DataFileSpec spec;
  spec.variables = {{"X", "8A- ", 0, ""}, {"K", "2A- ", 0, ""}, {"T", "SA- ", 3, ""}};
  constexpr std::int32_t n = 20000;  // 260 KB of records: several blocks
  for (std::int32_t j = 1; j <= n; ++j) spec.rows.push_back({num(j), num(j % 1000), text("abc")});
  open_file(spec);
  ASSERT_GT(static_cast<std::int64_t>(n) * desc.record_length, 3 * da::DATAFILE_BLOCK_SIZE);
  std::int32_t order[] = {1, 2, n, n - 1, 7, 16000, 5041, 5042, 5043, 2};
  for (std::int32_t j = 1; j <= n; ++j) ASSERT_EQ(load(j, 0), j) << j;
  for (std::int32_t j = n; j >= 1; --j) ASSERT_EQ(load(j, 1), j % 1000) << j;
  for (std::int32_t j : order) EXPECT_EQ(load(j, 0), j) << j;
  for (std::int32_t k = 0, j = 1; k < 3000; ++k, j = (j * 7919) % n + 1) ASSERT_EQ(load(j, 0), j) << j;
  // Read, write and read again record by record, as DATE converts.
  for (std::int32_t j = 1; j <= n; ++j) {
    ASSERT_EQ(load(j, 1), j % 1000) << j;
    ASSERT_EQ(da::datafile_number_save(&desc, j, 1, -j % 1000), 1) << j;
    ASSERT_EQ(da::datafile_field_write(&desc, j, 2, j % 2 ? "odd" : "evn"), 1) << j;
    ASSERT_EQ(load(j, 1), -j % 1000) << j;
    ASSERT_EQ(load(j, 0), j) << j;
  }
  for (std::int32_t j : order) {
    EXPECT_EQ(load(j, 1), -j % 1000) << j;
    EXPECT_EQ(field_bytes(j, 2), j % 2 ? "odd" : "evn") << j;
  }
  // Past the end: 0xFF bytes, until a write makes the file longer; the bytes
  // between the old end and that write then read as the file has them.
  EXPECT_EQ(load(n + 1, 1), -1);
  EXPECT_EQ(da::datafile_number_save(&desc, n + 3, 1, 44), 1);
  EXPECT_EQ(load(n + 1, 1), 0);
  EXPECT_EQ(load(n + 3, 1), 44);
  EXPECT_EQ(load(n + 4, 1), -1);
  da::datafile_close(&desc);
  // The file holds what the loads said.
  ASSERT_EQ(da::datafile_open_full("T", &desc, {}), 1);
  for (std::int32_t j : order) EXPECT_EQ(load(j, 1), -j % 1000) << j;
  EXPECT_EQ(load(n + 3, 1), 44);
}

// A run of one variable's values comes straight from the record block: it
// gives what loading value after value gives, with the same reads of the
// file, across blocks, missing codes and a last record cut short.
TEST_F(DataFileValues, RunLoadsGiveWhatLoadsOneByOneGive) {
  constexpr std::int32_t n = 9000;  // records of 25 bytes: several blocks
  std::vector<std::vector<da_test::Cell>> rows;
  for (std::int32_t j = 1; j <= n; ++j) {
    const double x = j % 11 == 0 ? -j / 4.0 : j * 0.5;
    const bool gone = j % 7 == 0;
    rows.push_back({gone ? missing() : num(j % 255), gone ? missing() : num(x), gone ? missing() : num(x),
                    j % 13 == 0 ? bytes(std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8)) : num(x),
                    gone ? missing() : j % 5 == 0 ? text("x1") : num(j), num(j % 100), num(1)});
  }
  DataFileSpec spec = typed(rows);
  spec.observations = n;
  std::string file = da_test::data_file_bytes(spec);
  file.resize(file.size() - 10);  // the last record keeps its first 15 bytes
  bind_data();
  ASSERT_TRUE(da_test::file_write(host_file("T.DSF"), file));
  ASSERT_EQ(da::datafile_open_full("T", &desc, {}), 1);
  ASSERT_EQ(desc.observation_count, n);
  const std::int32_t per_block = desc.block_capacity / desc.record_length;
  ASSERT_LT(3 * per_block, n);

  struct Run {
    std::int32_t first, count;
  };
  // From the start past the end, runs ending and beginning at block
  // boundaries and across them, one value, none, and the last records.
  const Run runs[] = {{1, n + 3},         {1, per_block},      {per_block, 2},  {per_block + 1, per_block},
                      {2 * per_block - 5, 3 * per_block}, {4000, 1}, {4000, 0}, {n - 2, 5}};
  // A second opening loads value by value what the first loads in runs.
  da::DATA_FILE_DESC one;
  ASSERT_EQ(da::datafile_open_full("T", &one, {}), 1);
  for (std::int16_t v = 0; v <= 7; ++v) {
    for (const Run& r : runs) {
      std::vector<double> bulk(static_cast<std::size_t>(r.count) + 1, -12345);
      da::datafile_numbers_load(&desc, r.first, r.count, v, bulk.data());
      for (std::int32_t i = 0; i < r.count; ++i) {
        double x = -12345;
        da::datafile_number_load(&one, r.first + i, v, &x);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(bulk[static_cast<std::size_t>(i)]), std::bit_cast<std::uint64_t>(x))
            << "variable " << v << ", observation " << r.first + i;
      }
      EXPECT_EQ(bulk.back(), -12345) << "nothing beyond the run";
      EXPECT_EQ(desc.block_start, one.block_start);
      EXPECT_EQ(desc.block_length, one.block_length);
      EXPECT_EQ(desc.block_from_file, one.block_from_file);
    }
  }
  da::datafile_close(&one);
  // The last record, cut short: the bytes it lost read as 0xFF.
  double last[3];
  da::datafile_numbers_load(&desc, n, 1, D, &last[0]);
  da::datafile_numbers_load(&desc, n, 1, S, &last[1]);
  da::datafile_numbers_load(&desc, n, 1, P, &last[2]);
  EXPECT_EQ(last[0], n * 0.5);
  EXPECT_EQ(last[1], 0);
  EXPECT_EQ(last[2], -1);
}

TEST_F(DataFileValues, ByteCacheAndMissingHelpers) {
  open_file(typed({std::vector<da_test::Cell>(7, num(1))}));
  std::uint8_t header[15];
  EXPECT_EQ(da::datafile_bytes_read(&desc, header, 14, 0), 14);
  EXPECT_EQ(std::memcmp(header, "MELTA 77K DATA", 15), 0);  // NUL appended
  EXPECT_EQ(desc.cached_position, 14);
  EXPECT_EQ(desc.last_operation, da::DATAFILE_OP_READ);
  da::datafile_rewind(&desc);
  EXPECT_EQ(desc.cached_position, 0);
  EXPECT_EQ(desc.last_operation, da::DATAFILE_OP_NONE);
  std::uint8_t tail[5];
  EXPECT_EQ(da::datafile_bytes_read(&desc, tail, 4, 1 << 20), 0);
  EXPECT_EQ(std::memcmp(tail, "\xFF\xFF\xFF\xFF", 5), 0);

  const std::uint8_t f1[4] = {0, 0, 0, 0xFF}, f2[4] = {0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(da::float_is_missing(f1), 1);
  EXPECT_EQ(da::float_is_missing(f2), 0);
  const std::uint8_t d1[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0xFF}, d2[8] = {0, 0, 0, 0, 0, 0, 0xDF, 0xFF};
  EXPECT_EQ(da::double_is_missing(d1), 1);
  EXPECT_EQ(da::double_is_missing(d2), 0);
  std::uint8_t block[32] = {};
  EXPECT_EQ(da::missing_value_set(block), 1);
  double x;
  std::memcpy(&x, block + 22, 8);
  EXPECT_EQ(x, MISSING_VALUE);
}

}  // namespace
