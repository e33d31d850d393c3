// A walk's files closed in batches: the descriptors of the files closed
// are all given back, no other descriptor is touched however the numbers
// interleave, and a full descriptor table still lets a file open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_stream.h"
#include "platform/tests/descriptor_limit.h"
#include "platform/tests/dos_fixture.h"

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

struct DosClose : DosFixture {
  dos::WalkRef folder;
  void SetUp() override {
    DosFixture::SetUp();
    for (int i = 0; i < 40; ++i) put("F" + std::to_string(100 + i) + ".TXT", std::to_string(i));
    folder = dos::walk_open("C:\\*.*");
    ASSERT_NE(folder, nullptr);
  }
  // The walk's file k opened, or nullptr.
  dos::File* open(std::size_t k) {
    bool given = false;
    return dos::walk_fopen(*folder, dos::walk_entries(*folder).at(k), 0, "rb", given);
  }
};

TEST_F(DosClose, EveryDescriptorOfAClosedFileIsGivenBackAndNoOther) {
  // Numbers of the walk's files with the caller's own between them.
  std::vector<int> files, own;
  for (std::size_t k = 0; k < 12; ++k) {
    dos::File* f = open(k);
    ASSERT_NE(f, nullptr);
    files.push_back(f->fd);
    if (k % 3 == 1) own.push_back(dup(0));
    EXPECT_EQ(dos::fclose(f), 0);
  }
  for (std::size_t k = 12; k < 40; ++k) {
    dos::File* f = open(k);
    ASSERT_NE(f, nullptr);
    files.push_back(f->fd);
    EXPECT_EQ(dos::fgetc(f), std::to_string(k)[0]);
    EXPECT_EQ(dos::fclose(f), 0);
  }
  dos::detail::closes_finish();
  for (int fd : own) EXPECT_TRUE(is_open(fd)) << fd;
  for (int fd : files) {
    bool owned = false;
    for (int o : own) owned = owned || o == fd;
    if (!owned) {
      EXPECT_FALSE(is_open(fd)) << fd;
    }
  }
  for (int fd : own) close(fd);
}

TEST_F(DosClose, AFullTableStillLetsTheNextFileOpen) {
  DescriptorLimit limit(128);
  for (std::size_t k = 0; k < 4; ++k) {
    dos::File* f = open(k);
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
  }
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  dos::File* f = open(4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fgetc(f), '4');
  dos::fclose(f);
  for (int fd : taken) close(fd);
}

}  // namespace
