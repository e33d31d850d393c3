#include "data/data_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "data/data_set.h"
#include "data_fixture.h"

namespace {

using da_test::bytes;
using da_test::DataFileSpec;
using da_test::missing;
using da_test::num;
using da_test::tag;
using da_test::text;

// Three variables of two observations, two text lines, room for four.
DataFileSpec sample() {
  DataFileSpec s;
  s.variables = {{"AGE", "2A- ", 0, "years of age"}, {"INCOME", "8W-R", 0, "per year"}, {"CITY", "S--N", 6, ""}};
  s.rows = {{num(31), num(2500.5), text("OSLO")}, {num(47), missing(), text("BERGEN")}};
  s.text_lines = {"Survey 1977", "second line"};
  s.slots = 4;
  return s;
}

struct DataFileOpen : da_test::DataFixture {
  da::DATA_FILE_DESC desc;
  void TearDown() override {
    da::datafile_close(&desc);
    da_test::DataFixture::TearDown();
  }
  // Opens with the failure's key answered in advance.
  std::int16_t open(const char* name, da::DataOpenOptions options = {}) {
    answer();
    const std::int16_t r = da::datafile_open_full(name, &desc, options);
    pc::kbd_reset();
    return r;
  }
};

TEST_F(DataFileOpen, CompletesNamesWithTheDataPathAndExtension) {
  bind_data();
  struct Case {
    const char* data_path;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\", "X", "C:\\X.DSF"},
      {"C:\\D\\", "SALES", "C:\\D\\SALES.DSF"},
      {"C:\\", "A:X", "A:X.DSF"},
      {"C:\\", "A:SALES", "A:SALES.DSF"},
      {"C:\\", "X.DAT", "C:\\X.DAT"},
      {"C:\\", "X.M", "C:\\X.M"},
      {"C:\\", "X.ABCD", "C:\\X.ABCD.DSF"},
      {"C:\\", "A:.", "A:."},   // shorter than four characters
      {"C:\\", "A:", "A:.DSF"},
      {"", "X", "X.DSF"},
  };
  for (const Case& c : cases) {
    rt::host_text_store(rt::host.data_path, pc::kDataPathSize, c.data_path);
    char path[da::DATA_FILE_PATH_SIZE];
    da::datafile_fopen(c.name, &desc, path, sizeof path, da::DataAccess::kRead);
    EXPECT_STREQ(path, c.path) << c.name;
    da::datafile_close(&desc);
  }
}

TEST_F(DataFileOpen, APathThatDoesNotFitIsAnOpenFailure) {
  bind_data();
  write("X.DSF", sample());
  char small[8];
  EXPECT_EQ(da::datafile_fopen("X", &desc, small, sizeof small, da::DataAccess::kRead), -1);  // "C:\X.DSF" needs 9 bytes
  EXPECT_EQ(desc.stream, nullptr);
  char exact[9];
  EXPECT_EQ(da::datafile_fopen("X", &desc, exact, sizeof exact, da::DataAccess::kRead), 1);
  da::datafile_close(&desc);

  // A long name is refused with the opening's own message, bounded.
  const std::string name(400, 'N');
  EXPECT_EQ(open(name.c_str()), -1);
  EXPECT_EQ(std::string(rt::message_buffer).rfind("\nCannot open Melta data file C:\\NNN", 0), 0u);
  EXPECT_LT(std::strlen(rt::message_buffer), sizeof rt::message_buffer);
}

TEST_F(DataFileOpen, OpensAWellFormedFile) {
  bind_data();
  write("SURVEY.DSF", sample());
  ASSERT_EQ(open("SURVEY", {.text_lines = true}), 1);
  EXPECT_EQ(active_name(), "SURVEY");
  EXPECT_EQ(desc.variable_count, 3);
  EXPECT_EQ(desc.descriptor_slots, 4);
  EXPECT_EQ(desc.observation_count, 2);
  EXPECT_EQ(desc.record_length, 16);
  EXPECT_STREQ(desc.names[0], "AGE     ");
  EXPECT_STREQ(desc.names[1], "INCOME  ");
  EXPECT_STREQ(desc.type_strings[1], "8W-R");
  EXPECT_STREQ(desc.type_strings[2], "S--N");
  EXPECT_EQ(desc.field_positions[2], 10);
  EXPECT_EQ(desc.field_lengths[2], 6);
  ASSERT_NE(desc.text_lines, nullptr);
  EXPECT_STREQ(desc.text_lines[0], "Survey 1977");
  EXPECT_STREQ(desc.text_lines[1], "second line");
  da::datafile_close(&desc);

  ASSERT_EQ(open("SURVEY", {.all_slots = true, .full_names = true}), 1);
  EXPECT_EQ(desc.text_lines, nullptr);
  EXPECT_STREQ(desc.names[0], "AGE     years of");
  // Slots 3 and 4 have room but no variable.
  ASSERT_NE(desc.names[3], nullptr);
  ASSERT_NE(desc.type_strings[3], nullptr);
  EXPECT_STREQ(desc.names[3], "");
}

TEST_F(DataFileOpen, StarOpensTheActiveDataSet) {
  bind_data();
  write("SALES.DSF", sample());
  set_active_name("SALES");
  ASSERT_EQ(open("*"), 1);
  EXPECT_EQ(active_name(), "SALES");
  EXPECT_EQ(desc.variable_count, 3);
}

TEST_F(DataFileOpen, OpeningFailuresAreShownOrTagged) {
  for (int mode : {0, 2}) {
    bind_data({" CMD"}, {}, {{"kelmo_mode", mode}});
    da_test::file_write(host_file("TEXT.DSF"), "just some text, no data file at all");
    set_active_name("OLD");

    answer();
    EXPECT_EQ(da::datafile_open_full("MISSING", &desc, {}), -1);
    EXPECT_EQ(active_name(), "OLD");
    if (mode == 2) {
      EXPECT_EQ(kelmo_memory(), tag(1, "FILE OPEN", "Cannot open Melta data file C:\\MISSING.DSF!"));
      EXPECT_EQ(keys_left(), 1);
    } else {
      EXPECT_STREQ(rt::message_buffer, "\nCannot open Melta data file C:\\MISSING.DSF!");
      EXPECT_EQ(keys_left(), 0);
      EXPECT_EQ(rt::host.message_shadow, '7');
    }
    pc::kbd_reset();

    answer();
    EXPECT_EQ(da::datafile_open_full("TEXT", &desc, {}), -1);
    EXPECT_EQ(active_name(), "TEXT");  // the file opened, so it is the active data set
    EXPECT_EQ(desc.stream, nullptr);
    if (mode == 2) {
      EXPECT_EQ(kelmo_memory(), tag(2, "FILE OPEN", "C:\\TEXT.DSF is not a Melta data file!"));
      EXPECT_EQ(keys_left(), 1);
    } else {
      EXPECT_STREQ(rt::message_buffer, "\nC:\\TEXT.DSF is not a Melta data file!");
      EXPECT_EQ(keys_left(), 0);
    }
    pc::kbd_reset();
  }
}

TEST_F(DataFileOpen, RefusesMalformedHeadersAndDescriptors) {
  const DataFileSpec spec = sample();
  using Patch = std::function<void(std::string&)>;
  auto header16 = [](std::size_t at, std::int16_t v) -> Patch { return [=](std::string& b) { da_test::put16(b, at, v); }; };
  auto header32 = [](std::size_t at, std::int32_t v) -> Patch { return [=](std::string& b) { da_test::put32(b, at, v); }; };
  auto descriptor16 = [&spec](std::size_t i, std::size_t at, std::int16_t v) -> Patch {
    const std::size_t offset = da_test::descriptor_offset(spec, i) + at;
    return [=](std::string& b) { da_test::put16(b, offset, v); };
  };
  struct Case {
    const char* what;
    Patch patch;
  };
  const Case cases[] = {
      {"zero record length", header16(da_test::kRecordLengthAt, 0)},
      {"negative record length", header16(da_test::kRecordLengthAt, -16)},
      {"more variables than slots", header16(da_test::kVariablesAt, 5)},
      {"negative slots", header16(da_test::kSlotsAt, -1)},
      {"negative variables", header16(da_test::kVariablesAt, -1)},
      {"negative observations", header32(da_test::kObservationsAt, -1)},
      {"negative name field", header16(da_test::kNameFieldLengthAt, -1)},
      {"name field above 255", header16(da_test::kNameFieldLengthAt, 256)},
      {"type string of 3", header16(da_test::kInformationLengthAt, 7)},
      {"negative information length", header16(da_test::kInformationLengthAt, -4)},
      {"negative text lines", header16(da_test::kTextLineCountAt, -1)},
      {"negative text length", header16(da_test::kTextLineLengthAt, -1)},
      {"text length above 255", header16(da_test::kTextLineLengthAt, 256)},
      {"negative text offset", header32(da_test::kTextOffsetAt, -1)},
      {"negative descriptor offset", header32(da_test::kDescriptorOffsetAt, -64)},
      {"negative record offset", header32(da_test::kRecordOffsetAt, -1)},
      {"descriptors beyond 32 bits", header32(da_test::kDescriptorOffsetAt, 0x7FFFFFF0)},
      {"field above 255", [&](std::string& b) {
         descriptor16(2, 2, 300)(b);
         da_test::put16(b, da_test::kRecordLengthAt, 400);
       }},
      {"field past its record", descriptor16(2, 2, 7)},
      {"field at a negative position", descriptor16(0, 0, -2)},
      {"negative field length", descriptor16(2, 2, -1)},
      {"double field of 4 bytes", descriptor16(1, 2, 4)},
      {"integer field of 1 byte", descriptor16(0, 2, 1)},
      {"header cut short", [](std::string& b) { b.resize(20); }},
  };
  for (const Case& c : cases) {
    bind_data();
    std::string file = da_test::data_file_bytes(spec);
    c.patch(file);
    ASSERT_TRUE(da_test::file_write(host_file("BAD.DSF"), file));
    EXPECT_EQ(open("BAD"), -1) << c.what;
    EXPECT_STREQ(rt::message_buffer, "\nC:\\BAD.DSF is not a Melta data file!") << c.what;
    EXPECT_EQ(desc.stream, nullptr) << c.what;
    EXPECT_EQ(desc.names, nullptr) << c.what;
  }
  // The unpatched file opens, with the fields as they were.
  bind_data();
  ASSERT_TRUE(da_test::file_write(host_file("GOOD.DSF"), da_test::data_file_bytes(spec)));
  EXPECT_EQ(open("GOOD", {.all_slots = true, .full_names = true, .text_lines = true}), 1);
}

// Observations whose record lies wholly past the end of the file are not
// there, whatever the header claims; a last, partial record is, its missing
// bytes reading as 0xFF.
TEST_F(DataFileOpen, TheObservationCountIsHeldAtTheRecordsTheFileHas) {
  const DataFileSpec spec = sample();  // two records of 16 bytes
  const std::string whole = da_test::data_file_bytes(spec);
  const std::size_t first = da_test::record_offset(spec, 1);
  struct Case {
    const char* what;
    std::int32_t claimed;
    std::size_t size;
    std::int32_t count;
  };
  const Case cases[] = {
      {"2^31 - 1 claimed", INT32_MAX, whole.size(), 2},
      {"one flipped bit", 2 | (1 << 30), whole.size(), 2},
      {"fewer claimed than held", 1, whole.size(), 1},
      {"a partial last record", INT32_MAX, whole.size() - 3, 2},
      {"ends with the first record", INT32_MAX, first + 16, 1},
      {"no records at all", INT32_MAX, first, 0},
  };
  for (const Case& c : cases) {
    bind_data();
    std::string file = whole;
    da_test::put32(file, da_test::kObservationsAt, c.claimed);
    file.resize(c.size);
    ASSERT_TRUE(da_test::file_write(host_file("B.DSF"), file));
    ASSERT_EQ(open("B"), 1) << c.what;
    EXPECT_EQ(desc.observation_count, c.count) << c.what;
    da::datafile_close(&desc);
  }
  // The partial record keeps what it has; the rest reads as 0xFF.
  std::string file = whole;
  da_test::put32(file, da_test::kObservationsAt, INT32_MAX);
  file.resize(file.size() - 3);
  ASSERT_TRUE(da_test::file_write(host_file("B.DSF"), file));
  ASSERT_EQ(open("B"), 1);
  char city[256];
  ASSERT_EQ(da::datafile_field_read(&desc, 2, 2, city), 1);
  EXPECT_EQ(std::string(city, 6), "BER\xFF\xFF\xFF");
  double age = 0;
  da::datafile_number_load(&desc, 2, 0, &age);
  EXPECT_EQ(age, 47);
}

TEST_F(DataFileOpen, BlocksBeyond64KAreALackOfMemory) {
  struct Case {
    const char* what;
    da::DataOpenOptions options;
    std::function<void(DataFileSpec&, std::string&)> build;
  };
  const Case cases[] = {
      {"names of 6000 slots", {.all_slots = true},
       [](DataFileSpec&, std::string& b) { da_test::put16(b, da_test::kSlotsAt, 6000); }},
      {"300 text lines of 255", {.text_lines = true},
       [](DataFileSpec&, std::string& b) {
         da_test::put16(b, da_test::kTextLineCountAt, 300);
         da_test::put16(b, da_test::kTextLineLengthAt, 255);
       }},
      {"type strings of 252 in 300 slots", {.all_slots = true},
       [](DataFileSpec& s, std::string& b) {
         s.type_length = 252;
         s.slots = 300;
         b = da_test::data_file_bytes(s);
       }},
  };
  for (const Case& c : cases) {
    bind_data();
    DataFileSpec spec = sample();
    std::string file = da_test::data_file_bytes(spec);
    c.build(spec, file);
    ASSERT_TRUE(da_test::file_write(host_file("BIG.DSF"), file));
    EXPECT_EQ(open("BIG", c.options), -1) << c.what;
    EXPECT_STREQ(rt::message_buffer, "\nNot enough memory!") << c.what;
    EXPECT_EQ(desc.stream, nullptr) << c.what;
    // Without the flag that needs the big block the same file opens.
    EXPECT_EQ(open("BIG"), 1) << c.what;
    da::datafile_close(&desc);
  }
}

TEST_F(DataFileOpen, ReopensForWriting) {
  bind_data();
  write("X.DSF", sample());
  ASSERT_EQ(open("X"), 1);
  // Opened for reading only: a save cannot write.
  EXPECT_EQ(da::datafile_number_save(&desc, 1, 0, 5), -1);
  ASSERT_EQ(da::datafile_reopen_write("X", &desc), 1);
  EXPECT_EQ(da::datafile_number_save(&desc, 1, 0, 5), 1);
  double x = 0;
  da::datafile_number_load(&desc, 1, 0, &x);
  EXPECT_EQ(x, 5);
}

TEST_F(DataFileOpen, AFailedReopenLeavesNoStream) {
  for (int mode : {0, 2}) {
    bind_data({" CMD"}, {}, {{"kelmo_mode", mode}});
    write("RO.DSF", sample());
    ASSERT_EQ(open("RO"), 1);
    ASSERT_EQ(chmod(host_file("RO.DSF").c_str(), 0444), 0);
    answer();
    EXPECT_EQ(da::datafile_reopen_write("RO", &desc), -1);
    if (mode == 2) {
      EXPECT_EQ(kelmo_memory(), tag(1, "FILE OPEN", "Cannot write to data C:\\RO.DSF"));
    } else {
      EXPECT_STREQ(rt::message_buffer, "\nCannot write to data C:\\RO.DSF");
    }
    EXPECT_EQ(desc.stream, nullptr);
    double x = 0;
    da::datafile_number_load(&desc, 1, 0, &x);
    EXPECT_EQ(x, da::MISSING_VALUE);
    EXPECT_EQ(da::datafile_number_save(&desc, 1, 0, 5), -1);
    da::datafile_close(&desc);  // nothing left to close twice
    da::datafile_close(&desc);
    pc::kbd_reset();
    chmod(host_file("RO.DSF").c_str(), 0644);
  }
}

}  // namespace
