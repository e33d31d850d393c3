// Starting programs by DOS name: the lookup of NAME.EXE, the argument vector,
// the exit code, the failures and the program folder as the only source.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/state.h"
#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kZ = 25;

// Z: mapped to a fresh folder <top>/z holding a few programs.
struct DosSpawn : DosImage {
  std::string z;
  void SetUp() override {
    DosImage::SetUp();
    z = top + "/z";
    ASSERT_EQ(mkdir(z.c_str(), 0755), 0);
    // Writes its argv[0], its arguments and one variable of its environment,
    // one a line, to OUT beside itself, and exits with 7.
    script("echoargs",
           "#!/bin/sh\n"
           "d=$(dirname \"$0\")\n"
           "printf '%s\\n' \"$0\" \"$@\" \"$DOS_SPAWN_PROBE\" > \"$d/OUT\"\n"
           "exit 7\n");
    script("killed", "#!/bin/sh\nkill -9 $$\n");
    std::filesystem::copy_file("/bin/true", z + "/true");
    std::filesystem::copy_file("/bin/false", z + "/FALSE.EXE");
    ASSERT_EQ(mkdir((z + "/dir").c_str(), 0755), 0);
    std::ofstream(z + "/plain") << "not a program";
    std::string err;
    ASSERT_TRUE(dos::map_drive(kZ, z, err, dos::DriveAccess::kReadOnly)) << err;
    ASSERT_TRUE(dos::set_program_folder(z));
    ASSERT_TRUE(dos::set_drive(kZ));
  }
  void script(const char* name, const char* text) {
    std::string p = z + "/" + name;
    std::ofstream(p) << text;
    ASSERT_EQ(chmod(p.c_str(), 0755), 0);
  }
};

TEST_F(DosSpawn, PassesTheArgumentVectorUnchanged) {
  setenv("DOS_SPAWN_PROBE", "inherited", 1);
  std::vector<std::string> args = {"a b", "*", "$HOME", "", "\"q\"", "x;y"};
  EXPECT_EQ(dos::spawn_wait("Z:\\ECHOARGS.EXE", args), 7);
  std::ifstream in(z + "/OUT");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string want = z + "/echoargs\n";
  for (const std::string& a : args) want += a + "\n";
  want += "inherited\n";
  EXPECT_EQ(ss.str(), want);
  unsetenv("DOS_SPAWN_PROBE");
}

TEST_F(DosSpawn, ExitCodesAndNames) {
  struct Case {
    const char* program;
    int code;
  } cases[] = {
      {"Z:\\TRUE.EXE", 0},  {"true.com", 0},    {"TRUE", 0},        {"Z:\\FALSE.EXE", 1},  // an existing .EXE itself
      {"FALSE", -1},        {"MISSING.EXE", -1}, {"TRUE.BAT", -1},  {"DIR.EXE", -1},
      {"PLAIN.EXE", -1},    {"KILLED.EXE", -1},  {"A B.EXE", -1},   {"Y:\\TRUE.EXE", -1},
      {"NUL.EXE", -1},      {"C:\\", -1},
  };
  for (const Case& k : cases) EXPECT_EQ(dos::spawn_wait(k.program, {}), k.code) << k.program;
  EXPECT_EQ(dos::spawn_wait(nullptr, {}), -1);
}

TEST_F(DosSpawn, OnlyRegularFilesDirectlyInTheProgramFolderStart) {
  std::string err;
  // The same program elsewhere: in a subfolder, behind a link, on a writable
  // drive of its own.
  std::filesystem::copy_file("/bin/true", z + "/dir/true");
  ASSERT_EQ(symlink("true", (z + "/linked").c_str()), 0);
  ASSERT_EQ(mkdir((z + ".other").c_str(), 0755), 0);
  std::filesystem::copy_file("/bin/true", z + ".other/true");
  ASSERT_TRUE(dos::map_drive(2, z + ".other", err)) << err;
  // The program folder through a second, writable drive is still the folder.
  ASSERT_TRUE(dos::map_drive(3, z, err)) << err;
  struct Case {
    const char* program;
    int code;
  } cases[] = {{"Z:\\TRUE.EXE", 0}, {"D:\\TRUE.EXE", 0}, {"Z:\\DIR\\TRUE.EXE", -1}, {"Z:\\LINKED.EXE", -1},
               {"C:\\TRUE.EXE", -1}};
  for (const Case& k : cases) EXPECT_EQ(dos::spawn_wait(k.program, {}), k.code) << k.program;

  // A folder put under the program folder's name is not the program folder.
  ASSERT_EQ(::rename(z.c_str(), (z + ".moved").c_str()), 0);
  ASSERT_EQ(::rename((z + ".other").c_str(), z.c_str()), 0);
  EXPECT_EQ(dos::spawn_wait("C:\\TRUE.EXE", {}), -1);
  EXPECT_EQ(dos::spawn_wait("Z:\\TRUE.EXE", {}), -1);
  ASSERT_EQ(::rename(z.c_str(), (z + ".other").c_str()), 0);
  ASSERT_EQ(::rename((z + ".moved").c_str(), z.c_str()), 0);
  EXPECT_EQ(dos::spawn_wait("Z:\\TRUE.EXE", {}), 0);

  // Without a program folder nothing starts.
  pc::platform_state().dos.program_folder_ino = 0;
  EXPECT_EQ(dos::spawn_wait("Z:\\TRUE.EXE", {}), -1);
  EXPECT_FALSE(dos::set_program_folder(z + "/plain"));
}

TEST_F(DosSpawn, WrittenDataIsThereForTheChild) {
  std::string err;
  ASSERT_EQ(mkdir((z + ".other").c_str(), 0755), 0);
  std::ofstream(z + ".other/MSG.TXT") << "";
  ASSERT_TRUE(dos::map_drive(2, z + ".other", err)) << err;
  script("cat", "#!/bin/sh\ngrep -q hello \"$1\"\n");
  dos::File* f = dos::fopen("C:\\msg.txt", "a");
  ASSERT_NE(f, nullptr);
  dos::fputs("hello", f);  // not yet flushed
  EXPECT_EQ(dos::spawn_wait("CAT.EXE", {z + ".other/MSG.TXT"}), 0);
  dos::fclose(f);
}

}  // namespace
