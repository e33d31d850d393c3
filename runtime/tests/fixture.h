// A module bound to an in-process host: a private image, a host table built
// the way melta builds it, and the module's view bound to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/table.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/state.h"
#include "platform/video.h"
#include "runtime/module.h"

namespace rt_test {

struct ModuleFixture : ::testing::Test {
  host::HostLayout layout;
  host::EditFieldDoc doc;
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
    doc = host::EditFieldDoc{};
    doc.line_width = width;
    for (std::string l : lines) {
      l.resize(static_cast<std::size_t>(width), ' ');
      doc.lines.push_back(l);
    }
    host::HostSettings hs;
    hs.edit_lines = edit_lines;
    hs.current_line = current;
    hs.data_path = "C:\\";
    hs.values = values;
    ASSERT_TRUE(host::host_table_build(doc, hs, layout, err)) << err;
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
