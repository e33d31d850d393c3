// What melta leaves behind: nothing. The memory image has no name that can
// outlive a run, and the temporary folder (under $TMPDIR) goes on every way
// out: a normal end, a failed start, and an ending signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;

// The entries of a folder (empty when it cannot be read).
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

// Starts melta on FIELD.TXT of the scratch folder with TMPDIR set to the
// folder tmp in it; standard input from /dev/null, output to files.
pid_t melta_start(const Scratch& s, const std::vector<std::string>& args) {
  fs::create_directories(s.path("tmp"));
  std::vector<std::string> argv = {std::string(MELTA_BIN_DIR) + "/melta", "run", "FIELD.TXT"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env = {"TMPDIR=" + s.path("tmp")};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, s.path(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, s.path(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, s.dir.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits for melta's end; its wait status.
int melta_wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(HostCleanup, AnEndingSignalLeavesNoImageAndNoTemporaryFolder) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    Scratch s;
    s.write("FIELD.TXT", " HANGTEST\n");
    const pid_t pid = melta_start(s, {});
    ASSERT_GT(pid, 0);
    // The module runs once the temporary folder is there.
    for (int i = 0; i < 500 && entries(s.path("tmp")).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(entries(s.path("tmp")).size(), 1u) << sig;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The image is an anonymous memory file, not a file under /dev/shm
    // that would stay behind.
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(maps.find("/memfd:melta77k-image (deleted)"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("/dev/shm/"), std::string::npos) << maps;
    kill(pid, sig);
    const int status = melta_wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    EXPECT_TRUE(entries(s.path("tmp")).empty()) << sig;
    EXPECT_EQ(s.read("FIELD.TXT"), " HANGTEST\n");  // an interrupted run saves nothing
  }
}

TEST(HostCleanup, AFailedStartLeavesNoTemporaryFolder) {
  Scratch s;
  s.write("FIELD.TXT", " TRUNCDUP A B 1\n");
  const pid_t pid = melta_start(s, {"--kelmo-play", "C:\\NONE.KEY"});
  ASSERT_GT(pid, 0);
  const int status = melta_wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(s.read(".stderr").find("cannot read the kelmo file C:\\NONE.KEY"), std::string::npos) << s.read(".stderr");
  EXPECT_TRUE(entries(s.path("tmp")).empty());
  // A normal end takes its folder away as well.
  const int done = melta_wait(melta_start(s, {"--keys", ""}));
  EXPECT_TRUE(WIFEXITED(done)) << done;
  EXPECT_TRUE(entries(s.path("tmp")).empty());
}

}  // namespace
