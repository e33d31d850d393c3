// DOS names on the host: case-insensitive lookup, aliases of long names and
// how they stay with their files, confinement to the drive's folder,
// attributes, remove, rename and replace.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/state.h"
#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kC = 2, kD = 3;

// C: mapped to <top>/c and current, D: to <top>/d; <top>/outside is not a drive.
struct DosHost : DosImage {
  std::string c;
  void SetUp() override {
    DosImage::SetUp();
    c = top + "/c";
    for (const char* d : {"/c", "/d", "/outside"}) ASSERT_EQ(mkdir((top + d).c_str(), 0755), 0);
    put(top + "/outside/secret", "secret");
    std::string err;
    ASSERT_TRUE(dos::map_drive(kC, c, err)) << err;
    ASSERT_TRUE(dos::map_drive(kD, top + "/d", err)) << err;
    ASSERT_TRUE(dos::set_drive(kC));
  }
  static void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  static std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Content of a DOS file, or "<none>" when it does not open.
  static std::string read_dos(const char* name) {
    dos::File* f = dos::fopen(name, "rb");
    if (!f) return "<none>";
    std::string s;
    for (int ch; (ch = dos::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
    dos::fclose(f);
    return s;
  }
  // DOS names found by a pattern and mask, in order.
  static std::vector<std::string> names(const char* pattern, std::uint8_t mask) {
    std::vector<std::string> out;
    dos::FindData fd;
    for (int r = dos::findfirst(pattern, &fd, mask); r == 0; r = dos::findnext(&fd)) out.push_back(fd.name);
    return out;
  }
};

TEST_F(DosHost, LookupIgnoresCaseFirstHostNameWins) {
  put(c + "/ReadMe.Txt", "mixed");
  put(c + "/abc.txt", "lower");
  put(c + "/ABC.TXT", "upper");  // sorts before "abc.txt"
  ASSERT_EQ(mkdir((c + "/Docs").c_str(), 0755), 0);
  put(c + "/Docs/Note", "note");
  EXPECT_EQ(read_dos("readme.txt"), "mixed");
  EXPECT_EQ(read_dos("C:\\README.TXT"), "mixed");
  EXPECT_EQ(read_dos("abc.txt"), "upper");
  EXPECT_EQ(read_dos("ABC~1.TXT"), "lower");  // the other one stays reachable
  EXPECT_EQ(read_dos("docs\\NOTE"), "note");
  std::string host;
  ASSERT_TRUE(dos::host_path("DOCS\\note", true, host));
  EXPECT_EQ(host, c + "/Docs/Note");
  // A new file takes its canonical spelling.
  ASSERT_TRUE(dos::host_path("docs\\new.txt", false, host));
  EXPECT_EQ(host, c + "/Docs/NEW.TXT");
  EXPECT_FALSE(dos::host_path("docs\\new.txt", true, host));
  EXPECT_FALSE(dos::host_path("nodir\\new.txt", false, host));
  EXPECT_FALSE(dos::host_path("C:\\X\\NUL", false, host));
}

TEST_F(DosHost, LongHostNamesShowUnderAliases) {
  put(c + "/longfilename.text", "one");
  put(c + "/longfileother.text", "two");
  put(c + "/a b.txt", "blank");
  put(c + "/x.y.z", "dots");
  put(c + "/.profile", "dot");
  put(c + "/nul.txt", "device-like");  // would be the device: aliased
  put(c + "/PLAIN.TXT", "plain");
  EXPECT_EQ(names("*.*", 0x16),
            (std::vector<std::string>{"AB~1.TXT", "LONGFI~1.TEX", "LONGFI~2.TEX", "NUL~1.TXT", "PLAIN.TXT",
                                      "PROFIL~1", "XY~1.Z"}));
  EXPECT_EQ(read_dos("longfi~1.tex"), "one");
  EXPECT_EQ(read_dos("LONGFI~2.TEX"), "two");
  EXPECT_EQ(read_dos("AB~1.TXT"), "blank");
  EXPECT_EQ(read_dos("XY~1.Z"), "dots");
  EXPECT_EQ(read_dos("PROFIL~1"), "dot");
  EXPECT_EQ(read_dos("NUL~1.TXT"), "device-like");
  EXPECT_EQ(dos::get_attributes("PROFIL~1") & dos::kAttrHidden, dos::kAttrHidden);
  EXPECT_EQ(dos::get_attributes("PLAIN.TXT") & dos::kAttrHidden, 0);
  // The long name itself is cut to 8.3 and names nothing.
  EXPECT_EQ(read_dos("longfilename.text"), "<none>");
  // Writing through the alias changes the same host file.
  dos::File* f = dos::fopen("LONGFI~1.TEX", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  dos::fclose(f);
  EXPECT_EQ(get(c + "/longfilename.text"), "new");
}

TEST_F(DosHost, NothingOutsideTheDriveIsReached) {
  put(c + "/real.txt", "inside");
  ASSERT_EQ(mkdir((c + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink((top + "/outside/secret").c_str(), (c + "/out.txt").c_str()), 0);
  ASSERT_EQ(symlink("../outside/secret", (c + "/rel.txt").c_str()), 0);
  ASSERT_EQ(symlink((top + "/outside").c_str(), (c + "/outdir").c_str()), 0);
  ASSERT_EQ(symlink("../real.txt", (c + "/sub/in.txt").c_str()), 0);  // stays inside: fine
  ASSERT_EQ(symlink("missing", (c + "/dangle").c_str()), 0);
  ASSERT_EQ(mkfifo((c + "/pipe").c_str(), 0644), 0);

  // Neither read nor written, nor created anew in another case.
  for (const char* name : {"OUT.TXT", "REL.TXT", "OUTDIR\\SECRET", "..\\OUTSIDE\\SECRET", "PIPE", "DANGLE"})
    for (const char* mode : {"r", "w", "a", "r+", "w+b"}) EXPECT_EQ(dos::fopen(name, mode), nullptr) << name << " " << mode;
  EXPECT_EQ(get(top + "/outside/secret"), "secret");
  EXPECT_FALSE(std::filesystem::exists(c + "/missing"));
  // '..' stops at the root: this names C:\SECRET.
  EXPECT_EQ(dos::fopen("\\..\\..\\outside\\secret", "r"), nullptr);
  dos::File* f = dos::fopen("\\..\\..\\secret", "w");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(c + "/SECRET"));
  ASSERT_EQ(dos::remove("SECRET"), 0);

  EXPECT_EQ(dos::chdir("OUTDIR"), -1);
  EXPECT_EQ(dos::get_attributes("OUT.TXT"), -1);
  EXPECT_FALSE(dos::same_file(nullptr, "OUT.TXT"));
  std::string host;
  EXPECT_FALSE(dos::host_path("OUTDIR", true, host));
  dos::FindData fd;
  EXPECT_EQ(dos::findfirst("OUTDIR\\*.*", &fd, 0x16), -1);
  EXPECT_EQ(fd.pending, nullptr);

  EXPECT_EQ(names("*.*", 0x16), (std::vector<std::string>{"REAL.TXT", "SUB"}));
  EXPECT_EQ(names("SUB\\*.*", 0x16), (std::vector<std::string>{".", "..", "IN.TXT"}));
  EXPECT_EQ(read_dos("SUB\\IN.TXT"), "inside");

  // Even a drive folder reached through a link cannot be climbed out of.
  std::string err;
  ASSERT_EQ(symlink(c.c_str(), (top + "/clink").c_str()), 0);
  ASSERT_TRUE(dos::map_drive(kD, top + "/clink", err)) << err;
  EXPECT_EQ(read_dos("D:\\REAL.TXT"), "inside");
  EXPECT_EQ(read_dos("D:\\..\\OUTSIDE\\SECRET"), "<none>");
}

TEST_F(DosHost, LinkedFoldersAreLeftOut) {
  ASSERT_EQ(mkdir((c + "/sub").c_str(), 0755), 0);
  put(c + "/sub/x.txt", "x");
  ASSERT_EQ(symlink(".", (c + "/loop").c_str()), 0);
  ASSERT_EQ(symlink("..", (c + "/sub/up").c_str()), 0);
  ASSERT_EQ(symlink("sub", (c + "/dirlink").c_str()), 0);
  ASSERT_EQ(symlink("sub/x.txt", (c + "/filelink").c_str()), 0);  // a file: it counts
  // Each folder is found once, under its own path.
  EXPECT_EQ(names("*.*", 0x16), (std::vector<std::string>{"FILELINK", "SUB"}));
  EXPECT_EQ(names("SUB\\*.*", 0x16), (std::vector<std::string>{".", "..", "X.TXT"}));
  EXPECT_EQ(read_dos("FILELINK"), "x");
  for (const char* name : {"LOOP\\SUB\\X.TXT", "DIRLINK\\X.TXT", "SUB\\UP\\SUB\\X.TXT"}) {
    EXPECT_EQ(read_dos(name), "<none>") << name;
    EXPECT_EQ(dos::get_attributes(name), -1) << name;
  }
  for (const char* name : {"LOOP", "DIRLINK", "SUB\\UP"}) {
    EXPECT_EQ(dos::chdir(name), -1) << name;
    EXPECT_EQ(dos::get_attributes(name), -1) << name;
    EXPECT_EQ(names((std::string(name) + "\\*.*").c_str(), 0x16), std::vector<std::string>{}) << name;
    EXPECT_EQ(dos::fopen(name, "w"), nullptr) << name;  // nor is the name taken by a new file
    EXPECT_EQ(dos::remove(name), -1) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(c + "/loop"));
  EXPECT_EQ(dos::get_cwd(), "\\");
}

TEST_F(DosHost, Attributes) {
  put(c + "/plain", "");
  put(c + "/ro", "");
  put(c + "/hid", "");
  put(c + "/sys", "");
  ASSERT_EQ(chmod((c + "/ro").c_str(), 0444), 0);
  ASSERT_EQ(mkdir((c + "/dir").c_str(), 0755), 0);
  ASSERT_EQ(setxattr((c + "/hid").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  ASSERT_EQ(setxattr((c + "/sys").c_str(), "user.DOSATTRIB", "0x24", 4, 0), 0);
  EXPECT_EQ(dos::get_attributes("PLAIN"), 0x20);
  EXPECT_EQ(dos::get_attributes("RO"), 0x21);
  EXPECT_EQ(dos::get_attributes("DIR"), 0x10);
  EXPECT_EQ(dos::get_attributes("C:\\"), 0x10);
  EXPECT_EQ(dos::get_attributes("HID"), 0x02);
  EXPECT_EQ(dos::get_attributes("SYS"), 0x24);
  EXPECT_EQ(dos::get_attributes("MISSING"), -1);
  EXPECT_EQ(dos::get_attributes("A B"), -1);
}

TEST_F(DosHost, ReadOnlyDriveAndProgramFolderRefuseEveryWrite) {
  std::string err;
  // E: is read-only; C:\BIN is the program folder on the writable C:.
  for (const char* d : {"/e", "/e/sub", "/c/bin", "/c/bin/sub"}) ASSERT_EQ(mkdir((top + d).c_str(), 0755), 0);
  for (const char* f : {"/e/prog", "/e/sub/prog", "/c/bin/prog", "/c/bin/sub/prog", "/c/other"}) put(top + f, "old");
  ASSERT_TRUE(dos::map_drive(4, top + "/e", err, dos::DriveAccess::kReadOnly)) << err;
  ASSERT_TRUE(dos::set_program_folder(c + "/bin"));
  EXPECT_TRUE(dos::drive_read_only(4));
  EXPECT_FALSE(dos::drive_read_only(kC));

  for (const char* dir : {"E:\\", "E:\\SUB\\", "C:\\BIN\\"}) {
    const std::string prog = std::string(dir) + "PROG", fresh = std::string(dir) + "NEW.TXT";
    for (const char* mode : {"w", "wb", "a", "ab", "r+", "w+", "a+"}) {
      EXPECT_EQ(dos::fopen(prog.c_str(), mode), nullptr) << prog << " " << mode;
      EXPECT_EQ(dos::fopen(fresh.c_str(), mode), nullptr) << fresh << " " << mode;
    }
    EXPECT_EQ(dos::remove(prog.c_str()), -1) << prog;
    EXPECT_EQ(dos::rename(prog.c_str(), fresh.c_str()), -1) << prog;
    EXPECT_EQ(dos::get_attributes(prog.c_str()) & dos::kAttrReadOnly, dos::kAttrReadOnly) << prog;
    EXPECT_EQ(read_dos(prog.c_str()), "old") << prog;  // reading is fine
  }
  EXPECT_EQ(dos::rename("C:\\OTHER", "C:\\BIN\\OTHER"), -1);
  EXPECT_EQ(dos::rename("C:\\BIN\\PROG", "C:\\PROG"), -1);
  EXPECT_EQ(dos::rename("C:\\BIN", "C:\\BIN2"), -1);  // the folder itself stays where it is
  EXPECT_EQ(dos::replace("C:\\OTHER", "C:\\BIN\\PROG"), -1);
  EXPECT_EQ(dos::replace("C:\\BIN\\PROG", "C:\\OTHER"), -1);
  EXPECT_EQ(dos::replace("E:\\SUB\\PROG", "E:\\PROG"), -1);
  EXPECT_EQ(dos::get_attributes("E:\\SUB") & dos::kAttrReadOnly, 0);  // folders keep their plain attribute
  for (const char* f : {"/e/prog", "/e/sub/prog", "/c/bin/prog", "/c/other"}) EXPECT_EQ(get(top + f), "old") << f;
  EXPECT_FALSE(std::filesystem::exists(top + "/e/NEW.TXT"));
  EXPECT_FALSE(std::filesystem::exists(c + "/bin/NEW.TXT"));

  // A subfolder of the program folder is not the program folder, and the
  // other drives stay writable.
  dos::File* f = dos::fopen("C:\\BIN\\SUB\\PROG", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(get(c + "/bin/sub/prog"), "new");
  EXPECT_EQ(dos::rename("C:\\OTHER", "C:\\MOVED"), 0);
}

TEST_F(DosHost, RemoveAndRename) {
  put(c + "/a.txt", "a");
  put(c + "/b.txt", "b");
  put(c + "/ro.txt", "ro");
  ASSERT_EQ(chmod((c + "/ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(mkdir((c + "/dir").c_str(), 0755), 0);

  EXPECT_EQ(dos::rename("A.TXT", "B.TXT"), -1);  // never over an existing file
  EXPECT_EQ(dos::rename("A.TXT", "D:\\A.TXT"), -1);
  EXPECT_EQ(dos::rename("MISSING", "X"), -1);
  EXPECT_EQ(dos::rename("A.TXT", "NUL"), -1);
  EXPECT_EQ(dos::rename("a.txt", "dir\\moved.txt"), 0);
  EXPECT_EQ(get(c + "/dir/MOVED.TXT"), "a");
  EXPECT_EQ(get(c + "/b.txt"), "b");

  // Replacing puts a finished file in the place of an existing one.
  put(c + "/new.tmp", "new");
  EXPECT_EQ(dos::replace("NEW.TMP", "RO.TXT"), -1);  // read-only target
  EXPECT_EQ(dos::replace("NEW.TMP", "DIR"), -1);
  EXPECT_EQ(dos::replace("NEW.TMP", "MISSING"), -1);
  EXPECT_EQ(dos::replace("NEW.TMP", "B.TXT"), 0);
  EXPECT_EQ(get(c + "/b.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(c + "/new.tmp"));

  // A link to a file of the drive keeps leading to it: it is renamed in its
  // own folder, and never moved to another.
  put(c + "/dir/f.txt", "f");
  ASSERT_EQ(symlink("f.txt", (c + "/dir/link.txt").c_str()), 0);
  put(c + "/old.txt", "old");
  EXPECT_EQ(dos::rename("DIR\\LINK.TXT", "LINK.TXT"), -1);
  EXPECT_EQ(dos::replace("DIR\\LINK.TXT", "OLD.TXT"), -1);
  EXPECT_EQ(get(c + "/old.txt"), "old");
  EXPECT_EQ(dos::rename("DIR\\LINK.TXT", "DIR\\SAME.TXT"), 0);
  EXPECT_EQ(read_dos("DIR\\SAME.TXT"), "f");

  EXPECT_EQ(dos::remove("RO.TXT"), -1);  // read-only, even for root
  EXPECT_EQ(dos::remove("DIR"), -1);
  EXPECT_EQ(dos::remove("MISSING"), -1);
  EXPECT_EQ(dos::remove("C:\\"), -1);
  EXPECT_EQ(dos::remove("b.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(c + "/b.txt"));
  EXPECT_TRUE(std::filesystem::exists(c + "/ro.txt"));
}

// What user.DOSATTRIB of a host file holds ("" when none).
std::string dos_attr_of(const std::string& path) {
  char buf[256];
  const ssize_t n = lgetxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// The names a process that kept nothing sees: a later run.
std::vector<std::string> later_run(const char* pattern) {
  dos::detail::folder_forget(nullptr);
  return DosHost::names(pattern, 0x16);
}

TEST_F(DosHost, AnAliasOnceGivenOpensTheSameFileInLaterRuns) {
  put(c + "/report 2025.txt", "first");
  EXPECT_EQ(names("*.*", 0x16), std::vector<std::string>{"REPORT~1.TXT"});
  // A similar name comes that sorts before it: by the folder's names alone
  // it would take REPORT~1.TXT.
  put(c + "/report 2024.txt", "second");
  EXPECT_EQ(later_run("*.*"), (std::vector<std::string>{"REPORT~1.TXT", "REPORT~2.TXT"}));
  EXPECT_EQ(read_dos("REPORT~1.TXT"), "first");
  EXPECT_EQ(read_dos("REPORT~2.TXT"), "second");
  // Written anew through the alias, the file is a new one on the host, and
  // keeps it.
  dos::File* f = dos::fopen("REPORT~1.TXT", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("third", f);
  ASSERT_EQ(dos::fclose(f), 0);
  put(c + "/report 2023.txt", "fourth");
  later_run("*.*");
  EXPECT_EQ(read_dos("REPORT~1.TXT"), "third");
  EXPECT_EQ(get(c + "/report 2025.txt"), "third");
  EXPECT_EQ(read_dos("REPORT~2.TXT"), "second");
  EXPECT_EQ(read_dos("REPORT~3.TXT"), "fourth");
  // So does a new version put in its place.
  put(c + "/NEW.TMP", "fifth");
  ASSERT_EQ(dos::replace("NEW.TMP", "REPORT~1.TXT"), 0);
  put(c + "/report 2022.txt", "sixth");  // would take the first free alias
  later_run("*.*");
  EXPECT_EQ(read_dos("REPORT~1.TXT"), "fifth");
  EXPECT_EQ(read_dos("REPORT~4.TXT"), "sixth");
  // The alias is kept beside the DOS attributes, with a hash of the name.
  EXPECT_EQ(dos_attr_of(c + "/report 2025.txt").substr(0, 18), "0x20 REPORT~1.TXT ");
}

TEST_F(DosHost, KeptAliasesAndWhatTheHostDoesToFiles) {
  put(c + "/long name one.txt", "one");
  ASSERT_EQ(mkdir((c + "/long folder name").c_str(), 0755), 0);
  put(c + "/long folder name/x.txt", "inside");
  ASSERT_EQ(setxattr((c + "/long name one.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);  // hidden
  EXPECT_EQ(names("*.*", 0x16), (std::vector<std::string>{"LONGFO~1", "LONGNA~1.TXT"}));
  EXPECT_EQ(dos_attr_of(c + "/long name one.txt").substr(0, 18), "0x22 LONGNA~1.TXT ");
  EXPECT_EQ(dos_attr_of(c + "/long folder name").substr(0, 14), "0x10 LONGFO~1 ");
  EXPECT_EQ(dos::get_attributes("LONGNA~1.TXT"), 0x22);  // still hidden
  dos::detail::folder_forget(nullptr);
  EXPECT_EQ(names("*.*", 0), std::vector<std::string>{});  // hidden, as the listing read it
  EXPECT_EQ(dos::get_attributes("LONGFO~1"), 0x10);
  EXPECT_EQ(read_dos("LONGFO~1\\X.TXT"), "inside");

  // A copy that took the attribute along, under a name that sorts first,
  // and a second name of the same file (a hard link) do not take the alias:
  // it goes with the name it was given to.
  put(c + "/long name copy.txt", "copy");
  const std::string kept = dos_attr_of(c + "/long name one.txt");
  ASSERT_EQ(setxattr((c + "/long name copy.txt").c_str(), "user.DOSATTRIB", kept.data(), kept.size(), 0), 0);
  ASSERT_EQ(link((c + "/long name one.txt").c_str(), (c + "/long name link.txt").c_str()), 0);
  later_run("*.*");
  EXPECT_EQ(read_dos("LONGNA~1.TXT"), "one");
  EXPECT_EQ(read_dos("LONGNA~2.TXT"), "copy");
  EXPECT_EQ(read_dos("LONGNA~3.TXT"), "one");  // the link
  // Renamed by the host, a file gets the alias of its new name.
  std::filesystem::rename(c + "/long name copy.txt", c + "/other long name.txt");
  later_run("*.*");
  EXPECT_EQ(read_dos("OTHERL~1.TXT"), "copy");
  EXPECT_EQ(read_dos("LONGNA~1.TXT"), "one");

  // Two files that each keep the same alias for their own names: the first
  // by host name keeps it, the other is given a new one.
  std::filesystem::remove(c + "/long name link.txt");
  put(c + "/long name zzz.txt", "zzz");
  char value[64];
  std::snprintf(value, sizeof value, "0x20 LONGNA~1.TXT %08x", dos::detail::name_hash("long name zzz.txt"));
  ASSERT_EQ(setxattr((c + "/long name zzz.txt").c_str(), "user.DOSATTRIB", value, std::strlen(value), 0), 0);
  later_run("*.*");
  EXPECT_EQ(read_dos("LONGNA~1.TXT"), "one");
  EXPECT_EQ(read_dos("LONGNA~2.TXT"), "zzz");
  // A real name wins over a kept alias.
  put(c + "/LONGNA~1.TXT", "real");
  later_run("*.*");
  EXPECT_EQ(read_dos("LONGNA~1.TXT"), "real");
  EXPECT_EQ(read_dos("LONGNA~3.TXT"), "one");  // the next free one, kept from now on

  // An attribute in another program's form is left as it is.
  const char blob[] = "0x20\0\x04\0binary";
  put(c + "/foreign long name", "f");
  ASSERT_EQ(setxattr((c + "/foreign long name").c_str(), "user.DOSATTRIB", blob, sizeof blob - 1, 0), 0);
  later_run("*.*");
  EXPECT_EQ(read_dos("FOREIG~1"), "f");
  EXPECT_EQ(dos_attr_of(c + "/foreign long name"), std::string(blob, sizeof blob - 1));
}

TEST_F(DosHost, NoAliasIsWrittenOnAReadOnlyDriveOrThroughALink) {
  ASSERT_EQ(mkdir((top + "/e").c_str(), 0755), 0);
  put(top + "/e/long name one.txt", "one");
  std::string err;
  ASSERT_TRUE(dos::map_drive(4, top + "/e", err, dos::DriveAccess::kReadOnly)) << err;
  EXPECT_EQ(names("E:\\*.*", 0x16), std::vector<std::string>{"LONGNA~1.TXT"});
  EXPECT_EQ(dos_attr_of(top + "/e/long name one.txt"), "");
  // A read-only file on a writable drive keeps its alias like any other:
  // the alias belongs to the folder, the file's bytes stay as they are.
  put(c + "/read only long.txt", "ro");
  ASSERT_EQ(chmod((c + "/read only long.txt").c_str(), 0444), 0);
  put(c + "/target.txt", "t");
  ASSERT_EQ(symlink("target.txt", (c + "/a long link.txt").c_str()), 0);
  EXPECT_EQ(names("*.*", 0x16), (std::vector<std::string>{"ALONGL~1.TXT", "READON~1.TXT", "TARGET.TXT"}));
  EXPECT_EQ(dos_attr_of(c + "/read only long.txt").substr(0, 18), "0x20 READON~1.TXT ");
  EXPECT_EQ(dos::get_attributes("READON~1.TXT"), 0x21);
  EXPECT_EQ(dos_attr_of(c + "/target.txt"), "");  // the link's alias is not put on its file
  EXPECT_EQ(read_dos("ALONGL~1.TXT"), "t");
}

TEST_F(DosHost, WithoutExtendedAttributesAliasesFollowTheFolderNames) {
  const std::string r = top + "/r";
  ASSERT_EQ(mkdir(r.c_str(), 0755), 0);
  if (mount("none", r.c_str(), "ramfs", 0, nullptr) != 0) GTEST_SKIP() << "no ramfs to mount here";
  // Unmounted however the test ends, after everything kept on it is let go.
  struct Unmount {
    std::string at;
    ~Unmount() {
      dos::close_all();
      dos::detail::folder_forget(nullptr);
      dos::detail::root_forget(5);
      umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{r};
  put(r + "/report 2025.txt", "first");
  std::string err;
  ASSERT_TRUE(dos::map_drive(5, r, err)) << err;
  EXPECT_EQ(read_dos("F:\\REPORT~1.TXT"), "first");
  put(r + "/report 2024.txt", "second");
  later_run("F:\\*.*");
  EXPECT_EQ(read_dos("F:\\REPORT~1.TXT"), "second");  // renumbered, as the README says
  EXPECT_EQ(read_dos("F:\\REPORT~2.TXT"), "first");
}

}  // namespace
