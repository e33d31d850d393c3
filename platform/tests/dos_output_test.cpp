// Writing files: a new or rewritten file appears whole under its name when
// it is closed, a file with other names (hard links) is never changed in
// place, and the host removes what a killed writer left.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kC = 2;
namespace fs = std::filesystem;

// C: with a folder SUB; <top>/outside is not on any drive.
struct DosOutput : DosFixture {
  void SetUp() override {
    DosFixture::SetUp();
    for (const char* d : {"/c/sub", "/outside"}) ASSERT_EQ(mkdir((top + d).c_str(), 0755), 0);
  }
  // The host names in a folder, sorted.
  static std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static ino_t inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  static int pending_slots() {
    int n = 0;
    for (const pc::DosPending& p : pc::platform_state().dos.pending) n += p.used ? 1 : 0;
    return n;
  }
  static std::vector<std::string> dos_names(const char* pattern) {
    std::vector<std::string> out;
    dos::FindData fd;
    for (int r = dos::findfirst(pattern, &fd, 0x16); r == 0; r = dos::findnext(&fd)) out.push_back(fd.name);
    return out;
  }
};

TEST_F(DosOutput, NewAndRewrittenFilesAppearWholeWhenClosed) {
  struct Case {
    const char* mode;
    bool existing;
  } cases[] = {{"w", false}, {"wb", true}, {"w+", true}, {"a", false}, {"a+b", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    fs::remove(c + "/OUT.TXT");
    if (k.existing) put("OUT.TXT", "old");
    dos::File* f = dos::fopen("out.txt", k.mode);
    ASSERT_NE(f, nullptr);
    ASSERT_GE(dos::fputs("new text", f), 0);
    ASSERT_EQ(dos::fflush(f), 0);
    // Written beside the name under a hidden name that no search shows.
    EXPECT_EQ(names(c).size(), k.existing ? 3u : 2u);
    EXPECT_EQ(get("OUT.TXT"), k.existing ? "old" : "");
    EXPECT_EQ(dos_names("*.*"), k.existing ? (std::vector<std::string>{"OUT.TXT", "SUB"}) : std::vector<std::string>{"SUB"});
    EXPECT_EQ(pending_slots(), 1);
    EXPECT_TRUE(k.existing == dos::same_file(f, "OUT.TXT"));  // the name it will take
    if (k.mode[1] == '+') {
      dos::rewind(f);
      char buf[16] = {};
      EXPECT_EQ(dos::fread(buf, 1, sizeof buf, f), 8u);  // reads back what it wrote
    }
    EXPECT_EQ(dos::fclose(f), 0);
    EXPECT_EQ(get("OUT.TXT"), "new text");
    EXPECT_EQ(names(c), (std::vector<std::string>{"OUT.TXT", "sub"}));
    EXPECT_EQ(pending_slots(), 0);
  }
}

TEST_F(DosOutput, AFileWithOtherNamesIsNeverChangedInPlace) {
  put("../outside/secret", "old");
  ASSERT_EQ(link((top + "/outside/secret").c_str(), (c + "/linked.dat").c_str()), 0);
  for (const char* mode : {"r+", "r+b", "a", "ab", "a+"}) EXPECT_EQ(dos::fopen("LINKED.DAT", mode), nullptr) << mode;
  EXPECT_EQ(get("../outside/secret"), "old");
  dos::File* r = dos::fopen("LINKED.DAT", "rb");  // reading is fine
  ASSERT_NE(r, nullptr);
  dos::fclose(r);
  // Written from the start, the name gets a new file; the other keeps the old.
  dos::File* w = dos::fopen("LINKED.DAT", "wb");
  ASSERT_NE(w, nullptr);
  dos::fputs("new", w);
  EXPECT_EQ(dos::fclose(w), 0);
  EXPECT_EQ(get("linked.dat"), "new");
  EXPECT_EQ(get("../outside/secret"), "old");
  EXPECT_NE(inode(c + "/linked.dat"), inode(top + "/outside/secret"));
  // With one name left, an update is in place again.
  ino_t before = inode(c + "/linked.dat");
  dos::File* u = dos::fopen("LINKED.DAT", "r+b");
  ASSERT_NE(u, nullptr);
  dos::fputs("N", u);
  EXPECT_EQ(dos::fclose(u), 0);
  EXPECT_EQ(get("linked.dat"), "New");
  EXPECT_EQ(inode(c + "/linked.dat"), before);
  // replace gives the name a new file too.
  ASSERT_EQ(link((c + "/linked.dat").c_str(), (top + "/outside/second").c_str()), 0);
  put("fresh.tmp", "fresh");
  EXPECT_EQ(dos::replace("FRESH.TMP", "LINKED.DAT"), 0);
  EXPECT_EQ(get("linked.dat"), "fresh");
  EXPECT_EQ(get("../outside/second"), "New");
}

TEST_F(DosOutput, ARewriteKeepsPermissionsAndAttributes) {
  put("keep.txt", "old");
  ASSERT_EQ(chmod((c + "/keep.txt").c_str(), 0640), 0);
  ASSERT_EQ(setxattr((c + "/keep.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
  put("keep2.txt", "old");
  ASSERT_EQ(chmod((c + "/keep2.txt").c_str(), 0750), 0);
  put("new.tmp", "new");
  dos::File* f = dos::fopen("KEEP.TXT", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  ASSERT_EQ(dos::fclose(f), 0);
  ASSERT_EQ(dos::replace("NEW.TMP", "KEEP2.TXT"), 0);
  struct stat st {};
  ASSERT_EQ(stat((c + "/keep.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dos::get_attributes("KEEP.TXT"), dos::kAttrHidden | dos::kAttrArchive);
  ASSERT_EQ(stat((c + "/keep2.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(get("keep2.txt"), "new");
}

TEST_F(DosOutput, AFailedWriteLeavesTheOldFileAndNothingBeside) {
  put("big.dat", "old contents");
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;  // the host refuses to make any file longer
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string block(100000, 'x');
  for (const char* name : {"BIG.DAT", "NEW.DAT"}) {
    dos::File* f = dos::fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    dos::fwrite(block.data(), 1, block.size(), f);
    EXPECT_EQ(dos::fclose(f), EOF) << name;
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(get("big.dat"), "old contents");
  EXPECT_EQ(names(c), (std::vector<std::string>{"big.dat", "sub"}));
  EXPECT_EQ(pending_slots(), 0);
}

TEST_F(DosOutput, AnAppendIsCutBackToWhatTheFileHeld) {
  const std::string old(4000, 'o');
  put("log.txt", old);
  // An append that does not fit: the part the host took is cut off again,
  // and the stream still tells the failed write.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  dos::File* f = dos::fopen("LOG.TXT", "ab");
  ASSERT_NE(f, nullptr);
  const long opened = dos::ftell(f);
  const std::string report(1000, 'r');
  dos::fwrite(report.data(), 1, report.size(), f);
  const int flushed = dos::fflush(f);
  const std::size_t half = fs::file_size(c + "/log.txt");
  EXPECT_EQ(dos::cut_back(f, opened), 0);
  EXPECT_EQ(dos::fclose(f), EOF);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(flushed, EOF);
  EXPECT_EQ(half, 4096u);
  EXPECT_EQ(get("log.txt"), old);
  // What waits in the buffer is dropped, never written by the close; a
  // file is never lengthened.
  f = dos::fopen("LOG.TXT", "at");
  ASSERT_NE(f, nullptr);
  dos::fputs("unwritten\n", f);
  EXPECT_EQ(dos::cut_back(f, 5000), 0);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(get("log.txt"), old);
  // NUL, a stream that only reads and a new file are left alone.
  for (const char* open : {"NUL", "LOG.TXT", "NEW.TXT"}) {
    f = dos::fopen(open, open == std::string("LOG.TXT") ? "rb" : "ab");
    ASSERT_NE(f, nullptr) << open;
    dos::fputs("new", f);
    EXPECT_EQ(dos::cut_back(f, 0), -1) << open;
    dos::fclose(f);
  }
  EXPECT_EQ(get("log.txt"), old);
  EXPECT_EQ(get("NEW.TXT"), "new");
}

TEST_F(DosOutput, TheHostRemovesWhatAKilledWriterLeft) {
  put("sub/KEEP.TXT", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dos::File* a = dos::fopen("C:\\SUB\\KEEP.TXT", "w");
    dos::File* b = dos::fopen("NEW.TXT", "wb");
    if (a && b) {
      dos::fputs("partial", a);
      dos::fputs("partial", b);
      dos::fflush(nullptr);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(pending_slots(), 2);
  EXPECT_EQ(names(c).size(), 2u);  // "sub" and one hidden partial file
  EXPECT_EQ(names(c + "/sub").size(), 2u);
  dos::remove_partial_files();
  EXPECT_EQ(pending_slots(), 0);
  EXPECT_EQ(names(c), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(names(c + "/sub"), (std::vector<std::string>{"KEEP.TXT"}));
  EXPECT_EQ(get("sub/KEEP.TXT"), "old");
  // A slot whose name is not a partial file's removes nothing.
  pc::DosPending& p = pc::platform_state().dos.pending[0];
  p.used = 1;
  p.drive = kC;
  std::strcpy(p.rel, "sub/KEEP.TXT");
  dos::remove_partial_files();
  EXPECT_EQ(get("sub/KEEP.TXT"), "old");
}

TEST_F(DosOutput, ALinkInsideTheDriveIsWrittenAsWhatItLeadsTo) {
  put("sub/target.txt", "old");
  ASSERT_EQ(symlink("sub/target.txt", (c + "/alias.txt").c_str()), 0);
  dos::File* f = dos::fopen("ALIAS.TXT", "w");
  ASSERT_NE(f, nullptr);
  dos::fputs("new", f);
  ASSERT_EQ(dos::fclose(f), 0);
  EXPECT_TRUE(fs::is_symlink(c + "/alias.txt"));
  EXPECT_EQ(get("sub/target.txt"), "new");
  dos::File* a = dos::fopen("ALIAS.TXT", "a");
  ASSERT_NE(a, nullptr);
  dos::fputs("er", a);
  ASSERT_EQ(dos::fclose(a), 0);
  EXPECT_EQ(get("sub/target.txt"), "newer");
  EXPECT_EQ(names(c + "/sub"), (std::vector<std::string>{"target.txt"}));
}

}  // namespace
