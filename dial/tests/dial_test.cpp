// The three builds of DIAL, run as programs with the stand-in UART's log
// and the port trace going to files of a scratch folder, or the UART's
// bytes going to a pseudo-terminal or a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A run that has not ended after this long is killed and fails its test.
constexpr auto kRunLimit = std::chrono::seconds(20);

struct DialRun {
  int code = -1;  // the exit code, -1 when the run was killed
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
      const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
      int status = 0;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read_file(out_path);
    r.sent = read_file(dir + "/uart");
    r.trace = read_file(dir + "/trace");
    return r;
  }
};

// A pseudo-terminal in raw mode, both ends open; the UART writes to its
// terminal side, the test reads the other.
struct Pty {
  int master = -1;
  int terminal = -1;
  std::string name;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    name = ptsname(master);
    terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(terminal, &t);
    cfmakeraw(&t);
    tcsetattr(terminal, TCSANOW, &t);
  }
  ~Pty() {
    if (terminal >= 0) close(terminal);
    if (master >= 0) close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // What has arrived so far.
  std::string received() const {
    std::string bytes;
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    char buf[256];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    fcntl(master, F_SETFL, flags);
    return bytes;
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
                                    {"*31#", "ATDR *31#,;H\r"},
                                    {"555 0100~\x80\xFF", "ATDR 555 0100~\x80\xFF,;H\r"}};
  for (const auto& n : numbers) EXPECT_EQ(run("dial_2f8", {n[0]}).sent, n[1]) << n[0];
}

// Anything but one argument, or a number holding a character that the
// modem would take as the end of the command or as line control.
TEST_F(Dial, AnythingButOneNumberGivesTheUsageAndSendsNothing) {
  const std::vector<std::string> arguments[] = {{},           {"555", "0100"}, {"123\rATZ"}, {"555\n0100"},
                                                {"\x1B" "555"}, {"555\t0100"},   {"555\x7F"}};
  for (const std::vector<std::string>& args : arguments) {
    DialRun r = run("dial_2e8", args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nUsage: " + std::string(DIAL_BIN_DIR) + "/dial_2e8 <telephone number>");
    EXPECT_EQ(r.sent, "");
    EXPECT_EQ(r.trace, "");
  }
}

TEST_F(Dial, ATerminalDeviceGetsTheDialText) {
  Pty pty;
  ASSERT_GE(pty.terminal, 0);
  DialRun r = run("dial_2e8", {"1-23"}, {"MELTA_UART=" + pty.name});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(pty.received(), "ATDR 123,;H\r");
}

// A terminal whose output is stopped (as by XOFF) takes no byte: the wait
// for the transmitter ends on the clock instead of holding the program.
TEST_F(Dial, ADeviceThatTakesNoBytesEndsTheProgram) {
  Pty pty;
  ASSERT_GE(pty.terminal, 0);
  ASSERT_EQ(tcflow(pty.terminal, TCOOFF), 0);
  DialRun r = run("dial_2f8", {"123"}, {"MELTA_UART=" + pty.name, "MELTA_PORT_TRACE="});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "\nSerial port 2F8h not ready!");
  tcflow(pty.terminal, TCOON);
  EXPECT_EQ(pty.received(), "");
}

// A FIFO that nobody has open for reading is a port without a cable: the
// transmitter holding register never empties, and the program gives up
// after 3 s; it waits for no reader of the port trace either.
TEST_F(Dial, AFifoWithoutAReaderIsAPortWithoutACable) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  DialRun r = run("dial", {"123"}, {"MELTA_UART=" + fifo, "MELTA_PORT_TRACE=" + fifo});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "\nSerial port 3E8h not ready!");
}

TEST_F(Dial, AFifoWithAReaderGetsTheDialText) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  DialRun r = run("dial", {"555-1234"}, {"MELTA_UART=" + fifo});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  char got[64] = {};
  const ssize_t n = read(reader, got, sizeof got);
  close(reader);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "ATDR 5551234,;H\r");
}

}  // namespace
