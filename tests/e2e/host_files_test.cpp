// melta's own files, as a careful and as a hostile user meets them: saves
// that no planted name or link can redirect and that keep a file's kind,
// mode and owner; what cannot be saved refused before anything runs; a
// field saved byte for byte; inputs that must be regular files of a bounded
// size; write errors told instead of died of; kelmo positions and values
// kept to what the host holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;
using e2e::screen_row;
using e2e::state_value;

constexpr uid_t kNobody = 65534;
// A file-size limit under which melta runs: above the size of the memory
// image, which counts as a file.
constexpr rlim_t kLimit = 1200000;

// How melta is started: its arguments after "melta", a file-size limit
// (bytes), and whether it runs as the user nobody (when the tests run as
// root). TMPDIR is the folder tmp of the scratch folder.
struct Launch {
  std::vector<std::string> args;
  rlim_t file_size_limit = RLIM_INFINITY;
  bool as_nobody = false;
};

pid_t start(const Scratch& s, const Launch& l) {
  fs::create_directories(s.path("tmp"));
  fs::permissions(s.path("tmp"), fs::perms::all);
  std::vector<std::string> argv = {std::string(MELTA_BIN_DIR) + "/melta"};
  argv.insert(argv.end(), l.args.begin(), l.args.end());
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  if (chdir(s.dir.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(s.path(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err = open(s.path(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  setenv("TMPDIR", s.path("tmp").c_str(), 1);
  if (l.file_size_limit != RLIM_INFINITY) {
    const rlimit limit{l.file_size_limit, l.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (l.as_nobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
    _exit(126);
  execv(cargv[0], cargv.data());
  _exit(127);
}

// Waits for melta; its code (128 + the signal when one ended it), its
// output and the field FIELD.TXT.
e2e::Run finish(const Scratch& s, pid_t pid) {
  e2e::Run r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = s.read(".stderr");
  r.out = s.read(".stdout");
  r.field = s.read("FIELD.TXT");
  r.screen = s.read(".screen");
  r.state = s.read(".state");
  return r;
}

e2e::Run melta(const Scratch& s, const Launch& l) { return finish(s, start(s, l)); }

// `melta run FIELD.TXT` with more arguments.
Launch run_field(std::vector<std::string> args) {
  args.insert(args.begin(), {"run", "FIELD.TXT"});
  return Launch{args};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names in a folder.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

bool is_link(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

struct stat stat_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

// A character device node like one of the system's (1,3 discards what it
// is given, 1,5 reads as endless zeros, 1,7 is always full); false when
// nodes cannot be made here (not root).
bool make_device(const std::string& path, unsigned minor) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0; }

// A file of size bytes that holds no data (a hole); false when the file
// system cannot have one so large.
bool make_sparse(const std::string& path, std::int64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool ok = fd >= 0 && ftruncate(fd, size) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

std::int64_t size_of(const std::string& path) { return static_cast<std::int64_t>(stat_of(path).st_size); }

// DATE writes the date over its command line: the line that changes.
const std::string kDateLine = " DATE / Friday June 15 2001 10:20:30 Week=24 Day=166";
const std::vector<std::string> kClock = {"--clock", "2001-06-15 10:20:30"};

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// ---- saves ----

TEST_F(HostFiles, NoPlantedNameOrLinkRedirectsASave) {
  Scratch s;
  // A link planted under every name beside the targets that a save might
  // use leads nowhere the save goes.
  s.write("VICTIM.TXT", "precious\n");
  for (const char* planted : {"FIELD.TXT.tmp~", ".state.tmp~", "S.TXT.tmp~", "FIELD.TXT~", ".FIELD.TXT.tmp"})
    fs::create_symlink("VICTIM.TXT", s.path(planted));
  const std::set<std::string> before = {"VICTIM.TXT", "FIELD.TXT.tmp~", ".state.tmp~", "S.TXT.tmp~", "FIELD.TXT~",
                                        ".FIELD.TXT.tmp"};
  e2e::Run r = e2e::run_melta(s, {" DATE"}, {"--clock", kClock[1], "--session", "S.TXT"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(s.read("VICTIM.TXT"), "precious\n");
  EXPECT_EQ(r.field, kDateLine + "\n");
  EXPECT_NE(e2e::state_value(r.state, "data_path"), "");
  EXPECT_NE(e2e::state_value(s.read("S.TXT"), "data_path"), "");
  for (const char* saved : {"FIELD.TXT", ".state", "S.TXT"}) EXPECT_FALSE(is_link(s.path(saved))) << saved;
  // Nothing is left beside the files saved.
  std::set<std::string> expected = before;
  expected.insert({"FIELD.TXT", ".state", "S.TXT", ".screen", ".stdout", ".stderr"});
  EXPECT_EQ(entries(s.dir), expected);
}

TEST_F(HostFiles, ALinkedTargetIsReplacedWhereItLeadsAndStaysALink) {
  Scratch s;
  fs::create_directories(s.path("real"));
  s.write("real/F.TXT", " DATE\n");
  fs::create_symlink("real/F.TXT", s.path("LINK.TXT"));
  // --state through two links, --session through a link to a file not yet
  // there.
  s.write("real/ST.TXT", "old\n");
  fs::create_symlink("ST.TXT", s.path("real/ST1.TXT"));
  fs::create_symlink("real/ST1.TXT", s.path("ST.TXT"));
  fs::create_symlink("real/NEW.TXT", s.path("S.TXT"));
  e2e::Run r = melta(s, Launch{{"run", "LINK.TXT", "--clock", kClock[1], "--state", "ST.TXT", "--session", "S.TXT"}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(s.read("real/F.TXT"), kDateLine + "\n");
  for (const char* link : {"LINK.TXT", "ST.TXT", "real/ST1.TXT", "S.TXT"}) EXPECT_TRUE(is_link(s.path(link))) << link;
  EXPECT_NE(state_value(s.read("real/ST.TXT"), "data_path"), "");
  EXPECT_NE(state_value(s.read("real/NEW.TXT"), "data_path"), "");
}

TEST_F(HostFiles, ModeOwnerAndGroupAreKept) {
  Scratch s;
  s.write("FIELD.TXT", " DATE\n");
  s.write("S.TXT", "");
  chmod(s.path("FIELD.TXT").c_str(), 0640);
  chmod(s.path("S.TXT").c_str(), 0600);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(s.path("FIELD.TXT").c_str(), 12345, 23456), 0);
    ASSERT_EQ(chown(s.path("S.TXT").c_str(), 12346, 23457), 0);
  }
  e2e::Run r = melta(s, run_field({"--clock", kClock[1], "--session", "S.TXT"}));
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.field, kDateLine + "\n");
  const struct stat field = stat_of(s.path("FIELD.TXT")), session = stat_of(s.path("S.TXT"));
  EXPECT_EQ(field.st_mode & 07777, 0640u);
  EXPECT_EQ(session.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(field.st_uid, 12345u);
    EXPECT_EQ(field.st_gid, 23456u);
    EXPECT_EQ(session.st_uid, 12346u);
    EXPECT_EQ(session.st_gid, 23457u);
  }
}

TEST_F(HostFiles, DevicesAndFifosAreWrittenInPlace) {
  Scratch s;
  if (!make_device(s.path("SINK"), 3) || !make_device(s.path("FULL"), 7)) GTEST_SKIP() << "no device nodes here";
  s.write("FIELD.TXT", " DATE\n");
  // The field goes to a device: the field file and the device stay as they
  // were, and so does the device --state names.
  e2e::Run sink = melta(s, run_field({"--clock", kClock[1], "--out", "SINK", "--state", "SINK"}));
  EXPECT_EQ(sink.code, 1) << sink.err;
  EXPECT_EQ(sink.field, " DATE\n");
  EXPECT_TRUE(S_ISCHR(stat_of(s.path("SINK")).st_mode));
  // A FIFO that is read gets the state; one nobody reads is refused before
  // the run, which would otherwise wait for a reader.
  ASSERT_EQ(mkfifo(s.path("PIPE").c_str(), 0644), 0);
  const int reader = open(s.path("PIPE").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  e2e::Run piped = melta(s, run_field({"--clock", kClock[1], "--state", "PIPE"}));
  EXPECT_EQ(piped.code, 1) << piped.err;
  char got[4096] = {};
  const ssize_t n = read(reader, got, sizeof got - 1);
  close(reader);
  EXPECT_GT(n, 0);
  EXPECT_TRUE(contains(got, "data_path=")) << got;
  EXPECT_TRUE(S_ISFIFO(stat_of(s.path("PIPE")).st_mode));
  s.write("FIELD.TXT", " DATE\n");
  e2e::Run unread = melta(s, run_field({"--clock", kClock[1], "--state", "PIPE"}));
  EXPECT_EQ(unread.code, 2);
  EXPECT_TRUE(contains(unread.err, "--state: PIPE is a FIFO that nobody reads")) << unread.err;
  EXPECT_EQ(unread.field, " DATE\n");
  // --session is read as well: it must be a regular file.
  e2e::Run session = melta(s, run_field({"--session", "SINK"}));
  EXPECT_EQ(session.code, 2);
  EXPECT_TRUE(contains(session.err, "SINK is not a regular file")) << session.err;
  // A device that takes nothing: the error is told, and the new field is
  // kept in $TMPDIR.
  e2e::Run full = melta(s, run_field({"--clock", kClock[1], "--out", "FULL"}));
  EXPECT_EQ(full.code, 5);
  EXPECT_TRUE(contains(full.err, "cannot write FULL (No space left on device); the new contents are in " + s.path("tmp/")))
      << full.err;
  const std::size_t at = full.err.find(s.path("tmp/"));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(s.read(full.err.substr(at + s.dir.size() + 1, full.err.find('\n', at) - at - s.dir.size() - 1)),
            kDateLine + "\n");
  EXPECT_TRUE(S_ISCHR(stat_of(s.path("FULL")).st_mode));
}

TEST_F(HostFiles, WhatCannotBeSavedIsRefusedBeforeTheModuleRuns) {
  Scratch s;
  fs::create_directories(s.path("DOCS"));
  s.write("RO.TXT", "data_path=C:\\\n");
  chmod(s.path("RO.TXT").c_str(), 0444);
  struct Case {
    std::vector<std::string> args;
    mode_t field_mode;
    const char* message;
  };
  const Case cases[] = {
      {{}, 0444, "the edit field cannot be saved: FIELD.TXT is read-only"},
      {{"--out", "NOFOLDER/X.TXT"}, 0644, "--out: cannot make NOFOLDER/X.TXT (the folder NOFOLDER: No such file"},
      {{"--out", "DOCS"}, 0644, "--out: DOCS is a folder"},
      {{"--out", "RO.TXT"}, 0644, "--out: RO.TXT is read-only"},
      {{"--state", "NOFOLDER/ST"}, 0644, "--state: cannot make NOFOLDER/ST (the folder NOFOLDER"},
      {{"--state", "DOCS"}, 0644, "--state: DOCS is a folder"},
      {{"--screen", "DOCS"}, 0644, "--screen: DOCS is a folder"},
      {{"--screen", "RO.TXT"}, 0644, "--screen: RO.TXT is read-only"},
      {{"--session", "NOFOLDER/S"}, 0644, "--session: cannot make NOFOLDER/S"},
      {{"--session", "RO.TXT"}, 0644, "--session: RO.TXT is read-only"},
  };
  for (const Case& c : cases) {
    // CHPATH would change the data path and the current directory: nothing
    // of that may show, as nothing ran.
    s.write("FIELD.TXT", " CHPATH DOCS\n");
    chmod(s.path("FIELD.TXT").c_str(), c.field_mode);
    std::vector<std::string> args = {"--state", "ST.TXT"};  // a --state of the case comes later and wins
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::Run r = melta(s, run_field(args));
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(s.exists("ST.TXT")) << c.message;
    EXPECT_EQ(r.field, " CHPATH DOCS\n");
    EXPECT_EQ(stat_of(s.path("FIELD.TXT")).st_mode & 07777, c.field_mode);
    chmod(s.path("FIELD.TXT").c_str(), 0644);
  }
  EXPECT_EQ(s.read("RO.TXT"), "data_path=C:\\\n");
}

TEST_F(HostFiles, AFieldInAFolderThatCannotBeWrittenIsRefusedBeforeTheRun) {
  // A folder the user may not change: as nobody one that root owns, else
  // one without write permission.
  Scratch s;
  fs::permissions(s.dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories(s.path("ro"));
  s.write("ro/FIELD.TXT", " DATE\n");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(s.path("ro/FIELD.TXT").c_str(), kNobody, kNobody), 0);
  } else {
    fs::permissions(s.path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  // The state would go where it can: it shows whether the module ran.
  Launch l{{"run", "ro/FIELD.TXT", "--clock", kClock[1], "--state", "tmp/ST.TXT"}};
  l.as_nobody = true;
  e2e::Run r = melta(s, l);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_TRUE(contains(r.err, "the edit field cannot be saved: cannot replace ro/FIELD.TXT (the folder ro: Permission denied)"))
      << r.err;
  EXPECT_EQ(s.read("ro/FIELD.TXT"), " DATE\n");
  EXPECT_FALSE(s.exists("tmp/ST.TXT"));
}

TEST_F(HostFiles, ASaveThatFailsAfterTheRunKeepsTheOldFileAndTheNewOneBesideIt) {
  // The field is made read-only while HANGTEST runs; melta ends it after a
  // second and cannot replace the field then.
  Scratch s;
  s.write("FIELD.TXT", " HANGTEST\n");
  const pid_t pid = start(s, run_field({"--timeout", "1"}));
  for (int i = 0; i < 500 && entries(s.path("tmp")).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(entries(s.path("tmp")).empty());
  chmod(s.path("FIELD.TXT").c_str(), 0444);
  e2e::Run r = finish(s, pid);
  EXPECT_EQ(r.code, 5) << r.err;
  const std::string told = "cannot save FIELD.TXT (it was made read-only during the run); FIELD.TXT is as it was, and "
                           "the new contents are in ./";
  const std::size_t at = r.err.find(told);
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string kept = r.err.substr(at + told.size(), r.err.find('\n', at) - at - told.size());
  EXPECT_EQ(kept.rfind("FIELD.TXT.melta-", 0), 0u) << kept;
  EXPECT_EQ(s.read(kept), " HANGTEST\n");
  EXPECT_EQ(r.field, " HANGTEST\n");
  EXPECT_EQ(stat_of(s.path("FIELD.TXT")).st_mode & 07777, 0444u);
}

TEST_F(HostFiles, ASecondMeltaOnAFieldBeingRunIsRefusedAtOnce) {
  Scratch s;
  s.write("FIELD.TXT", " HANGTEST\n");
  fs::create_symlink("FIELD.TXT", s.path("OTHER.TXT"));
  const pid_t first = start(s, run_field({"--timeout", "30"}));
  for (int i = 0; i < 500 && entries(s.path("tmp")).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(entries(s.path("tmp")).empty());
  Scratch side;  // its own output files
  for (const char* name : {"FIELD.TXT", "OTHER.TXT"}) {
    e2e::Run second = melta(side, Launch{{"run", s.path(name), "--timeout", "1"}});
    EXPECT_EQ(second.code, 2) << name << second.err;
    EXPECT_TRUE(contains(second.err, s.path(name) + " is being run by another melta")) << second.err;
  }
  kill(first, SIGTERM);
  finish(s, first);
  // Once the first has ended, the field is free.
  e2e::Run after = melta(s, run_field({"--timeout", "1"}));
  EXPECT_EQ(after.code, 4) << after.err;
}

// ---- the field byte for byte ----

TEST_F(HostFiles, APlainFieldIsKeptByteForByte) {
  Scratch s;
  // TAB, a lone CR, DEL, 01h, trailing blanks, both line ends, an empty
  // line and a last line without a line end; DATE changes only its line.
  const std::string before = " tab\there  \r\n lone\rcr\n DATE\r\n del\x7f one\x01  \n\n \xE2\x95\x94\xE2\x97\x8B\xE2\x99\xAA glyphs\r\nlast  ";
  const std::string after = " tab\there  \r\n lone\rcr\n" + kDateLine + "\r\n del\x7f one\x01  \n\n \xE2\x95\x94\xE2\x97\x8B\xE2\x99\xAA glyphs\r\nlast  ";
  s.write("FIELD.TXT", before);
  e2e::Run r = melta(s, run_field(kClock));
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.field, after);
  // Nothing changed, nothing changes, the byte-order mark included.
  const std::string bom = "\xEF\xBB\xBF TRUNCDUP\r\n\x01\x1F\x7F \n";
  s.write("FIELD.TXT", bom);
  e2e::Run same = melta(s, run_field({"--keys", "x"}));
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.field, bom);
  // A line written after a last line without a line end gives it one, of
  // the kind the first line has.
  s.write("FIELD.TXT", " DATA X: 1 2 3\r\n\r\n MOMENTL X,END+2");
  e2e::Run more = melta(s, run_field({}));
  EXPECT_EQ(more.code, 0) << more.err;
  EXPECT_EQ(more.field.rfind(" DATA X: 1 2 3\r\n\r\n MOMENTL X,END+2\r\n\r\n Basic statistics: X N=3\r\n", 0), 0u)
      << more.field;
}

// ---- inputs ----

TEST_F(HostFiles, InputsMustBeRegularFilesOfABoundedSize) {
  Scratch s;
  s.write("FIELD.TXT", " CHARTAB\n");
  ASSERT_EQ(mkfifo(s.path("FIFO").c_str(), 0644), 0);
  fs::create_directories(s.path("DIR"));
  ASSERT_TRUE(make_sparse(s.path("BIG.TXT"), 100 << 20));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  std::vector<Case> cases = {
      {{"run", "FIFO"}, "FIFO is not a regular file"},
      {{"run", "DIR"}, "DIR is a folder"},
      {{"run", "BIG.TXT"}, "BIG.TXT is 104857600 bytes; a field holds at most "},
      {{"run", "FIELD.TXT", "--params", "FIFO"}, "--params: FIFO is not a regular file"},
      {{"run", "FIELD.TXT", "--params", "DIR"}, "--params: DIR is a folder"},
      {{"run", "FIELD.TXT", "--params", "BIG.TXT"}, "the system parameters hold at most 16383 characters"},
      {{"run", "FIELD.TXT", "--session", "FIFO"}, "the session file FIFO is not a regular file"},
      {{"run", "FIELD.TXT", "--session", "BIG.TXT"}, "a session file holds at most 1048576 bytes"},
      {{"run", "FIELD.TXT", "--kelmo-play", "FIFO"}, "the kelmo file C:\\FIFO is not a regular file"},
      {{"run", "FIELD.TXT", "--kelmo-record", "FIFO"}, "the kelmo file C:\\FIFO is not a regular file"},
      {{"run", "FIELD.TXT", "--kelmo-play", "DIR"}, "the kelmo file C:\\DIR is a folder"},
  };
  // A device of endless zeros is not read at all.
  if (make_device(s.path("ZERO"), 5)) cases.push_back({{"run", "ZERO"}, "ZERO is not a regular file"});
  for (const Case& c : cases) {
    e2e::Run r = melta(s, Launch{c.args});
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
  }
  EXPECT_TRUE(S_ISFIFO(stat_of(s.path("FIFO")).st_mode));
}

// ---- write errors ----

TEST_F(HostFiles, AResultsFileThatCannotBeWrittenIsToldAndEndsTheModule) {
  // The results file is as large as a file may grow: the report does not
  // fit, which a full disk would do as well.
  Scratch s;
  s.write("RES.TXT", std::string(kLimit - 1, 'x') + "\n");
  s.write("FIELD.TXT", " DATA X: 1 2 3 4\n\n MOMFREQ X,END+2\n");
  Launch l = run_field({"--results", "RES.TXT", "--keys", "", "--screen", ".screen"});
  l.file_size_limit = kLimit;
  e2e::Run r = melta(s, l);
  // The error is shown and waited for: the batch run has no key for it.
  EXPECT_EQ(r.code, 3) << r.err;
  std::string screen_text;
  for (int row = 1; row <= 25; ++row) screen_text += screen_row(r.screen, row) + "\n";
  EXPECT_TRUE(contains(screen_text, "Write error on RES.TXT!\nPress any key!")) << screen_text;
  EXPECT_EQ(size_of(s.path("RES.TXT")), static_cast<std::int64_t>(kLimit));
  // With the key each module ends as after any error it shows: MOMFREQ
  // with 0, MOMENTL with 1; the report in the field stays.
  struct Ending {
    const char* command;
    int code;
    const char* report;
  };
  for (const Ending& e : {Ending{" MOMFREQ X,END+2\n", 0, " Means, std.devs and frequency distributions of variables"},
                          Ending{" MOMENTL X,END+2\n", 1, " Basic statistics: X N=4"}}) {
    s.write("FIELD.TXT", std::string(" DATA X: 1 2 3 4\n\n") + e.command);
    l.args = run_field({"--results", "RES.TXT", "--keys", "x"}).args;
    e2e::Run keyed = melta(s, l);
    EXPECT_EQ(keyed.code, e.code) << e.command << keyed.err;
    EXPECT_TRUE(contains(keyed.field, e.report)) << keyed.field;
  }
}

TEST_F(HostFiles, AReportThatDoesNotFitLeavesTheResultsFileAsItWas) {
  // Room for the report's first line but not for the rest: the lines that
  // did fit are taken back, and the old report ends as it ended.
  Scratch s;
  const std::string earlier = " Earlier report\n";
  std::string old;
  while (old.size() + earlier.size() <= kLimit - 80) old += earlier;
  s.write("RES.TXT", old);
  s.write("FIELD.TXT", " DATA X: 1 2 3 4\n\n MOMFREQ X,END+2\n");
  Launch l = run_field({"--results", "RES.TXT", "--keys", "", "--screen", ".screen"});
  l.file_size_limit = kLimit;
  e2e::Run r = melta(s, l);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_TRUE(contains(r.screen, "Write error on RES.TXT!\nPress any key!")) << r.screen;
  EXPECT_TRUE(s.read("RES.TXT") == old) << "RES.TXT now holds " << size_of(s.path("RES.TXT")) << " bytes, not "
                                         << old.size();
}

TEST_F(HostFiles, AKelmoRecordingThatCannotBeWrittenStopsOnceAndTheRunGoesOn) {
  Scratch s;
  s.write("K.KEY", std::string(kLimit, 'k'));
  s.write("FIELD.TXT", " CHARTAB\n");
  // 'a' cannot be recorded: the error takes the key ' ', and F8 ends
  // CHARTAB, read from the keyboard without recording.
  Launch l = run_field({"--kelmo-record", "K.KEY", "--keys", "a {F8}", "--state", ".state", "--screen", ".screen"});
  l.file_size_limit = kLimit;
  e2e::Run r = melta(s, l);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(size_of(s.path("K.KEY")), static_cast<std::int64_t>(kLimit));
  EXPECT_EQ(state_value(r.state, "kelmo_mode"), "0");
  EXPECT_EQ(state_value(r.state, "kelmo_file_position"), std::to_string(kLimit));
  // What is shown, waiting for its key.
  l.args = run_field({"--kelmo-record", "K.KEY", "--keys", "a", "--screen", ".screen"}).args;
  e2e::Run told = melta(s, l);
  EXPECT_EQ(told.code, 3) << told.err;
  EXPECT_TRUE(contains(told.screen, "Write error on C:\\K.KEY! The kelmo recording stops.\nPress any key!")) << told.screen;
}

TEST_F(HostFiles, AFileSizeLimitIsAWriteErrorForMeltaAndTheModules) {
  Scratch s;
  // TRUNCDUP's copy passes the limit: its write error is shown, and the
  // copy is not made.
  s.write("SRC.TXT", std::string(kLimit + 1000, 's'));
  s.write("FIELD.TXT", " TRUNCDUP SRC.TXT DST.TXT " + std::to_string(kLimit + 1000) + "\n");
  Launch copy = run_field({"--keys", "", "--screen", ".screen"});
  copy.file_size_limit = kLimit;
  e2e::Run r = melta(s, copy);
  EXPECT_EQ(r.code, 3) << r.err;  // waits for a key after the message
  EXPECT_TRUE(contains(r.screen, "Write error on DST.TXT!")) << r.screen;
  EXPECT_FALSE(s.exists("DST.TXT"));
  // The field grows past the limit: melta tells it and keeps the old one.
  // Lines of box characters (three bytes each in UTF-8) fill it up to 30
  // bytes below the limit; DATE's line adds more than that.
  std::string line = " ";
  for (int i = 0; i < 254; ++i) line += "\xE2\x95\x90";
  std::string field;
  while (field.size() + line.size() + 1 < kLimit - 1000) field += line + "\n";
  for (std::size_t rest; (rest = kLimit - 30 - 6 - field.size()) > 0;)
    field += std::string(std::min<std::size_t>(rest, 200) - 1, 'f') + "\n";
  field += " DATE\n";
  s.write("FIELD.TXT", field);
  ASSERT_EQ(field.size(), kLimit - 30);
  Launch grow = run_field(kClock);
  grow.file_size_limit = kLimit;
  e2e::Run g = melta(s, grow);
  EXPECT_EQ(g.code, 5) << g.err;
  EXPECT_TRUE(contains(g.err, "cannot save FIELD.TXT (File too large); FIELD.TXT is as it was")) << g.err;
  EXPECT_EQ(g.field, field);
  // The limit holds for $TMPDIR too: the new contents have no place, which
  // is said, and no piece of them is left beside the field or there.
  EXPECT_TRUE(contains(g.err, "the new contents could not be kept anywhere (" + s.path("tmp") + ": File too large)"))
      << g.err;
  EXPECT_TRUE(entries(s.path("tmp")).empty());
  for (const std::string& name : entries(s.dir)) EXPECT_EQ(name.find("melta-"), std::string::npos) << name;
}

// ---- kelmo positions and values ----

std::string code(char letter, const std::string& argument) { return std::string("\x01T") + letter + argument + "@"; }

TEST_F(HostFiles, KelmoPositionsStayWithinWhatTheHostEntryHolds) {
  Scratch s;
  // A recording onto a file longer than a position goes is refused, not
  // written at its position cut to 32 bits.
  const std::int64_t past = (std::int64_t{1} << 32) + 10;
  if (!make_sparse(s.path("K.KEY"), past)) GTEST_SKIP() << "no sparse files of 4 GiB here";
  e2e::Run refused = e2e::run_melta(s, {" CHARTAB"}, {"--kelmo-record", "K.KEY", "--keys", "ab{F8}"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_TRUE(contains(refused.err, "cannot record into C:\\K.KEY: it holds 4294967306 bytes, and a kelmo position goes "
                                    "up to 2147483647"))
      << refused.err;
  std::ifstream in(s.path("K.KEY"), std::ios::binary);
  in.seekg(10);
  char at10[3] = {1, 1, 1};
  in.read(at10, 3);
  EXPECT_EQ(std::string(at10, 3), std::string(3, '\0'));
  EXPECT_EQ(size_of(s.path("K.KEY")), past);
  // At the last position a key cannot be recorded: the recording stops.
  ASSERT_TRUE(make_sparse(s.path("K.KEY"), INT32_MAX));
  e2e::Run last = e2e::run_melta(s, {" CHARTAB"}, {"--kelmo-record", "K.KEY", "--keys", "a {F8}"});
  EXPECT_EQ(last.code, 1) << last.err;
  EXPECT_EQ(size_of(s.path("K.KEY")), INT32_MAX);
  EXPECT_EQ(state_value(last.state, "kelmo_mode"), "0");
  EXPECT_EQ(state_value(last.state, "kelmo_file_position"), "2147483647");
}

TEST_F(HostFiles, SessionValuesAreCheckedAsTheHostHoldsThem) {
  Scratch s;
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"kelmo_delay=99999", "kelmo_delay must be a number from -32768 to 32767, not '99999'"},
      {"kelmo_mode=-40000", "kelmo_mode must be a number from -32768 to 32767"},
      {"kelmo_status=x", "kelmo_status must be a number"},
      {"kelmo_file_position=-1", "kelmo_file_position must be a number from 0 to 2147483647, not '-1'"},
      {"kelmo_file_position=2147483648", "kelmo_file_position must be a number from 0 to 2147483647"},
  };
  for (const Case& c : cases) {
    s.write("S.TXT", std::string("data_path=C:\\\n") + c.line + "\n");
    e2e::Run r = e2e::run_melta(s, {" CHARTAB"}, {"--session", "S.TXT", "--keys", "{F8}"});
    EXPECT_EQ(r.code, 2) << c.line;
    EXPECT_TRUE(contains(r.err, std::string("S.TXT line 2: ") + c.message)) << r.err;
  }
  s.write("S.TXT", "kelmo_delay=-20\nkelmo_file_position=2147483647\n");
  e2e::Run ok = e2e::run_melta(s, {" CHARTAB"}, {"--session", "S.TXT", "--keys", "{F8}"});
  EXPECT_EQ(ok.code, 1) << ok.err;
  EXPECT_EQ(state_value(ok.state, "kelmo_delay"), "-20");
}

TEST_F(HostFiles, TheSpeedCodeOfAKelmoKeepsToTheDelayRange) {
  // s 99999 would set a delay of 32767 steps: minutes for every key.
  Scratch s;
  s.write("K.KEY", code('s', "99999") + "x.");
  e2e::Run r = e2e::run_melta(s, {" CHARTAB"},
                              {"--kelmo-play", "K.KEY", "--kelmo-delay", "2", "--keys", "", "--timeout", "20"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(state_value(r.state, "kelmo_delay"), "20");
  s.write("K.KEY", code('s', "0") + "x.");
  e2e::Run low = e2e::run_melta(s, {" CHARTAB"}, {"--kelmo-play", "K.KEY", "--kelmo-delay", "5", "--keys", ""});
  EXPECT_EQ(low.code, 1) << low.err;
  EXPECT_EQ(state_value(low.state, "kelmo_delay"), "1");
}

}  // namespace
