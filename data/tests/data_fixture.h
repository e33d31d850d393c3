// A module bound to an in-process host whose drive C: is a scratch folder,
// the data path being "C:\".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_set_open.h"
#include "data/writer/data_file_writer.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/keyboard.h"
#include "runtime/module.h"
#include "runtime/tests/fixture.h"

namespace da_test {

struct DataFixture : rt_test::ModuleFixture {
  std::string folder;

  void TearDown() override {
    dos::close_all();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    rt_test::ModuleFixture::TearDown();
  }

  // Binds to a field of the given lines and maps C: to a fresh folder.
  void bind_data(const std::vector<std::string>& lines = {" CMD"}, const rt::ModuleSettings& settings = {},
                 const std::map<std::string, int>& values = {}, int edit_lines = 100, int width = 81) {
    bind(lines, 1, width, edit_lines, settings, values);
    if (folder.empty()) {
      char name[] = "/tmp/data_tests.XXXXXX";
      ASSERT_NE(mkdtemp(name), nullptr);
      folder = name;
    }
    std::string err;
    ASSERT_TRUE(dos::map_drive(2, folder, err)) << err;
    ASSERT_TRUE(dos::set_drive(2));
    rt::host_text_store(rt::host.data_path, pc::kDataPathSize, "C:\\");
  }

  std::string host_file(const std::string& name) const { return folder + "/" + name; }

  void write(const std::string& name, const DataFileSpec& spec) {
    ASSERT_TRUE(file_write(host_file(name), data_file_bytes(spec)));
  }

  // The host's kelmo memory up to its NUL.
  std::string kelmo_memory() const {
    char text[pc::kKelmoMemorySize];
    rt::host_text_copy(rt::host.kelmo_memory, text, sizeof text);
    return text;
  }

  std::string active_name() const {
    char text[pc::kActiveDataNameSize];
    rt::host_text_copy(rt::host.active_data_name, text, sizeof text);
    return text;
  }

  // Sets the host's active data name.
  void set_active_name(const char* name) { rt::host_text_store(rt::host.active_data_name, pc::kActiveDataNameSize, name); }

  // Every screen row, each ending in a new line.
  std::string screen_text() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += screen_row(r) + "\n";
    return s;
  }

  // Queues one key for a report that waits for it.
  void answer() { pc::kbd_push('x'); }
  // Keys still waiting: a report that waited took one.
  int keys_left() const { return pc::kbd_count(); }
};

// The same with one data set, closed after each test.
struct DataSetFixture : DataFixture {
  da::DATA_SET d;

  void TearDown() override {
    da::data_set_close(&d);
    DataFixture::TearDown();
  }
};

// The error tag text of code, area and message, as the library writes it.
inline std::string tag(int code, const std::string& area, const std::string& message) {
  return "\xFE\xFE\xFE@" + std::to_string(code) + "@" + area + "@" + message + "@";
}

}  // namespace da_test
