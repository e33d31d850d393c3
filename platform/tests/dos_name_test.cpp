// DOS names: lexical canonicalisation, current directories per drive.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/dos.h"
#include "platform/state.h"
#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kC = 2, kD = 3;

// C: and D: mapped to fresh folders, C: current; C:\SUB, C:\Sub2 and D:\DD exist.
struct DosNames : DosImage {
  void SetUp() override {
    DosImage::SetUp();
    for (const char* d : {"/c", "/c/sub", "/c/Sub2", "/d", "/d/dd"}) ASSERT_EQ(mkdir((top + d).c_str(), 0755), 0);
    std::string err;
    ASSERT_TRUE(dos::map_drive(kC, top + "/c", err)) << err;
    ASSERT_TRUE(dos::map_drive(kD, top + "/d", err)) << err;
    ASSERT_TRUE(dos::set_drive(kC));
  }
};

TEST_F(DosNames, CanonicalFormTable) {
  ASSERT_EQ(dos::chdir("\\sub"), 0);
  struct Case {
    const char* in;
    const char* out;  // nullptr: invalid
  } cases[] = {
      {"c:\\foo.txt", "C:\\FOO.TXT"},
      {"C:/a/b.c", "C:\\A\\B.C"},
      {"foo", "C:\\SUB\\FOO"},                    // relative to C:'s directory
      {"\\x", "C:\\X"},
      {"C:", "C:\\SUB"},
      {"C:\\", "C:\\"},
      {"d:x", "D:\\X"},                           // D:'s own directory, the root
      {"..\\..\\..\\x", "C:\\X"},                 // '..' stops at the root
      {"\\..", "C:\\"},
      {"C:\\.\\a\\.\\b\\", "C:\\A\\B"},
      {"C:\\a\\..\\b", "C:\\B"},
      {"C:\\a\\\\b", "C:\\A\\B"},
      {"C:\\LONGFILENAME.TEXT", "C:\\LONGFILE.TEX"},
      {"C:\\name.", "C:\\NAME"},
      {"C:\\$#@(.)!%", "C:\\$#@(.)!%"},
      {"C:\\{}`~_-'&.^", "C:\\{}`~_-'&.^"},
      {"C:\\\xe9t\xe9.\x80", "C:\\\xe9T\xe9.\x80"},  // bytes 128-255 pass
      {"", nullptr},
      {"C:\\A B", nullptr},
      {"C:\\A+B", nullptr},
      {"C:\\A,B", nullptr},
      {"C:\\A;B=C", nullptr},
      {"C:\\A[1]", nullptr},
      {"C:\\A\"", nullptr},
      {"C:\\A|B", nullptr},
      {"C:\\A<B>", nullptr},
      {"C:\\A*", nullptr},
      {"C:\\A?", nullptr},
      {"C:\\A.B.C", nullptr},
      {"C:\\.TXT", nullptr},
      {"C:\\...", nullptr},
      {"C:\\A\x01", nullptr},
      {"1:\\X", nullptr},
      {"E:\\X", nullptr},  // not mapped
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = dos::canonicalize(c.in, out);
    if (c.out) {
      EXPECT_TRUE(ok) << c.in;
      EXPECT_EQ(out, c.out) << c.in;
    } else {
      EXPECT_FALSE(ok) << c.in << " gave " << out;
    }
  }
}

TEST_F(DosNames, PathLengthLimit) {
  std::string seven;  // "\ABCDEFGH" x 7 = 63 bytes
  for (int i = 0; i < 7; ++i) seven += "\\ABCDEFGH";
  std::string out;
  EXPECT_TRUE(dos::canonicalize("C:" + seven, out));
  EXPECT_EQ(out.size(), 65u);
  EXPECT_FALSE(dos::canonicalize("C:" + seven + "\\X", out));
  EXPECT_TRUE(dos::canonicalize("C:" + seven + "\\X\\..", out));  // length after '..'
  std::string five = seven.substr(0, 45);
  EXPECT_TRUE(dos::canonicalize("C:" + five + "\\ABCD\\ABCDEFGH.XYZ", out));    // 63
  EXPECT_FALSE(dos::canonicalize("C:" + five + "\\ABCDE\\ABCDEFGH.XYZ", out));  // 64
  // Cutting to 8.3 happens before the length is judged.
  EXPECT_TRUE(dos::canonicalize("C:" + seven.substr(0, 54) + "\\ABCDEFGHIJKLMNOP", out));
  // A relative name is judged with the current directory in front.
  ASSERT_EQ(dos::chdir("\\sub"), 0);
  EXPECT_FALSE(dos::canonicalize(seven.substr(1), out));
  EXPECT_EQ(dos::fopen(seven.substr(1).c_str(), "w"), nullptr);
}

TEST_F(DosNames, FullPathKeepsWildcards) {
  ASSERT_EQ(dos::chdir("sub"), 0);
  std::string out;
  EXPECT_TRUE(dos::full_path("*.*", out));
  EXPECT_EQ(out, "C:\\SUB\\*.*");
  EXPECT_FALSE(dos::full_path("A*\\B", out));
}

TEST_F(DosNames, EachDriveKeepsItsDirectory) {
  EXPECT_EQ(dos::get_cwd(), "\\");
  EXPECT_EQ(dos::chdir("D:\\dd"), 0);
  EXPECT_EQ(dos::get_drive(), kC);         // chdir does not switch drives
  EXPECT_EQ(dos::get_cwd(kD), "\\DD");
  EXPECT_EQ(dos::get_cwd(), "\\");
  EXPECT_EQ(dos::chdir("sub2"), 0);        // host "Sub2", found case-insensitively
  EXPECT_EQ(dos::get_cwd(kC), "\\SUB2");
  EXPECT_EQ(dos::chdir(".."), 0);
  EXPECT_EQ(dos::chdir(".."), 0);          // stays at the root
  EXPECT_EQ(dos::get_cwd(), "\\");

  // Failures leave the directory alone.
  ASSERT_EQ(dos::chdir("sub"), 0);
  dos::File* f = dos::fopen("file.txt", "w");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  for (const char* bad : {"missing", "file.txt", "E:\\", "a b", ""}) EXPECT_EQ(dos::chdir(bad), -1) << bad;
  EXPECT_EQ(dos::get_cwd(), "\\SUB");

  // A relative name with a drive uses that drive's directory.
  f = dos::fopen("D:new.txt", "w");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(top + "/d/dd/NEW.TXT"));

  EXPECT_FALSE(dos::set_drive(4));
  EXPECT_EQ(dos::get_drive(), kC);
  EXPECT_TRUE(dos::set_drive(kD));
  EXPECT_EQ(dos::get_cwd(), "\\DD");
  EXPECT_EQ(dos::get_cwd(4), "");
}

TEST_F(DosNames, StateLivesInTheImage) {
  // A program started later maps the same image and sees these fields.
  ASSERT_EQ(dos::chdir("C:\\sub"), 0);
  ASSERT_TRUE(dos::set_drive(kD));
  const pc::DosState& s = pc::platform_state().dos;
  EXPECT_EQ(s.current_drive, kD);
  EXPECT_STREQ(s.drives[kC].cwd, "\\SUB");
  EXPECT_EQ(std::string(s.drives[kD].host_root), std::filesystem::canonical(top + "/d").string());
}

TEST_F(DosNames, MapDriveRefusals) {
  std::string err;
  EXPECT_FALSE(dos::map_drive(kD, top + "/missing", err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(dos::map_drive(26, top, err));
  EXPECT_FALSE(dos::map_drive(-1, top, err));
}

TEST(DosNoImage, EverythingFailsQuietly) {
  pc::image_release();
  std::string out;
  EXPECT_FALSE(dos::canonicalize("C:\\X", out));
  EXPECT_FALSE(dos::map_drive(kC, "/tmp", out));
  EXPECT_EQ(dos::fopen("C:\\X", "r"), nullptr);
  EXPECT_EQ(dos::chdir("\\"), -1);
  EXPECT_EQ(dos::get_cwd(), "");
  dos::FindData fd;
  EXPECT_EQ(dos::findfirst("*.*", &fd, 0x10), -1);
  EXPECT_EQ(dos::spawn_wait("C:\\X.EXE", {}), -1);
}

// Aliases are the first free ones: numbers of one digit first, then of two
// (a shorter stem), and names whose stems come out alike share them.
TEST(DosAliases, TheFirstFreeAliasAcrossStemsAndDigits) {
  std::vector<dos::detail::Listed> entries;
  std::vector<std::string> want;
  auto named = [](std::string host) {
    dos::detail::Listed l;
    l.host = std::move(host);
    return l;
  };
  for (int i = 0; i <= 10; ++i) {
    entries.push_back(named("aaaaaaaa " + std::to_string(100 + i) + ".txt"));
    want.push_back(i < 9 ? "AAAAAA~" + std::to_string(i + 1) + ".TXT" : "AAAAA~" + std::to_string(i + 1) + ".TXT");
  }
  entries.push_back(named("AAAAA~13.TXT"));  // a real name, which an alias never takes
  want.push_back("AAAAA~13.TXT");
  for (int i = 0; i <= 9; ++i) {
    entries.push_back(named("aaaaaxyy " + std::to_string(i) + ".txt"));
    want.push_back(i < 9 ? "AAAAAX~" + std::to_string(i + 1) + ".TXT" : "AAAAA~12.TXT");
  }
  entries.push_back(named("aaaaaxyy z.txt"));
  want.push_back("AAAAA~14.TXT");
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.host < b.host; });
  dos::detail::assign_dos_names(entries);
  std::vector<std::string> got;
  for (const auto& e : entries) got.push_back(e.dos);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

}  // namespace
