// The three builds of DIAL, run as programs with the stand-in UART's log
// and the port trace going to files of a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct DialRun {
  int code = -1;
  std::string out;    // standard output
  std::string sent;   // the UART log
  std::string trace;  // the port trace
};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct Dial : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/dialXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the program of the bin folder with the arguments given (argv[0] is
  // its path) and the extra environment settings.
  DialRun run(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& settings = {}) {
    std::filesystem::remove(dir + "/uart");
    std::filesystem::remove(dir + "/trace");
    // The first setting of a name counts: the test's own come first.
    std::vector<std::string> env = settings;
    env.push_back("MELTA_UART=" + dir + "/uart");
    env.push_back("MELTA_PORT_TRACE=" + dir + "/trace");
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("MELTA_", 0) != 0) env.emplace_back(*e);
    std::vector<std::string> argv = {std::string(DIAL_BIN_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a, e;
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    const std::string out_path = dir + "/out";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    DialRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read_file(out_path);
    r.sent = read_file(dir + "/uart");
    r.trace = read_file(dir + "/trace");
    return r;
  }
};

// The distinct ports of a trace ("in 2FD", "out 2F8 41" lines).
std::set<std::string> ports_of(const std::string& trace) {
  std::set<std::string> ports;
  std::istringstream in(trace);
  std::string direction, port, rest;
  while (in >> direction >> port) {
    ports.insert(port);
    if (direction == "out") in >> rest;
  }
  return ports;
}

TEST_F(Dial, EachBuildDialsThroughItsOwnPort) {
  struct Case {
    const char* program;
    const char* data;
    const char* status;
  };
  const Case cases[] = {{"dial", "3E8", "3ED"}, {"dial_2f8", "2F8", "2FD"}, {"dial_2e8", "2E8", "2ED"}};
  for (const Case& c : cases) {
    DialRun r = run(c.program, {"1-23"});
    EXPECT_EQ(r.code, 0) << c.program;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.sent, "ATDR 123,;H\r") << c.program;
    EXPECT_EQ(ports_of(r.trace), (std::set<std::string>{c.data, c.status})) << c.program;
    // Every character waits for an empty transmitter before it is written.
    const std::string first = std::string("in ") + c.status + "\nout " + c.data + " 41\nin " + c.status + "\n";
    EXPECT_EQ(r.trace.substr(0, first.size()), first) << c.program;
  }
}

TEST_F(Dial, OnlyHyphensAreLeftOut) {
  const char* const numbers[][2] = {{"09,W-555-0100", "ATDR 09,W5550100,;H\r"},
                                    {"---", "ATDR ,;H\r"},
                                    {"*31#", "ATDR *31#,;H\r"}};
  for (const auto& n : numbers) EXPECT_EQ(run("dial_2f8", {n[0]}).sent, n[1]) << n[0];
}

TEST_F(Dial, AnythingButOneArgumentGivesTheUsageAndSendsNothing) {
  const std::vector<std::string> arguments[] = {{}, {"555", "0100"}};
  for (const std::vector<std::string>& args : arguments) {
    DialRun r = run("dial_2e8", args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nUsage: " + std::string(DIAL_BIN_DIR) + "/dial_2e8 <telephone number>");
    EXPECT_EQ(r.sent, "");
    EXPECT_EQ(r.trace, "");
  }
}

TEST_F(Dial, APortThatNeverEmptiesEndsTheProgram) {
  DialRun r = run("dial", {"123"}, {"MELTA_UART_STUCK=1", "MELTA_PORT_TRACE="});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "\nSerial port 3E8h not ready!");
  EXPECT_EQ(r.sent, "");
}

}  // namespace
