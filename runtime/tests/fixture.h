// A module bound to an in-process host: a private image, a host table built
// the way melta builds it, and the module's view bound to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/state.h"
#include "platform/video.h"
#include "runtime/module.h"

namespace rt_test {

// What the tests read of the host they are bound to: where its table, edit
// text and shadow index lie, and the shape of its field and window.
struct TestHostLayout {
  pc::FarPtr table = 0;
  std::uint32_t edit_text = 0;     // linear address of edit line 1
  std::uint32_t shadow_index = 0;  // linear address of the 16-bit array
  int line_width = 0;
  int window_rows = 0;
  int window_columns = 0;
};

// Builds the host table and every object it points to in the mapped image,
// as melta builds them, for a field of the given lines (control column
// first, blank-padded or cut to width characters) with at least edit_lines
// lines, the current line `current`, the data path "C:\" and the value
// entries set by name. Returns false with a reason. It stands beside the
// host in tests/support/ (library module_host), so that the libraries'
// tests use melta's own table without including from above.
bool test_host_build(const std::vector<std::string>& lines, int current, int width, int edit_lines,
                     const std::map<std::string, int>& values, TestHostLayout& out, std::string& err);

struct ModuleFixture : ::testing::Test {
  TestHostLayout layout;
  char argument[16] = {};

  void TearDown() override { pc::image_release(); }

  // Binds a module to a field of the given lines (control column first) with
  // the current line `current`.
  void bind(const std::vector<std::string>& lines, int current = 1, int width = 81, int edit_lines = 100,
            const rt::ModuleSettings& settings = {}, const std::map<std::string, int>& values = {}) {
    std::string err;
    ASSERT_TRUE(pc::image_create_private(err)) << err;
    pc::kbd_reset();
    pc::video_reset();
    ASSERT_TRUE(test_host_build(lines, current, width, edit_lines, values, layout, err)) << err;
    std::snprintf(argument, sizeof argument, "%u", static_cast<unsigned>(layout.table));
    rt::module_start(argument, settings);
  }

  // Text of screen row r (from 1), trailing blanks removed.
  std::string screen_row(int r) const {
    std::string s;
    const std::uint8_t* cells = pc::screen_cells();
    for (int c = 0; c < pc::kScreenCols; ++c) s.push_back(static_cast<char>(cells[((r - 1) * pc::kScreenCols + c) * 2]));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Edit line j as the host holds it, trailing blanks removed.
  std::string line(int j) const {
    const std::uint8_t* p = pc::image_linear(layout.edit_text + static_cast<std::uint32_t>(j - 1) * static_cast<std::uint32_t>(layout.line_width),
                                             static_cast<std::uint32_t>(layout.line_width));
    std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(layout.line_width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  void keys(std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t w : words) pc::kbd_push(w);
  }
};

}  // namespace rt_test
