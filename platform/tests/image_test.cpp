#include "platform/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/state.h"

namespace {

struct ImageTest : ::testing::Test {
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(pc::image_create_private(err)) << err;
  }
  void TearDown() override { pc::image_release(); }
};

TEST_F(ImageTest, FarPointerArithmetic) {
  EXPECT_EQ(pc::far_linear(pc::far_ptr(0xB800, 0)), 0xB8000u);
  // Segment times 16 plus offset: 0x12340 + 0x10 = 0x12350.
  EXPECT_EQ(pc::far_linear(pc::far_ptr(0x1234, 0x0010)), 0x12350u);
  EXPECT_EQ(pc::far_linear(pc::far_ptr(0xFFFF, 0x0010)), 0x100000u);
  EXPECT_EQ(pc::far_linear(pc::far_ptr(0xFFFF, 0xFFFF)), 0x10FFEFu);
  // Many segment:offset pairs name one address, so the round trip is compared in linear form.
  EXPECT_EQ(pc::far_linear(pc::linear_far(0x10FFEF)), 0x10FFEFu);
}

TEST_F(ImageTest, ResolutionStaysInsideTheImage) {
  // FFFF:0010 is the first byte above 1 MiB: inside, no wrap to 0.
  std::uint8_t* hi = pc::image_far(pc::far_ptr(0xFFFF, 0x0010), 1);
  ASSERT_NE(hi, nullptr);
  EXPECT_EQ(hi, pc::image_base() + 0x100000);
  // The last byte resolves; one more does not.
  EXPECT_NE(pc::image_far(pc::far_ptr(0xFFFF, 0xFFFF), 1), nullptr);
  EXPECT_EQ(pc::image_far(pc::far_ptr(0xFFFF, 0xFFFF), 2), nullptr);
  EXPECT_EQ(pc::image_far(pc::far_ptr(0xFFFF, 0xFFFF), 1, 1), nullptr);
  EXPECT_EQ(pc::image_linear(pc::kImageSize, 1), nullptr);
  // An empty range may start right at the end.
  EXPECT_NE(pc::image_linear(pc::kImageSize, 0), nullptr);
  // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check of the plain sum would let it through; the
  // next-but-one line's 0xFFFFFFFF + 1 wraps to 0.
  EXPECT_EQ(pc::image_linear(0xFFFFFFFFu, 2), nullptr);
  EXPECT_EQ(pc::image_far(pc::far_ptr(0x1000, 0), 0xFFFFFFFFu, 1), nullptr);
}

TEST_F(ImageTest, BoundedStringLength) {
  std::uint8_t* end = pc::image_linear(pc::kImageSize - 3, 3);
  end[0] = 'a';
  end[1] = 'b';
  end[2] = 'c';  // no NUL before the end of the image
  EXPECT_EQ(pc::image_strnlen(pc::linear_far(pc::kImageSize - 3), 100), 3);
  EXPECT_EQ(pc::image_strnlen(pc::linear_far(pc::kImageSize - 3), 2), 2);
  // FFFF:FFFF is the image's last byte, the 'c' stored above.
  EXPECT_EQ(pc::image_strnlen(pc::far_ptr(0xFFFF, 0xFFFF) + 0, 10), 1);
}

TEST_F(ImageTest, SharedArenaAllocatesUntilFull) {
  pc::platform_state().shared_arena_next = 0;
  std::uint32_t a = pc::shared_arena_alloc(768);
  EXPECT_EQ(a, pc::kSharedArenaBase);
  EXPECT_EQ(pc::shared_arena_alloc(1), pc::kSharedArenaBase + 768);
  // A request that does not fit gives 0 and no block.
  EXPECT_EQ(pc::shared_arena_alloc(pc::kSharedArenaEnd), 0u);
}

// A program takes the image its creator stamped, and refuses one without
// the stamp, keeping nothing of it mapped.
TEST(ImageAttach, TakesOnlyAStampedImage) {
  std::string err;
  ASSERT_TRUE(pc::image_create(err)) << err;
  EXPECT_EQ(std::memcmp(pc::platform_state().magic, pc::kImageStamp, sizeof pc::kImageStamp), 0);
  // What a child inherits: a descriptor of the image, while this one lets go.
  auto hand_over = [] {
    const int fd = dup(std::atoi(std::getenv(pc::kImageEnv)));
    pc::image_release();
    setenv(pc::kImageEnv, std::to_string(fd).c_str(), 1);
  };
  hand_over();
  ASSERT_TRUE(pc::image_attach(err)) << err;
  pc::platform_state().magic[7] = '0';
  hand_over();
  EXPECT_FALSE(pc::image_attach(err));
  EXPECT_NE(err.find("not melta's image (it lacks the stamp MELTAPC1)"), std::string::npos) << err;
  EXPECT_EQ(pc::image_base(), nullptr);
  close(std::atoi(std::getenv(pc::kImageEnv)));
  unsetenv(pc::kImageEnv);
}

TEST(ImageNoMap, NothingResolvesWithoutAnImage) {
  EXPECT_EQ(pc::image_far(pc::far_ptr(0x1000, 0), 1), nullptr);
  // -1 tells an unresolved pointer from an empty string, which has length 0.
  EXPECT_EQ(pc::image_strnlen(pc::far_ptr(0x1000, 0), 4), -1);
}

}  // namespace
