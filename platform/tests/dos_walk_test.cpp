// Folder walks held to the full lookups: on a tree with links in and out of
// the drive, a linked folder, long names under aliases, hidden and system
// files (some beside other programs' attributes), a device and a FIFO, a
// read-only file and paths at and past the longest DOS path, every folder
// the walk reaches lists what findfirst lists, every entry opens through
// the walk as fopen opens its full name, and every subfolder is entered
// where findfirst can search it; the names refused for their length are
// counted once each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/tests/dos_fixture.h"

namespace {

// The masks a walk's callers search with.
constexpr std::uint8_t kMasks[] = {0, dos::kAttrDirectory, dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory};

struct DosWalk : DosFixture {
  int checked_files = 0, checked_folders = 0;

  void SetUp() override {
    DosFixture::SetUp();
    namespace fs = std::filesystem;
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    fs::create_directories(c + "/" + deep + "/GGGGGGGG");
    fs::create_directories(c + "/SUB/INNER");
    fs::create_directories(top + "/outside");
    put("A.TXT", "a");
    put("Long Report 2025.txt", "long one");
    put("Long Report 2026.txt", "long two");
    put("lower.txt", "lower");
    put(".dotfile", "dot");
    put("HID.TXT", "hidden");
    put("SYS.TXT", "system");
    put("RO.TXT", "read-only");
    put("SUB/X.TXT", "x");
    put("SUB/INNER/Y.TXT", "y");
    put(deep + "/F.TXT", "fits");
    put(deep + "/TOOLONG1.TXT", "too long");
    put(deep + "/Another long name.txt", "too long under an alias");
    put(deep + "/GGGGGGGG/G.TXT", "below");
    std::ofstream(top + "/outside/secret") << "secret";
    ASSERT_EQ(setxattr((c + "/HID.TXT").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    ASSERT_EQ(setxattr((c + "/SYS.TXT").c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0);
    // Attributes of other programs: alone, before ours, and so many that
    // their names fill more than a short list holds.
    put("OTHER.TXT", "other");
    put("HID2.TXT", "hidden behind another attribute");
    put("HID3.TXT", "hidden behind many");
    ASSERT_EQ(setxattr((c + "/OTHER.TXT").c_str(), "user.other", "x", 1, 0), 0);
    ASSERT_EQ(setxattr((c + "/HID2.TXT").c_str(), "user.other", "x", 1, 0), 0);
    ASSERT_EQ(setxattr((c + "/HID2.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
    for (int i = 0; i < 12; ++i) {
      const std::string name = "user.another-program-keeps-this-" + std::to_string(i);
      ASSERT_EQ(setxattr((c + "/HID3.TXT").c_str(), name.c_str(), "x", 1, 0), 0);
    }
    ASSERT_EQ(setxattr((c + "/HID3.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
    ASSERT_EQ(chmod((c + "/RO.TXT").c_str(), 0444), 0);
    ASSERT_EQ(symlink("SUB/X.TXT", (c + "/INLINK.TXT").c_str()), 0);
    ASSERT_EQ(symlink((top + "/outside/secret").c_str(), (c + "/OUTLINK.TXT").c_str()), 0);
    ASSERT_EQ(symlink("SUB", (c + "/DIRLINK").c_str()), 0);
    ASSERT_EQ(mkfifo((c + "/FIFO").c_str(), 0644), 0);
    ASSERT_EQ(mknod((c + "/DEV").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
  }

  // The entries findfirst gives for the folder's full name with the mask,
  // "." and ".." left out.
  static std::vector<std::string> found(const std::string& folder, std::uint8_t mask) {
    std::vector<std::string> out;
    dos::FindData fd;
    const std::string pattern = folder + (folder.back() == '\\' ? "" : "\\") + "*.*";
    for (int r = dos::findfirst(pattern.c_str(), &fd, mask); r == 0; r = dos::findnext(&fd))
      if (fd.name[0] != '.') out.push_back(fd.name);
    return out;
  }

  // The walk's answers for the folder named text against the full lookups,
  // then the same for every subfolder the walk enters.
  void check(const dos::WalkFolder& folder, const std::string& text) {
    ++checked_folders;
    const std::vector<dos::WalkEntry>& entries = dos::walk_entries(folder);
    for (std::uint8_t mask : kMasks) {
      std::vector<std::string> walked;
      for (const dos::WalkEntry& e : entries) {
        if (!dos::walk_matches(e, "*.*", mask)) continue;
        bool given = e.attrib & dos::kAttrDirectory;
        if (!given) dos::OwnedFile f(dos::walk_fopen(folder, e, mask, "rb", given));
        if (given) walked.push_back(e.name);
      }
      EXPECT_EQ(walked, found(text, mask)) << text << " mask " << int(mask);
    }
    const std::string prefix = text + (text.back() == '\\' ? "" : "\\");
    for (const dos::WalkEntry& e : entries) {
      const std::string full = prefix + e.name;
      if (e.attrib & dos::kAttrDirectory) {
        const dos::WalkRef child = dos::walk_child(folder, e, "*.*");
        dos::FindData fd;
        const bool listed = dos::findfirst((full + "\\*.*").c_str(), &fd, dos::kAttrDirectory) == 0;
        dos::find_close(&fd);
        EXPECT_EQ(child != nullptr, listed) << full;
        if (child) check(*child, full);
        continue;
      }
      ++checked_files;
      bool given = false;
      const dos::OwnedFile walked(dos::walk_fopen(folder, e, kMasks[2], "rb", given));
      const dos::OwnedFile direct(dos::fopen(full.c_str(), "rb"));
      EXPECT_TRUE(given) << full;
      EXPECT_EQ(walked != nullptr, direct != nullptr) << full;
      if (walked && direct) {
        EXPECT_TRUE(dos::same_file(walked.get(), full.c_str())) << full;
        char a[64] = {}, b[64] = {};
        EXPECT_EQ(dos::fread(a, 1, sizeof a, walked.get()), dos::fread(b, 1, sizeof b, direct.get())) << full;
        EXPECT_STREQ(a, b) << full;
      }
    }
  }
};

TEST_F(DosWalk, EveryAnswerIsTheFullLookupsAnswer) {
  const dos::WalkRef root = dos::walk_open("C:\\*.*");
  ASSERT_NE(root, nullptr);
  dos::long_names_clear();
  check(*root, "C:\\");
  EXPECT_EQ(checked_folders, 9);
  EXPECT_EQ(checked_files, 17);
}

TEST_F(DosWalk, EachNamePastTheLongestPathIsRefusedAndCountedOnce) {
  const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
  const dos::WalkRef folder = dos::walk_open((deep + "\\*.*").c_str());
  ASSERT_NE(folder, nullptr);
  dos::long_names_clear();
  std::vector<std::string> opened, refused;
  for (const dos::WalkEntry& e : dos::walk_entries(*folder)) {
    if (e.attrib & dos::kAttrDirectory) {
      errno = 0;
      EXPECT_EQ(dos::walk_child(*folder, e, "*.*"), nullptr) << e.name;
      EXPECT_EQ(errno, ENAMETOOLONG) << e.name;
      refused.push_back(e.name);
      continue;
    }
    bool given = false;
    const dos::OwnedFile f(dos::walk_fopen(*folder, e, 0, "rb", given));
    EXPECT_TRUE(given) << e.name;
    if (f) opened.push_back(e.name);
    else refused.push_back(e.name);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"F.TXT"});
  EXPECT_EQ(refused.size(), 3u);
  std::string first;
  EXPECT_EQ(dos::long_names_refused(&first), 3u);
  EXPECT_EQ(first, deep + "\\" + refused[0]);
  // Asked for again at once, the last name counts once; a pattern that
  // would pass the limit is refused as findfirst refuses it.
  const dos::WalkEntry& last = dos::walk_entries(*folder).back();
  bool given = false;
  dos::OwnedFile again(dos::walk_fopen(*folder, last, 0, "rb", given));
  EXPECT_EQ(dos::long_names_refused(), 3u);
  errno = 0;
  EXPECT_EQ(dos::walk_open((deep + "\\GGGGGGGG\\*.*").c_str()), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(dos::long_names_refused(), 4u);
}

// A walk keeps the listing it was given: after its folder changed and was
// read again, each of its entries still opens the file, and enters the
// folder, it named then.
TEST_F(DosWalk, AWalkKeepsItsListingWhenTheFolderIsReadAgain) {
  const dos::WalkRef sub = dos::walk_open("C:\\SUB\\*.*");
  ASSERT_NE(sub, nullptr);
  for (char c = 'A'; c <= 'W'; ++c) put(std::string("SUB/") + c + ".TXT", std::string(1, c));
  const std::uint64_t reads = dos::detail::folder_reads();
  dos::OwnedFile a(dos::fopen("C:\\SUB\\A.TXT", "rb"));
  ASSERT_NE(a, nullptr);
  EXPECT_GT(dos::detail::folder_reads(), reads);
  std::vector<std::string> names;
  for (const dos::WalkEntry& e : dos::walk_entries(*sub)) {
    names.push_back(e.name);
    if (e.attrib & dos::kAttrDirectory) {
      const dos::WalkRef inner = dos::walk_child(*sub, e, "*.*");
      ASSERT_NE(inner, nullptr);
      ASSERT_EQ(dos::walk_entries(*inner).size(), 1u);
      EXPECT_STREQ(dos::walk_entries(*inner)[0].name, "Y.TXT");
      continue;
    }
    bool given = false;
    const dos::OwnedFile f(dos::walk_fopen(*sub, e, 0, "rb", given));
    ASSERT_NE(f, nullptr) << e.name;
    char got[8] = {};
    EXPECT_EQ(dos::fread(got, 1, sizeof got, f.get()), 1u) << e.name;
    EXPECT_STREQ(got, "x") << e.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"INNER", "X.TXT"}));
  const dos::WalkRef again = dos::walk_open("C:\\SUB\\*.*");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dos::walk_entries(*again).size(), 25u);
}

}  // namespace
