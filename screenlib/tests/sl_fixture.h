// A module of the screen library bound to an in-process host, with a fixed
// clock in UTC, and helpers for the host's texts, the kelmo file and the
// screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "runtime/module.h"
#include "runtime/tests/fixture.h"
#include "screenlib/kelmo.h"

namespace sl_test {

struct LibFixture : rt_test::ModuleFixture {
  std::string folder;

  void TearDown() override {
    // Leaves no kelmo stream open for the next test.
    if (sl::kelmo_stream_open()) {
      rt::host.kelmo_mode = 2;
      sl::kelmo_file_close();
    }
    rt_test::ModuleFixture::TearDown();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  // Binds with the given host values, fixes the clock at `now` (UTC) and
  // maps C: to a fresh folder.
  void start(const std::map<std::string, int>& values = {}, const char* now = "2026-12-21 18:32:54",
             const rt::ModuleSettings& settings = {}) {
    setenv("TZ", "UTC", 1);
    tzset();
    bind({" CMD"}, 1, 81, 100, settings, values);
    ASSERT_TRUE(pc::clock_fix(now));
    char name[] = "/tmp/screenlib_testXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    std::string err;
    ASSERT_TRUE(dos::map_drive(2, folder, err)) << err;
    dos::set_drive(2);
  }

  void params(const std::string& text) {
    ASSERT_TRUE(rt::host_text_store(rt::host.system_parameters, pc::kSystemParametersSize, text.c_str()));
  }

  // Writes the kelmo file C:\K.KEY and names it in the host.
  void kelmo_file(const std::string& bytes) {
    std::ofstream(folder + "/K.KEY", std::ios::binary) << bytes;
    ASSERT_TRUE(rt::host_text_store(rt::host.kelmo_file_name, pc::kKelmoFileNameSize, "C:\\K.KEY"));
  }
  std::string kelmo_file_bytes() {
    std::ifstream in(folder + "/K.KEY", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::uint8_t attr_at(int r, int c) { return pc::screen_cells()[((r - 1) * 80 + (c - 1)) * 2 + 1]; }
  std::uint8_t colour(char shadow) { return *rt::host_bytes(rt::host.shadow_attributes, static_cast<std::uint8_t>(shadow), 1); }
  int message_row() const { return layout.window_rows + 2; }
  // True when any screen row holds the text.
  bool screen_has(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (screen_row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace sl_test
