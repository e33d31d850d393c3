// melta on a pseudo-terminal (see tty.h).
#include "tests/e2e/tty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace e2e {

// Runs melta in a forked child whose terminal output is fed to a Terminal model; each step waits
// on that model before its keys are written, and the child is then drained and reaped. If the fork
// fails, the result keeps code -1 and no screens.
TtyRun run_tty(const Scratch& s, const std::vector<std::string>& field, const std::vector<std::string>& args,
               const std::vector<Step>& steps) {
  s.write("FIELD.TXT", e2e::field_text(field));
  std::vector<std::string> argv = {std::string(MELTA_BIN_DIR) + "/melta", "run", "FIELD.TXT"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  // These pointers lead into argv's strings, so argv must not change before execv.
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const std::string err_path = s.path(".stderr");
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(s.dir.c_str()) != 0) _exit(126);
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(126);
    setenv("TERM", "xterm", 1);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  TtyRun run;
  if (pid < 0) return run;
  Terminal term;
  // Reads what comes until the screen shows the text (or, empty, until the
  // end); false after 10 s or at the end without it.
  const auto until = [&](const std::string& text) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A text still on the screen from an earlier step matches at once, without reading.
    while (text.empty() || !term.shows(text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      // On Linux the master's read fails once the child's side is closed, so an error counts as
      // the end too.
      if (n <= 0) return text.empty();
      term.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    return true;
  };
  for (const Step& step : steps) {
    if (!until(step.wait_for)) break;
    run.seen.push_back(term);
    if (write(master, step.send.data(), step.send.size()) < 0) break;
  }
  // Output left unread could block the child; after 10 s without an end, the kill keeps waitpid
  // from hanging, and code becomes -1.
  if (!until("")) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = s.read(".stderr");
  return run;
}


}  // namespace e2e
