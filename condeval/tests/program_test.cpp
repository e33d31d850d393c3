// Runs the condeval program on a shared image, the way the data library
// starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/image.h"
#include "platform/state.h"

namespace {

// Each test gets a new image with a 768-byte buffer in it. The program receives only the buffer's
// far address as text and edits the buffer, which the test then reads directly.
struct Program : ::testing::Test {
  std::uint8_t* buffer = nullptr;
  char address[16] = {};

  void SetUp() override {
    std::string err;
    ASSERT_TRUE(pc::image_create(err)) << err;
    ASSERT_TRUE(dos::map_drive(25, MELTA_BIN_DIR, err)) << err;
    ASSERT_TRUE(dos::set_program_folder(MELTA_BIN_DIR));
    const std::uint32_t lin = pc::shared_arena_alloc(768);
    ASSERT_NE(lin, 0u);
    const pc::FarPtr p = pc::linear_far(lin);
    std::snprintf(address, sizeof address, "%04X:%04X", pc::far_seg(p), pc::far_off(p));
    buffer = pc::image_linear(lin, 768);
  }
  void TearDown() override { pc::image_release(); }

  void put(const std::string& text) {
    // The zero fill ends the text and removes what a longer earlier one left behind.
    std::memset(buffer, 0, 768);
    std::memcpy(buffer, text.data(), text.size());
  }
  std::string text() const {
    const char* p = reinterpret_cast<const char*>(buffer);
    return std::string(p, strnlen(p, 768));
  }
  int run(const std::vector<std::string>& args) { return dos::spawn_wait("Z:\\CONDEVAL.EXE", args); }
};

TEST_F(Program, RewritesTheBufferInPlace) {
  put("!(A*B)+(C+D)*E");
  EXPECT_EQ(run({address}), 0);
  EXPECT_EQ(text(), "!A+!B+C*E+D*E");
  put("(A+B");
  EXPECT_EQ(run({address}), 1);
  EXPECT_EQ(text(), "");
}

TEST_F(Program, ReadsAtMost767Characters) {
  // With no NUL in the buffer, the program takes the first 767 characters as one name and writes
  // its terminator over the last 'A'.
  std::memset(buffer, 'A', 768);
  EXPECT_EQ(run({address}), 0);
  EXPECT_EQ(text(), std::string(767, 'A'));
  EXPECT_EQ(buffer[767], 0);
}

TEST_F(Program, RefusesBadArgumentsWithoutWriting) {
  put("(A)");
  // In order: no argument, one too many, a short offset, no colon, and a well-formed address whose
  // 768 bytes would run past offset 0xFFFF (0xFE00 + 0x300 = 0x10100).
  const std::vector<std::vector<std::string>> bad = {
      {}, {address, address}, {"C000:00"}, {"786432"}, {"FFFF:FE00"}};
  for (const auto& args : bad) {
    EXPECT_EQ(run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(text(), "(A)");
  }
  // Started without the image's name: no buffer to reach.
  const std::string name = std::getenv(pc::kImageEnv);
  // The spawned program has to start without the variable, so it is removed for this one run and
  // restored from the copy in name.
  unsetenv(pc::kImageEnv);
  EXPECT_EQ(run({address}), 2);
  setenv(pc::kImageEnv, name.c_str(), 1);
  EXPECT_EQ(text(), "(A)");
}

}  // namespace
