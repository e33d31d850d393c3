// Data files: the input is the file. It is opened with each set of the
// opening's flags and through the data-set layer, and the variables tried
// (the first few and the last) of the observations tried are loaded as
// numbers and as texts.
//
// Oracles: texts end within their buffers; the count of observations never
// claims records that lie wholly past the end of the file; in an update
// opening a value or text saved back into its field loads again unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/data_set_open.h"
#include "data/writer/data_file_writer.h"
#include "fuzz/data_loads.h"
#include "fuzz/harness.h"
#include "platform/host_objects.h"
#include "runtime/module.h"

namespace {

constexpr char kFile[] = "FUZZ.DSF";
constexpr char kName[] = "FUZZ";  // completed to C:\FUZZ.DSF

using da::DataAccess;
constexpr da::DataOpenOptions kOpenings[] = {
    {false, false, false, DataAccess::kRead},
    {true, true, true, DataAccess::kRead},
    {false, false, true, DataAccess::kUpdate},
    {true, false, false, DataAccess::kUpdate},
};

// Records that begin before the end of a file of `size` bytes.
std::int64_t records_held(const da::DATA_FILE_DESC& f, std::size_t size) {
  const std::int64_t first = f.first_record_offset;
  if (f.record_length <= 0 || static_cast<std::int64_t>(size) <= first) return 0;
  return (static_cast<std::int64_t>(size) - first + f.record_length - 1) / f.record_length;
}

// The arrays of an open file hold texts of the lengths its header gives.
void file_arrays_check(const da::DATA_FILE_DESC& f, bool full_names) {
  const std::size_t name_length = full_names ? static_cast<std::size_t>(f.name_field_length) : 8;
  for (std::int16_t v = 0; v < f.variable_count; ++v) {
    FUZZ_CHECK(std::strlen(f.names[v]) <= name_length);
    FUZZ_CHECK(std::strlen(f.type_strings[v]) <= static_cast<std::size_t>(f.information_length - 4));
  }
  for (std::int16_t i = 0; f.text_lines && i < f.text_line_count; ++i) {
    FUZZ_CHECK(std::strlen(f.text_lines[i]) <= static_cast<std::size_t>(f.text_line_length));
  }
}

// True for the storage types whose values survive a save unchanged.
bool numeric_type(char type) { return type == '1' || type == '2' || type == '4' || type == '8'; }

// Writes the text of each field of the first records back into it: a text
// without NULs reads again as it was.
void field_round_trip(da::DATA_FILE_DESC* f, std::int32_t j, std::int16_t v) {
  char before[256], after[256];
  da::datafile_field_read(f, j, v, before);
  if (da::datafile_field_write(f, j, v, before) < 0) return;
  da::datafile_field_read(f, j, v, after);
  if (std::strlen(before) == static_cast<std::size_t>(f->field_lengths[v])) FUZZ_CHECK(std::strcmp(before, after) == 0);
}

// Saves each value of the first records back into its field and loads it
// again: a number must come back as it was, and so must a text.
void save_round_trip(da::DATA_FILE_DESC* f, std::int64_t held) {
  for (std::int32_t j = 1; j <= held && j <= 8; ++j) {
    for (std::int32_t v : fz::variables_to_try(f->variable_count)) {
      if (v < 0 || v >= f->variable_count) continue;
      if (!numeric_type(f->type_strings[v][da::TYPE_STORAGE])) {
        field_round_trip(f, j, v);
        continue;
      }
      double before = 0, after = 0;
      da::datafile_number_load(f, j, v, &before);
      if (da::datafile_number_save(f, j, v, before) < 0) continue;
      da::datafile_number_load(f, j, v, &after);
      // An infinity read from an '8' field is saved as the missing code.
      if (std::isfinite(before)) FUZZ_CHECK(before == after);
    }
  }
}

void file_loads(da::DATA_FILE_DESC* f, std::int64_t held) {
  for (std::int32_t v : fz::variables_to_try(f->variable_count)) {
    const auto var = static_cast<std::int16_t>(v);
    const bool inside = v >= 0 && v < f->variable_count;
    const std::size_t room = inside ? static_cast<std::size_t>(f->field_lengths[v]) + 1 : 1;
    const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(held, INT32_MAX - 1));
    for (std::int32_t j : {-1, 0, 1, 2, last, last + 1, INT32_MAX}) {
      double x = 0;
      da::datafile_number_load(f, j, var, &x);
      fz::GuardedBuffer text(room);
      da::datafile_field_read(f, j, var, text.data());
      FUZZ_CHECK(text.holds_text());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!fz::host_bind({" DATAFILE"}) || !fz::scratch_write(kFile, bytes)) return 0;

  for (const da::DataOpenOptions& o : kOpenings) {
    da::DATA_FILE_DESC f;
    if (da::datafile_open_full(kName, &f, o) < 0) {
      FUZZ_CHECK(f.stream == nullptr);
      continue;
    }
    const std::int64_t held = records_held(f, size);
    FUZZ_CHECK(f.observation_count <= held);
    file_arrays_check(f, o.full_names);
    file_loads(&f, held);
    if (o.access == DataAccess::kUpdate) save_round_trip(&f, held);
    da::datafile_close(&f);
    fz::scratch_write(kFile, bytes);
  }

  // The data-set layer, with the failures written as error tags the second
  // time.
  for (int kelmo : {0, 2}) {
    rt::host.kelmo_mode = static_cast<std::int16_t>(kelmo);
    da::DATA_SET d;
    const bool all = kelmo != 0;
    if (da::data_set_open_full(kName, &d, {all, all, all, DataAccess::kRead}) >= 0) {
      const std::int64_t held = records_held(d.file, size);
      fz::data_set_check_loads(&d, fz::observations_to_try(d, held));
      da::data_set_close(&d);
    }
    char tag[pc::kKelmoMemorySize];
    FUZZ_CHECK(rt::host_text_copy(rt::host.kelmo_memory, tag, sizeof tag) < sizeof tag);
  }
  rt::host.kelmo_mode = 0;
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  using namespace da_test;
  std::vector<std::string> seeds;

  DataFileSpec all = spec_from_rows(
      {{"BYTE", "1A- ", 0, "one byte"}, {"SHORT", "2A-I"}, {"SINGLE", "4A-R"}, {"DOUBLE", "8W-R"}, {"NAME", "SA-N", 6}},
      {{"7", "-3", "2.5", "1e10", "Anna"}, {"?", "?", "?", "?", "?"}, {"255", "32767", "-1e37", "-0.125", "  12.5"}});
  all.text_lines = {"Panel study 1996", "", "  Wave   2 "};
  seeds.push_back(data_file_bytes(all));

  DataFileSpec slots = spec_from_rows({{"X", "8A- "}, {"Y", "2P-O", 5}}, {{"1", "2"}, {"3", "4"}});
  slots.slots = 5;
  slots.name_field_length = 24;
  slots.type_length = 6;
  slots.record_padding = 3;
  seeds.push_back(data_file_bytes(slots));

  DataFileSpec empty = spec_from_rows({{"T", "SA- ", 12}}, {});
  empty.text_line_length = 40;
  empty.text_lines = {"no observations"};
  seeds.push_back(data_file_bytes(empty));

  // A last record cut short: its missing bytes read as 0xFF.
  std::string cut = data_file_bytes(spec_from_rows({{"A", "8A- "}, {"B", "4A- "}}, {{"1", "2"}, {"3", "4"}}));
  cut.resize(cut.size() - 5);
  seeds.push_back(cut);
  return seeds;
}
