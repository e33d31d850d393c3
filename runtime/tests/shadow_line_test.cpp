// The shadow-line lookup: the shadow index names a stored shadow line, or
// the line has none.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/edit_field.h"
#include "runtime/module.h"
#include "runtime/tests/fixture.h"

namespace {

using ShadowLine = rt_test::ModuleFixture;

TEST_F(ShadowLine, OnlyAStoredShadowLineCounts) {
  bind({" X", " Y", " Z"}, 1, 81, 10);  // edit lines 1-10, shadow lines 11-42
  struct Case {
    std::uint16_t line;
    std::uint16_t entry;
    std::uint16_t shadow;
  };
  const Case cases[] = {
      {1, 11, 11}, {2, 42, 42}, {3, 0, 0}, {1, 10, 0}, {2, 43, 0}, {3, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    std::memcpy(rt::host_bytes(rt::host.shadow_index, c.line * 2u, 2), &c.entry, 2);
    EXPECT_EQ(rt::shadow_line_of(c.line), c.shadow) << c.entry;
  }
  EXPECT_EQ(rt::shadow_line_of(0), 0);
  EXPECT_EQ(rt::shadow_line_of(11), 0);  // not an edit line
}

}  // namespace
