// Kept folder listings: used while a folder is unchanged, and never stale
// when files are created, renamed and removed between lookups, in the same
// clock tick or not, by the host or by the module itself; kept within a share
// of the process's descriptors, given back when they run out, and a folder
// that cannot be read said so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/tests/descriptor_limit.h"
#include "platform/tests/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct DosFolder : DosFixture {
  void SetUp() override {
    DosFixture::SetUp();
    ASSERT_EQ(mkdir((c + "/sub").c_str(), 0755), 0);
  }
  // Lets the clock that stamps changes move on, so that a listing read now
  // is kept.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
  static Names names(const char* pattern = "*.*") {
    Names out;
    dos::FindData fd;
    for (int r = dos::findfirst(pattern, &fd, 0x16); r == 0; r = dos::findnext(&fd)) out.push_back(fd.name);
    return out;
  }
  // The names a process that kept nothing would see.
  static Names fresh(const char* pattern = "*.*") {
    dos::detail::folder_forget(nullptr);
    return names(pattern);
  }
  static bool exists(const char* name) { return dos::get_attributes(name) >= 0; }
};

TEST_F(DosFolder, AnUnchangedFolderIsReadOnce) {
  for (int i = 0; i < 50; ++i) put("sub/file" + std::to_string(i) + ".txt");
  settle();
  ASSERT_TRUE(exists("SUB\\FILE0.TXT"));
  const std::uint64_t reads = dos::detail::folder_reads();
  for (int i = 0; i < 50; ++i) {
    const std::string name = "SUB\\FILE" + std::to_string(i) + ".TXT";
    dos::File* f = dos::fopen(name.c_str(), "r");
    ASSERT_NE(f, nullptr) << name;
    dos::fclose(f);
  }
  EXPECT_EQ(dos::detail::folder_reads(), reads);
  EXPECT_EQ(names("SUB\\*.*").size(), 52u);  // with "." and ".."
}

TEST_F(DosFolder, ChangesBetweenLookupsAreSeenAtOnce) {
  put("a.txt");
  put("long file name one.text");
  settle();
  ASSERT_TRUE(exists("A.TXT"));
  // Each change right after a lookup, most of them in the clock tick of the
  // lookup before: the listing must follow every one.
  struct Step {
    std::function<void()> change;
    std::vector<std::pair<const char*, bool>> then;
  };
  const std::string dir = c;
  const Step steps[] = {
      {[&] { put("b.txt"); }, {{"B.TXT", true}, {"A.TXT", true}}},
      {[&] { fs::rename(dir + "/b.txt", dir + "/c.txt"); }, {{"B.TXT", false}, {"C.TXT", true}}},
      {[&] { fs::remove(dir + "/a.txt"); }, {{"A.TXT", false}, {"C.TXT", true}}},
      // A long name that sorts first takes the first alias.
      {[&] { put("long file name a.text"); }, {{"LONGFI~1.TEX", true}, {"LONGFI~2.TEX", true}}},
      {[&] { fs::rename(dir + "/c.txt", dir + "/sub/c.txt"); }, {{"C.TXT", false}, {"SUB\\C.TXT", true}}},
      {[&] { fs::create_directory(dir + "/new"); }, {{"NEW", true}}},
      {[&] { fs::remove(dir + "/new"); put("new"); }, {{"NEW", true}}},
  };
  for (const Step& s : steps) {
    ASSERT_FALSE(names().empty());
    s.change();
    for (const auto& [name, there] : s.then) EXPECT_EQ(exists(name), there) << name;
    const Names kept = names();
    EXPECT_EQ(kept, fresh());
  }
  EXPECT_EQ(dos::get_attributes("NEW") & dos::kAttrDirectory, 0);  // the folder became a file
  // Many changes in a row, each looked up at once.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "N" + std::to_string(i);
    put(name);
    ASSERT_TRUE(exists(name.c_str())) << name;
    if (i % 3 == 0) {
      fs::remove(c + "/" + name);
      ASSERT_FALSE(exists(name.c_str())) << name;
    }
  }
  EXPECT_EQ(names(), fresh());
}

TEST_F(DosFolder, ASubfolderReadAgainShowsEachChange) {
  // A subfolder a walk enters is listed through the descriptor it is kept
  // with: every reading after the first starts again at its first entry.
  put("sub/a.txt");
  const dos::WalkRef top = dos::walk_open("C:\\*.*");
  ASSERT_NE(top, nullptr);
  const dos::WalkEntry* sub = nullptr;
  for (const dos::WalkEntry& e : dos::walk_entries(*top))
    if (std::string(e.name) == "SUB") sub = &e;
  ASSERT_NE(sub, nullptr);
  auto walked = [&] {
    Names out;
    const dos::WalkRef child = dos::walk_child(*top, *sub, "*.*");
    if (child)
      for (const dos::WalkEntry& e : dos::walk_entries(*child)) out.push_back(e.name);
    return out;
  };
  ASSERT_EQ(walked(), (Names{"A.TXT"}));
  Names there{"A.TXT"};
  for (int i = 0; i < 20; ++i) {
    const std::string name = "N" + std::to_string(i);
    put("sub/" + name);
    there.push_back(name);
    Names kept = walked();
    std::sort(kept.begin(), kept.end());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(kept, there) << i;
    if (i % 2 == 0) {
      fs::remove(c + "/sub/" + name);
      std::erase(there, name);
    }
  }
}

TEST_F(DosFolder, ALinkIsCheckedWhenItMatters) {
  ASSERT_EQ(symlink("sub/target.txt", (c + "/link.txt").c_str()), 0);
  put("other.txt");
  settle();
  EXPECT_EQ(names(), (Names{"OTHER.TXT", "SUB"}));
  EXPECT_EQ(dos::fopen("LINK.TXT", "w"), nullptr);  // the name is the link's
  // The folder holding the link does not change when its file appears.
  put("sub/target.txt", "t");
  EXPECT_TRUE(exists("LINK.TXT"));
  EXPECT_EQ(names(), (Names{"LINK.TXT", "OTHER.TXT", "SUB"}));
  fs::remove(c + "/sub/target.txt");
  EXPECT_FALSE(exists("LINK.TXT"));
  fs::create_directory(c + "/sub/target.txt");  // now a linked folder: left out
  EXPECT_EQ(names(), (Names{"OTHER.TXT", "SUB"}));
  EXPECT_EQ(names(), fresh());
}

TEST_F(DosFolder, AModuleMakingFilesWhereItSearches) {
  for (int i = 0; i < 20; ++i) put("f" + std::to_string(i) + ".txt");
  settle();
  dos::FindData fd;
  int seen = 0;
  for (int r = dos::findfirst("*.TXT", &fd, 0); r == 0; r = dos::findnext(&fd)) {
    ++seen;
    // A result file for every file found, in the same folder.
    std::string out = std::string(fd.name).substr(0, std::string(fd.name).find('.')) + ".OUT";
    dos::File* w = dos::fopen(out.c_str(), "w");
    ASSERT_NE(w, nullptr) << out;
    EXPECT_FALSE(exists(out.c_str()));  // not there before it is whole
    dos::fputs(fd.name, w);
    ASSERT_EQ(dos::fclose(w), 0);
    EXPECT_TRUE(exists(out.c_str())) << out;
    dos::File* r2 = dos::fopen(fd.name, "r");
    ASSERT_NE(r2, nullptr) << fd.name;
    dos::fclose(r2);
  }
  EXPECT_EQ(seen, 20);
  EXPECT_EQ(names("*.OUT").size(), 20u);
  EXPECT_EQ(names(), fresh());
}

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;  // the iterator's own
}

// Every file of a tree of folders, found folder by folder as SEARCH SUBDIRS
// walks: the subfolders first, then the files.
int walk(const std::string& dir) {
  int files = 0;
  std::vector<std::string> subs;
  dos::FindData fd;
  int r = dos::findfirst((dir + "\\*.*").c_str(), &fd, dos::kAttrDirectory, dos::FindFacts::kNames);
  if (r != 0) {
    EXPECT_EQ(errno, ENOENT) << dir;  // an empty folder, not one that could not be read
  }
  for (; r == 0; r = dos::findnext(&fd)) {
    if (fd.name[0] == '.') continue;
    if (fd.attrib & dos::kAttrDirectory) subs.push_back(dir + "\\" + fd.name);
    else ++files;
  }
  for (const std::string& s : subs) files += walk(s);
  return files;
}

TEST_F(DosFolder, KeptFoldersStayWithinAShareOfTheDescriptors) {
  // 130 folders in 13 rows of 10, a file in each.
  for (int i = 0; i < 13; ++i) {
    const std::string row = c + "/r" + std::to_string(i);
    fs::create_directory(row);
    for (int j = 0; j < 10; ++j) {
      fs::create_directory(row + "/f" + std::to_string(j));
      put("r" + std::to_string(i) + "/f" + std::to_string(j) + "/x.txt");
    }
  }
  settle();
  const int before = open_descriptors();
  DescriptorLimit limit(before + 24);
  EXPECT_EQ(walk("C:"), 130);
  EXPECT_EQ(walk("C:"), 130);
  // An eighth of the limit at most, and the drive's own folder.
  EXPECT_LE(open_descriptors() - before, (before + 24) / 8 + 1);
}

TEST_F(DosFolder, DescriptorsRunningOutAreTakenBackFromKeptFoldersOrTold) {
  for (const char* d : {"a", "b", "c", "d", "e"}) {
    fs::create_directory(c + "/" + d);
    put(std::string(d) + "/x.txt", d);
  }
  settle();
  DescriptorLimit limit(256);
  for (const char* name : {"A\\X.TXT", "B\\X.TXT", "C\\X.TXT", "D\\X.TXT"}) ASSERT_TRUE(exists(name));
  // Every descriptor left is taken.
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  // A file still opens: kept folders give their descriptors back.
  dos::File* f = dos::fopen("D\\X.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fgetc(f), 'd');
  // With nothing left to give back, a folder that cannot be read is not
  // taken for an empty one.
  while (true) {
    const int fd = dup(0);
    if (fd < 0) break;
    taken.push_back(fd);
  }
  dos::FindData found;
  EXPECT_EQ(dos::findfirst("E\\*.*", &found, 0), -1);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_EQ(dos::findfirst("NOWHERE\\*.*", &found, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  for (int fd : taken) close(fd);
  EXPECT_EQ(dos::findfirst("E\\*.*", &found, 0), 0);
  EXPECT_STREQ(found.name, "X.TXT");
  EXPECT_EQ(dos::findfirst("E\\*.DOC", &found, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  dos::fclose(f);
}

// A listing is in the byte order of the host names, also where names share
// their first eight bytes or one is the start of another; bytes past 127
// come after the rest.
TEST_F(DosFolder, AListingIsInTheByteOrderOfTheHostNames) {
  Names hosts = {"ABCDEFGH", "ABCDEFGH0", "ABCDEFGH.TXT", "ABCDEFGHA", "ABCDEFG", "ABC", "AB", "abcdefgh",
                 "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR", "\xe9t\xe9", "\x80", "Z", "0", "A B", "A-B"};
  for (const std::string& h : hosts) put("sub/" + h);
  const dos::detail::FolderRef f = dos::detail::folder_open(2, "sub");
  ASSERT_NE(f, nullptr);
  const dos::detail::Listing listing = dos::detail::folder_entries(*f);
  ASSERT_NE(listing, nullptr);
  Names got;
  for (const dos::detail::Listed& e : *listing) got.push_back(e.host);
  std::sort(hosts.begin(), hosts.end());
  EXPECT_EQ(got, hosts);
}

}  // namespace
