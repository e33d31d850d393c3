#include "host/module_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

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

bool word_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Ends the child and collects it.
void child_end(pid_t child) {
  int status = 0;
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
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  const int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  // melta ignores SIGPIPE for itself only; SIGXFSZ stays ignored.
  signal(SIGPIPE, SIG_DFL);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  execv(program.c_str(), argv);
  _exit(127);
}

int module_supervise(pid_t child, const Supervision& how) {
  pc::PlatformState& st = pc::platform_state();
  std::atomic_ref<std::uint32_t> requests(st.key_requests);
  std::atomic_ref<std::uint32_t> waiting(st.key_waiting);
  std::uint32_t served = 0;
  std::size_t next_key = 0;
  const auto start = std::chrono::steady_clock::now();
  auto last_draw = start - std::chrono::seconds(1);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      std::fprintf(stderr, "melta: the module ended abnormally (signal %d)\n", WTERMSIG(status));
      return kExitAbnormal;
    }
    if (stop_signal()) {
      child_end(child);
      return kStopped;
    }
    const auto now = std::chrono::steady_clock::now();
    if (how.timeout > 0 && now - start > std::chrono::seconds(how.timeout)) {
      child_end(child);
      std::fprintf(stderr, "melta: the module ran longer than %d seconds and was ended\n", how.timeout);
      return kExitAbnormal;
    }
    if (how.batch) {
      const std::uint32_t req = requests.load(std::memory_order_acquire);
      if (req != served && pc::kbd_count() == 0) {
        if (next_key < how.keys.size()) {
          pc::kbd_push(how.keys[next_key++]);
        } else if (waiting.load(std::memory_order_acquire) == pc::kKeyWaitTimed) {
          pc::kbd_set_no_more_keys();  // the timed wait ends as if its time had passed
        } else {
          child_end(child);
          std::fputs("melta: the module waits for a key and none is left; it was ended\n", stderr);
          return kExitNoKeys;
        }
        served = req;
      }
      timespec pause{0, 200000};
      nanosleep(&pause, nullptr);
    } else {
      std::uint16_t in[16];
      const int n = term_read_keys(in, 16, 10);
      for (int i = 0; i < n; ++i) pc::kbd_push(in[i]);
      const bool key_wait = waiting.load(std::memory_order_acquire) != pc::kKeyWaitNone;
      if (key_wait || now - last_draw > std::chrono::milliseconds(50)) {
        std::uint8_t row, col;
        pc::bios_get_cursor(row, col);
        std::uint8_t first, last;
        pc::bios_get_cursor_shape(first, last);
        term_draw(pc::screen_cells(), row, col, first < 16 && !(first & 0x20));
        last_draw = now;
      }
    }
  }
}

}  // namespace host
