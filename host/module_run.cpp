#include "host/module_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/files.h"
#include "host/guards.h"
#include "host/options.h"
#include "host/terminal.h"
#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "platform/state.h"
#include "platform/video.h"

namespace host {
namespace {

constexpr std::size_t kMaxCommandWord = 12;
constexpr int kDrawEveryMs = 50;  // interactively, the longest time between two frames

// With neither dot nor slash allowed, a command word cannot lead out of the folder it is joined
// to.
bool word_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Ends the child and collects it.
void child_end(pid_t child) {
  int status = 0;
  // SIGKILL cannot be caught or ignored, so the blocking waitpid after it returns; without that
  // wait the child would stay as a zombie.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace

std::string program_folder() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

std::string module_program(const std::string& word, const std::string& folder) {
  if (word.empty() || word.size() > kMaxCommandWord) return {};
  std::string name;
  for (char c : word) {
    if (!word_char(c)) return {};
    name.push_back(pc::ascii_lower(c));
  }
  // The other programs of the folder are not modules.
  if (name == "melta" || name == "condeval" || name == "mkdata" || name.rfind("dial", 0) == 0) return {};
  const std::string path = folder + "/" + name;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string first_word(const std::string& line) {
  std::size_t start = line.find('\xFE');
  // Without an FEh byte the search starts at index 1, past the control column. "=MOMENTL,3" gives
  // b = 1 and e = 8, so the word is the 7 characters MOMENTL.
  start = start == std::string::npos ? 1 : start + 1;
  std::size_t b = line.find_first_not_of(" ,", start);
  if (b == std::string::npos) return {};
  std::size_t e = line.find_first_of(" ,", b);
  return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

bool line_choose(const EditFieldDoc& doc, int requested, const std::string& folder, int& line, std::string& program,
                 std::string& err) {
  if (requested > 0) {
    if (requested > static_cast<int>(doc.lines.size())) {
      err = "line " + std::to_string(requested) + " is empty (the field has " + std::to_string(doc.lines.size()) +
            " lines)";
      return false;
    }
    const std::string word = first_word(doc.lines[static_cast<std::size_t>(requested - 1)]);
    program = module_program(word, folder);
    if (program.empty()) {
      err = "line " + std::to_string(requested) + ": '" + word + "' is not a module";
      return false;
    }
    line = requested;
    return true;
  }
  std::vector<std::pair<int, std::string>> candidates;
  for (std::size_t j = 0; j < doc.lines.size(); ++j) {
    const std::string word = first_word(doc.lines[j]);
    // all_of is true of an empty range, hence the separate test. Digits pass as upper case, while
    // "Date" fails at its "a", so ordinary text in the field does not start a module.
    const bool upper = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return pc::ascii_upper(c) == c; });
    if (upper && !module_program(word, folder).empty()) candidates.emplace_back(static_cast<int>(j + 1), word);
  }
  if (candidates.empty()) {
    err = "no line of the field names a module (a command's first word in upper case, such as MOMENTL); "
          "--line N runs line N";
    return false;
  }
  if (candidates.size() > 1) {
    err = "several lines name a module; choose one with --line N:";
    for (const auto& [j, word] : candidates) err += "\n  line " + std::to_string(j) + ": " + word;
    return false;
  }
  line = candidates[0].first;
  program = module_program(candidates[0].second, folder);
  return true;
}

pid_t module_start(const std::string& program, const std::string& argument) {
  // The child shares melta's memory until it runs the module (no copy of
  // melta is made) and binds itself to melta's life (pc::die_with_host).
  // Every signal stays blocked meanwhile, so that none of melta's handlers
  // runs in it: the child sets the caught ones back to their default action
  // (as the module will have them) before it unblocks them.
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = vfork();
  if (pid == 0) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    // melta's caught signals, and SIGPIPE, which melta ignores for itself
    // only (SIGXFSZ stays ignored).
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGPIPE}) sigaction(sig, &plain, nullptr);
    if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    execv(program.c_str(), argv);
    _exit(127);
  }
  const int e = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (null_fd >= 0) close(null_fd);
  errno = e;
  return pid;
}

Ending module_supervise(pid_t child, const Supervision& how) {
  using namespace std::chrono;
  pc::PlatformState& st = pc::platform_state();
  std::atomic_ref<std::uint32_t> requests(st.key_requests);
  std::atomic_ref<std::uint32_t> waiting(st.key_waiting);
  Ending end;
  const auto ended = [&](int code, std::string why) {
    end.code = code;
    end.why = std::move(why);
    return std::move(end);
  };
  end.screen_at_last_key = how.screen_at_start;
  if (how.batch) pc::kbd_feed_keys();
  // Requests are counted from the image's start: the module may have made
  // its first before this line.
  std::uint32_t served = 0;
  std::uint32_t drawn_for = served;
  std::size_t next_key = 0;
  // The module's end, its requests for keys, an ending signal and the
  // keyboard each wake the wait below; without a descriptor for the end
  // (an old kernel) or for the requests, it looks every millisecond.
  const Descriptor exit_fd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  bool keyboard_open = !how.batch;
  const auto start = steady_clock::now();
  auto last_draw = start - seconds(1);
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      if (WIFEXITED(status)) return ended(WEXITSTATUS(status), {});
      return ended(kExitAbnormal, "the module ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ")");
    }
    if (stop_signal()) {
      child_end(child);
      return ended(kStopped, {});
    }
    const auto now = steady_clock::now();
    if (how.timeout > 0 && now - start >= seconds(how.timeout)) {
      child_end(child);
      return ended(kExitAbnormal, "the module ran longer than " + std::to_string(how.timeout) + " seconds and was ended");
    }
    const std::uint32_t req = requests.load(std::memory_order_acquire);
    if (how.batch && req != served) {
      if (pc::kbd_count() == 0) {
        if (next_key < how.keys.size()) {
          std::memcpy(end.screen_at_last_key.data(), pc::screen_cells(), pc::kScreenBytes);
          pc::kbd_push(how.keys[next_key++]);
        } else if (waiting.load(std::memory_order_acquire) == pc::kKeyWaitTimed) {
          pc::kbd_set_no_more_keys();  // the timed wait ends as if its time had passed
        } else {
          child_end(child);
          return ended(kExitNoKeys, "the module waits for a key and none is left; it was ended");
        }
      }
      served = req;
      pc::kbd_answered(req);
    }
    // Interactively the screen is drawn when the module asks for a key and
    // otherwise a few times a second.
    int wait_ms = -1;
    if (!how.batch) {
      const auto since = duration_cast<milliseconds>(now - last_draw).count();
      if (req != drawn_for || since >= kDrawEveryMs) {
        std::uint8_t row, col;
        pc::bios_get_cursor(row, col);
        std::uint8_t first, last;
        pc::bios_get_cursor_shape(first, last);
        term_draw(pc::screen_cells(), row, col, first < 16 && !(first & 0x20));
        last_draw = now;
        drawn_for = req;
        wait_ms = kDrawEveryMs;
      } else {
        wait_ms = static_cast<int>(kDrawEveryMs - since);
      }
    }
    if (how.timeout > 0) {
      const auto left = duration_cast<milliseconds>(start + seconds(how.timeout) - now).count() + 1;
      wait_ms = wait_ms < 0 ? static_cast<int>(left) : std::min<int>(wait_ms, static_cast<int>(left));
    }
    if (exit_fd.fd < 0 || how.doorbell < 0) wait_ms = wait_ms < 0 ? 1 : std::min(wait_ms, 1);
    pollfd fds[4];
    nfds_t n = 0;
    for (int fd : {exit_fd.fd, how.doorbell, stop_signal_fd()})
      if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    if (keyboard_open) fds[n++] = pollfd{STDIN_FILENO, POLLIN, 0};
    const int woken = poll(fds, n, wait_ms);
    if (woken > 0 && how.doorbell >= 0) {
      std::uint64_t rung;
      [[maybe_unused]] const ssize_t got = read(how.doorbell, &rung, sizeof rung);
    }
    // Also without input: a change of the window's size is noted there.
    if (keyboard_open) {
      std::uint16_t in[16];
      const int keys = term_read_keys(in, 16, 0);
      for (int i = 0; i < keys; ++i) pc::kbd_push(in[i]);
      if (keys < 0) keyboard_open = false;  // the keyboard has gone: the module goes on without it
    }
  }
}

}  // namespace host
