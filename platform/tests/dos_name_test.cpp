// DOS names: lexical canonicalisation, current directories per drive, the
// blank-padded form patterns match, and the DOS names host names show as.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The blank-padded form of names and patterns: each part cut to its width,
// '*' filling the rest of its part, the dots as they are.
TEST(DosFcbForm, NamesAndPatterns) {
  struct Case {
    const char* in;
    const char* form;
  } cases[] = {
      {"F0001555.TXT", "F0001555TXT"},
      {"A", "A          "},
      {"A.B", "A       B  "},
      {"A.", "A          "},
      {"ABCDEFGHIJ.KLMN", "ABCDEFGHKLM"},
      {"A.B.C", "A       B.C"},  // the first dot parts them
      {".A", "        A  "},
      {"...", "        .. "},
      {".", ".          "},
      {"..", "..         "},
      {"", "           "},
      {"*.*", "???????????"},
      {"*", "????????   "},
      {"A*.T*", "A???????T??"},
      {"AB*CD.E", "AB??????E  "},  // after '*' the part is done
      {"ABCDEFGHI*.X", "ABCDEFGHX  "},  // '*' past the width counts for nothing
      {"?.TXT", "?       TXT"},
      {"A.*", "A       ???"},
  };
  for (const Case& k : cases) {
    char form[11];
    dos::detail::fcb_form(k.in, form);
    EXPECT_EQ(std::string(form, sizeof form), k.form) << k.in;
  }
}

// Every host name, by the short way and by the full check of its
// characters, gets the same DOS name or none; so does each one alone in a
// listing given its short names, with the blank-padded form of that name.
// The names are every string of up to six characters of a few kinds (a
// plain letter and digit, a lower-case letter, a dot, another allowed
// character, a blank), and a table of longer ones and of devices.
TEST(DosShortNames, TheShortWayGivesWhatTheFullCheckGives) {
  std::vector<std::string> hosts = {
      "F0001555.TXT", "ABCDEFGH.TXT", "ABCDEFGH.TXTX", "ABCDEFGHI", "ABCDEFGHI.TX", "ABCDEFG.TXT", "12345678.123",
      "ABCDEFGH.", "ABCDEFGHIJKLM", "READ ME.TXT", "ReadMe.Txt", "A~1.TXT", "\xe9T\xe9.\x80", "A+B", "A,B",
      "CON", "CON.TXT", "con.txt", "COM1", "COM1.X", "COM5", "LPT3.DOC", "LPT4", "NUL", "NUL.", "PRN.A", "AUX1",
      "AUX.AUX", "CON1.TXT"};
  const char kinds[] = {'A', '9', 'b', '.', '-', ' '};
  std::vector<std::string> level = {""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> next;
    for (const std::string& h : level)
      for (char k : kinds) next.push_back(h + k);
    hosts.insert(hosts.end(), next.begin(), next.end());
    level = std::move(next);
  }
  for (const std::string& host : hosts) {
    std::string quick, full;
    const bool valid = dos::detail::short_name(host, full, dos::detail::ShortWay::kFull);
    ASSERT_EQ(dos::detail::short_name(host, quick, dos::detail::ShortWay::kQuick), valid) << host;
    if (valid) {
      ASSERT_EQ(quick, full) << host;
    }
    std::vector<dos::detail::Listed> alone(1);
    alone[0].host = host;
    dos::detail::short_names_give(alone);
    ASSERT_EQ(alone[0].dos, valid ? full : std::string()) << host;
    char form[11];
    dos::detail::fcb_form(alone[0].dos, form);
    ASSERT_EQ(std::string(alone[0].form, sizeof form), std::string(form, sizeof form)) << host;
  }
}

// Aliases are the first free ones: numbers of one digit first, then of two
// (a shorter stem), and names whose stems come out alike share them; of
// two names alike but for case the second takes one. Each name comes with
// its blank-padded form.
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
  entries.push_back(named("ZETA.TXT"));  // first in host-name order: keeps the name
  want.push_back("ZETA.TXT");
  entries.push_back(named("Zeta.txt"));
  want.push_back("ZETA~1.TXT");
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.host < b.host; });
  dos::detail::assign_dos_names(entries);
  std::vector<std::string> got;
  for (const auto& e : entries) {
    got.push_back(e.dos);
    char form[11];
    dos::detail::fcb_form(e.dos, form);
    EXPECT_EQ(std::string(e.form, sizeof form), std::string(form, sizeof form)) << e.dos;
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

}  // namespace
