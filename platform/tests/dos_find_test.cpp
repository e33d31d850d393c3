// Directory search: attribute masks, patterns, order, "." and "..", the
// found record and the volume label.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/dos.h"
#include "platform/state.h"
#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kC = 2;
using Names = std::vector<std::string>;

// C: holds plain files, a read-only, a hidden and a system file, a dot file
// and two folders; made in an order unlike the sorted one.
struct DosFind : DosImage {
  std::string c;
  void SetUp() override {
    DosImage::SetUp();
    c = top;
    for (const char* f : {"zz/", "ro.txt", "noext", "b.doc", "AB.TXT", "a.txt", "hid.txt", "sys.sys", ".dot", "sub/",
                          "sub/x.txt"}) {
      std::string p = c + "/" + f;
      if (p.back() == '/') ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
      else std::ofstream(p) << f;
    }
    ASSERT_EQ(chmod((c + "/ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(setxattr((c + "/hid.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    ASSERT_EQ(setxattr((c + "/sys.sys").c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0);
    std::string err;
    ASSERT_TRUE(dos::map_drive(kC, c, err)) << err;
    ASSERT_TRUE(dos::set_drive(kC));
  }
  static Names find(const char* pattern, std::uint8_t mask) {
    Names out;
    dos::FindData fd;
    for (int r = dos::findfirst(pattern, &fd, mask); r == 0; r = dos::findnext(&fd)) out.push_back(fd.name);
    EXPECT_EQ(fd.pending, nullptr);  // freed once the last entry was handed out
    return out;
  }
  // Sets a file's modification time to a local date and time.
  void touch(const char* name, int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    struct timespec ts[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (c + "/" + name).c_str(), ts, 0), 0);
  }
};

TEST_F(DosFind, AttributeMasks) {
  const Names plain = {"A.TXT", "AB.TXT", "B.DOC", "NOEXT", "RO.TXT"};
  struct Case {
    std::uint8_t mask;
    Names want;
  } cases[] = {
      {0x00, plain},
      {0x01, plain},  // read-only and archive never matter
      {0x20, plain},
      {0x10, {"A.TXT", "AB.TXT", "B.DOC", "NOEXT", "RO.TXT", "SUB", "ZZ"}},
      {0x02, {"A.TXT", "AB.TXT", "B.DOC", "DOT~1", "HID.TXT", "NOEXT", "RO.TXT"}},
      {0x04, {"A.TXT", "AB.TXT", "B.DOC", "NOEXT", "RO.TXT", "SYS.SYS"}},
      {0x16, {"A.TXT", "AB.TXT", "B.DOC", "DOT~1", "HID.TXT", "NOEXT", "RO.TXT", "SUB", "SYS.SYS", "ZZ"}},
  };
  for (const Case& k : cases) EXPECT_EQ(find("*.*", k.mask), k.want) << "mask " << int(k.mask);
}

TEST_F(DosFind, Patterns) {
  struct Case {
    const char* pattern;
    Names want;
  } cases[] = {
      {"A?.TXT", {"A.TXT", "AB.TXT"}},  // '?' matches the padding blank
      {"?.TXT", {"A.TXT"}},
      {"a*.txt", {"A.TXT", "AB.TXT"}},
      {"*B.TXT", {"A.TXT", "AB.TXT", "RO.TXT"}},  // after '*' the rest is ignored
      {"*", {"NOEXT", "SUB", "ZZ"}},              // no dot: blank extension only
      {"*.", {"NOEXT", "SUB", "ZZ"}},
      {"*.*", {"A.TXT", "AB.TXT", "B.DOC", "NOEXT", "RO.TXT", "SUB", "ZZ"}},
      {"*.D*", {"B.DOC"}},
      {"b.doc", {"B.DOC"}},
      {"C:\\SUB\\..\\b.DOC", {"B.DOC"}},
      {"SUB", {"SUB"}},
      {"????????.???", {"A.TXT", "AB.TXT", "B.DOC", "NOEXT", "RO.TXT", "SUB", "ZZ"}},
      {"NOPE.*", {}},
      {"NODIR\\*.*", {}},
      {"A.TXT\\*.*", {}},
      {"C:\\", {}},
      {"A B.*", {}},
      {"E:\\*.*", {}},
  };
  for (const Case& k : cases) EXPECT_EQ(find(k.pattern, 0x10), k.want) << k.pattern;
}

TEST_F(DosFind, SortedByNameThenExtension) {
  // In the blank-padded form "A" sorts before "A-B" and "A!": A.TXT first.
  for (const char* f : {"sub/a-b", "sub/a!.z", "sub/a.txt", "sub/b"}) std::ofstream(c + "/" + f) << "";
  EXPECT_EQ(find("SUB\\*.*", 0x10), (Names{".", "..", "A.TXT", "A!.Z", "A-B", "B", "X.TXT"}));
}

TEST_F(DosFind, DotsOnlyInSubdirectories) {
  EXPECT_EQ(find("SUB\\*.*", 0x10), (Names{".", "..", "X.TXT"}));
  EXPECT_EQ(find("SUB\\*", 0x10), (Names{".", ".."}));
  EXPECT_EQ(find("SUB\\*.*", 0x00), (Names{"X.TXT"}));  // the dots are directories
  ASSERT_EQ(dos::chdir("sub"), 0);
  EXPECT_EQ(find("*.*", 0x10), (Names{".", "..", "X.TXT"}));
  EXPECT_EQ(find("..\\Z*", 0x10), (Names{"ZZ"}));
  dos::FindData fd;
  ASSERT_EQ(dos::findfirst("*.*", &fd, 0x10), 0);
  EXPECT_EQ(fd.attrib, dos::kAttrDirectory);
  dos::find_close(&fd);
}

TEST_F(DosFind, FoundRecord) {
  touch("AB.TXT", 2001, 2, 3, 4, 5, 7);
  touch("noext", 1975, 6, 1, 12, 0, 0);
  dos::FindData fd;
  ASSERT_EQ(dos::findfirst("AB.TXT", &fd, 0), 0);
  EXPECT_STREQ(fd.name, "AB.TXT");
  EXPECT_EQ(fd.attrib, dos::kAttrArchive);
  EXPECT_EQ(fd.size, 6u);  // "AB.TXT"
  EXPECT_EQ(fd.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(fd.time, (4 << 11) | (5 << 5) | 3);
  EXPECT_EQ(dos::findnext(&fd), -1);
  ASSERT_EQ(dos::findfirst("NOEXT", &fd, 0), 0);
  EXPECT_EQ(fd.date, (0 << 9) | (1 << 5) | 1);  // before 1980: 1980-01-01
  ASSERT_EQ(dos::findfirst("RO.TXT", &fd, 0), 0);
  EXPECT_EQ(fd.attrib, dos::kAttrReadOnly | dos::kAttrArchive);
  ASSERT_EQ(dos::findfirst("HID.TXT", &fd, 0x02), 0);
  EXPECT_EQ(fd.attrib, dos::kAttrHidden | dos::kAttrArchive);
  ASSERT_EQ(dos::findfirst("SUB", &fd, 0x10), 0);
  EXPECT_EQ(fd.attrib, dos::kAttrDirectory);
  EXPECT_EQ(fd.size, 0u);
}

// A search for names alone finds the same entries in the same order with
// the same bits, but for read-only, and reads no size, time or date.
TEST_F(DosFind, NamesOnlySearchesFindTheSameEntries) {
  touch("AB.TXT", 2001, 2, 3, 4, 5, 7);
  for (const char* pattern : {"*.*", "SUB\\*.*", "*.TXT", "C:\\SUB\\..\\?.TXT"}) {
    for (std::uint8_t mask : {0x00, 0x02, 0x04, 0x10, 0x16}) {
      // What each search handed out: the entries, not the search.
      struct Seen {
        std::string name;
        std::uint8_t attrib;
        std::uint32_t size;
        std::uint16_t time, date;
      };
      std::vector<Seen> all, names;
      for (auto [facts, out] : {std::pair{dos::FindFacts::kAll, &all}, {dos::FindFacts::kNames, &names}}) {
        dos::FindData fd;
        for (int r = dos::findfirst(pattern, &fd, mask, facts); r == 0; r = dos::findnext(&fd))
          out->push_back({fd.name, fd.attrib, fd.size, fd.time, fd.date});
      }
      ASSERT_EQ(all.size(), names.size()) << pattern << " mask " << int(mask);
      EXPECT_FALSE(all.empty()) << pattern << " mask " << int(mask);
      for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(names[i].name, all[i].name) << pattern << " mask " << int(mask);
        EXPECT_EQ(names[i].attrib, all[i].attrib & ~dos::kAttrReadOnly) << all[i].name;
        EXPECT_EQ(names[i].size, 0u) << all[i].name;
        EXPECT_EQ(names[i].time, 0) << all[i].name;
        EXPECT_EQ(names[i].date, 0) << all[i].name;
      }
    }
  }
}

TEST_F(DosFind, AbandonedAndRestartedSearchesFreeTheirState) {
  dos::FindData fd;
  ASSERT_EQ(dos::findfirst("*.*", &fd, 0x16), 0);
  ASSERT_NE(fd.pending, nullptr);
  ASSERT_EQ(dos::findfirst("*.*", &fd, 0x16), 0);  // a new search replaces the old one
  ASSERT_EQ(dos::findnext(&fd), 0);
  dos::find_close(&fd);
  EXPECT_EQ(fd.pending, nullptr);
  EXPECT_EQ(dos::findnext(&fd), -1);
  EXPECT_EQ(dos::findnext(nullptr), -1);
  EXPECT_EQ(dos::findfirst("*.*", nullptr, 0), -1);
}

// A search has one owner: a record cannot be copied, and one moved takes
// the search along, leaving the other without it.
TEST_F(DosFind, AMovedSearchGoesOnInItsNewRecord) {
  static_assert(!std::is_copy_constructible_v<dos::FindData> && !std::is_copy_assignable_v<dos::FindData>);
  Names expected = find("*.*", 0x16);
  ASSERT_GE(expected.size(), 3u);
  dos::FindData first;
  ASSERT_EQ(dos::findfirst("*.*", &first, 0x16), 0);
  Names seen{first.name};
  dos::FindData moved(std::move(first));
  EXPECT_EQ(first.pending, nullptr);
  EXPECT_EQ(dos::findnext(&first), -1);
  dos::FindData last;
  ASSERT_EQ(dos::findfirst("*.*", &last, 0x16), 0);
  last = std::move(moved);  // last's own search is given up
  EXPECT_EQ(last.name, expected[0]);
  while (dos::findnext(&last) == 0) seen.push_back(last.name);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(last.pending, nullptr);
}

TEST_F(DosFind, VolumeLabelComesAlone) {
  std::string err;
  std::string folder = c + "/sub/melta-vol.x";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(dos::map_drive(3, folder, err)) << err;
  EXPECT_EQ(find("D:\\*.*", dos::kAttrVolume), (Names{"MELTA-VO.LX"}));  // '.' is no label character
  Names c_label = find("C:\\*.*", dos::kAttrVolume);
  EXPECT_EQ(c_label.size(), 1u);
  EXPECT_EQ(find("C:\\SUB\\*.*", dos::kAttrVolume), c_label);  // the root's label, whatever the folder
  dos::FindData fd;
  ASSERT_EQ(dos::findfirst("D:*.*", &fd, dos::kAttrVolume), 0);
  EXPECT_EQ(fd.attrib, dos::kAttrVolume);
  // Not among the entries of any other search.
  EXPECT_EQ(find("D:\\*.*", 0x3F), (Names{}));
}

}  // namespace
