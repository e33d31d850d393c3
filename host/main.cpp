// melta: the stand-in host. It loads an edit field, lays out the host table
// in a fresh memory image, starts the module named by the current line, feeds
// it keys, shows the screen and saves the field when the module ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/field.h"
#include "host/keyspec.h"
#include "host/screen_dump.h"
#include "host/table.h"
#include "host/terminal.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/numconv.h"
#include "platform/state.h"
#include "platform/video.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoKeys = 3;
constexpr int kExitAbnormal = 4;

struct Options {
  std::string field;
  std::string out;
  int line = 0;
  int width = 0;
  int lines = 0;
  std::vector<std::pair<int, std::string>> drives;
  std::string path;
  std::string results;
  std::string params_file;
  std::string clock;
  std::string keys;
  std::string typeahead;
  bool keys_given = false;
  std::string screen;
  std::string state;
  int timeout = -1;
  std::map<std::string, int> values;
};

[[noreturn]] void fail(int code, const std::string& msg) {
  std::fprintf(stderr, "melta: %s\n", msg.c_str());
  pc::image_release();
  std::exit(code);
}

void usage() {
  std::fputs(
      "usage: melta run FIELD [--out FILE] [--line N] [--width W] [--lines N]\n"
      "                 [--drive X=DIR]... [--path DOSPATH] [--results DOSNAME]\n"
      "                 [--params FILE] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--keys TEXT]\n"
      "                 [--typeahead TEXT] [--screen FILE] [--state FILE] [--timeout S]\n"
      "                 [--host NAME=VALUE]...\n",
      stderr);
}

int number_arg(const std::string& opt, const std::string& v, int lo, int hi) {
  std::uint32_t n = 0;
  if (!pc::parse_u32(v, n) || static_cast<long long>(n) < lo || static_cast<long long>(n) > hi)
    fail(kExitUsage, opt + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(n);
}

Options parse_options(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "run") != 0) {
    usage();
    std::exit(kExitUsage);
  }
  Options o;
  o.field = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) fail(kExitUsage, "option " + opt + " needs a value");
    const std::string v = argv[++i];
    if (opt == "--out") o.out = v;
    else if (opt == "--line") o.line = number_arg(opt, v, 1, 32000);
    else if (opt == "--width") o.width = number_arg(opt, v, 2, 255);
    else if (opt == "--lines") o.lines = number_arg(opt, v, 1, 32000);
    else if (opt == "--drive") {
      if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0])))
        fail(kExitUsage, "--drive wants X=DIR");
      o.drives.emplace_back(std::toupper(static_cast<unsigned char>(v[0])) - 'A', v.substr(2));
    } else if (opt == "--path") o.path = v;
    else if (opt == "--results") o.results = v;
    else if (opt == "--params") o.params_file = v;
    else if (opt == "--clock") o.clock = v;
    else if (opt == "--keys") {
      o.keys = v;
      o.keys_given = true;
    } else if (opt == "--typeahead") o.typeahead = v;
    else if (opt == "--screen") o.screen = v;
    else if (opt == "--state") o.state = v;
    else if (opt == "--timeout") o.timeout = number_arg(opt, v, 0, 86400);
    else if (opt == "--host") {
      const std::size_t eq = v.find('=');
      if (eq == std::string::npos) fail(kExitUsage, "--host wants NAME=VALUE");
      const std::string value = v.substr(eq + 1);
      const bool neg = !value.empty() && value[0] == '-';
      const int n = number_arg(opt, neg ? value.substr(1) : value, 0, 32767);
      o.values[v.substr(0, eq)] = neg ? -n : n;
    } else {
      usage();
      fail(kExitUsage, "unknown option " + opt);
    }
  }
  return o;
}

std::string exe_dir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// The executable of a command word: 1 to 12 letters or digits, lower-cased,
// beside melta. Empty when there is no such module.
std::string module_program(const std::string& word, const std::string& dir) {
  if (word.empty() || word.size() > 12) return {};
  std::string name;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (name == "melta" || name == "condeval" || name.rfind("dial", 0) == 0) return {};
  const std::string path = dir + "/" + name;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// The first command word of an edit line: after its first FEh byte, else from
// column 1, up to a blank or a comma.
std::string first_word(const std::string& line) {
  std::size_t start = line.find('\xFE');
  start = start == std::string::npos ? 1 : start + 1;
  std::size_t b = line.find_first_not_of(" ,", start);
  if (b == std::string::npos) return {};
  std::size_t e = line.find_first_of(" ,", b);
  return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(kExitUsage, "cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts the module with the table's address as its one argument and
// standard input from /dev/null; the module dies with the host. Returns its
// process id, or -1.
pid_t start_module(const std::string& program, const char* argument) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  const int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
  execv(program.c_str(), argv);
  _exit(127);
}

// Runs the module and feeds it keys until it ends; returns its exit code.
int supervise(pid_t child, const Options& o, bool batch, const std::vector<std::uint16_t>& keys) {
  pc::PlatformState& st = pc::platform_state();
  std::atomic_ref<std::uint32_t> requests(st.key_requests);
  std::atomic_ref<std::uint32_t> waiting(st.key_waiting);
  std::uint32_t served = 0;
  std::size_t next_key = 0;
  const int timeout = o.timeout >= 0 ? o.timeout : (batch ? 60 : 0);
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
    const auto now = std::chrono::steady_clock::now();
    if (timeout > 0 && now - start > std::chrono::seconds(timeout)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      std::fprintf(stderr, "melta: the module ran longer than %d seconds and was ended\n", timeout);
      return kExitAbnormal;
    }
    if (batch) {
      const std::uint32_t req = requests.load(std::memory_order_acquire);
      if (req != served && pc::kbd_count() == 0) {
        if (next_key >= keys.size()) {
          kill(child, SIGKILL);
          waitpid(child, &status, 0);
          std::fputs("melta: the module waits for a key and none is left; it was ended\n", stderr);
          return kExitNoKeys;
        }
        pc::kbd_push(keys[next_key++]);
        served = req;
      }
      timespec pause{0, 200000};
      nanosleep(&pause, nullptr);
    } else {
      std::uint16_t in[16];
      const int n = host::term_read_keys(in, 16, 10);
      for (int i = 0; i < n; ++i) pc::kbd_push(in[i]);
      const bool key_wait = waiting.load(std::memory_order_acquire) != 0;
      if (key_wait || now - last_draw > std::chrono::milliseconds(50)) {
        std::uint8_t row, col;
        pc::bios_get_cursor(row, col);
        std::uint8_t first, last;
        pc::bios_get_cursor_shape(first, last);
        host::term_draw(pc::screen_cells(), row, col, first < 16 && !(first & 0x20));
        last_draw = now;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse_options(argc, argv);
  host::EditFieldDoc doc;
  std::string err;
  if (!host::field_load(o.field, std::max(o.width, 81), doc, err)) fail(kExitUsage, err);

  const std::string dir = exe_dir();
  int current = o.line;
  std::string program;
  if (current > 0) {
    if (current > static_cast<int>(doc.lines.size())) fail(kExitUsage, "line " + std::to_string(current) + " is empty");
    const std::string word = first_word(doc.lines[static_cast<std::size_t>(current - 1)]);
    program = module_program(word, dir);
    if (program.empty()) fail(kExitUsage, "line " + std::to_string(current) + ": '" + word + "' is not a module");
  } else {
    for (std::size_t j = 0; j < doc.lines.size() && program.empty(); ++j) {
      program = module_program(first_word(doc.lines[j]), dir);
      current = static_cast<int>(j + 1);
    }
    if (program.empty()) fail(kExitUsage, "no line of " + o.field + " names a module");
  }

  std::vector<std::uint16_t> keys, typeahead;
  if (!host::keys_parse(o.keys, keys, err) || !host::keys_parse(o.typeahead, typeahead, err)) fail(kExitUsage, err);
  if (typeahead.size() > 15) fail(kExitUsage, "at most 15 keys fit into the type-ahead buffer");
  const bool batch = o.keys_given || !isatty(STDIN_FILENO) || !host::term_is_tty();

  if (!pc::image_create(err)) fail(kExitUsage, err);
  pc::PlatformState& st = pc::platform_state();
  std::memcpy(st.magic, "MELTAPC1", 8);
  st.host_pid = static_cast<std::int32_t>(getpid());
  pc::kbd_reset();
  for (std::uint16_t k : typeahead) pc::kbd_push(k);
  if (!o.clock.empty() && !pc::clock_fix(o.clock)) fail(kExitUsage, "--clock wants \"YYYY-MM-DD HH:MM:SS\"");

  bool c_mapped = false, z_mapped = false, t_mapped = false;
  for (const auto& [drive, folder] : o.drives) {
    if (!dos::map_drive(drive, folder, err)) fail(kExitUsage, err);
    c_mapped |= drive == 2;
    z_mapped |= drive == 25;
    t_mapped |= drive == 19;
  }
  if (!c_mapped && !dos::map_drive(2, std::filesystem::current_path().string(), err)) fail(kExitUsage, err);
  if (!z_mapped && !dos::map_drive(25, dir, err, dos::DriveAccess::kReadOnly)) fail(kExitUsage, err);
  if (!dos::set_program_folder(dir)) fail(kExitUsage, "cannot use the program folder " + dir);
  std::string temp_folder;
  if (!t_mapped) {
    char tmpl[] = "/tmp/melta-temp-XXXXXX";
    if (!mkdtemp(tmpl)) fail(kExitUsage, "cannot make a temporary folder");
    temp_folder = tmpl;
    if (!dos::map_drive(19, temp_folder, err)) fail(kExitUsage, err);
  }
  dos::set_drive(2);

  host::HostSettings hs;
  hs.edit_lines = o.lines > 0 ? o.lines : (doc.record_format ? 0 : 100);
  hs.current_line = current;
  hs.data_path = o.path.empty() ? "C:" + dos::get_cwd(2) : o.path;
  if (hs.data_path.back() != '\\') hs.data_path += '\\';
  hs.results_name = o.results;
  hs.temp_directory = "T:\\";
  hs.system_directory = "Z:\\";
  if (!o.params_file.empty()) hs.system_parameters = read_file(o.params_file);
  hs.values = o.values;
  host::HostLayout layout;
  if (!host::host_table_build(doc, hs, layout, err)) fail(kExitUsage, err);
  host::host_draw_screen(layout, " " + hs.editor_title + "   " + o.field);

  if (!batch && !host::term_open()) fail(kExitUsage, "cannot use the terminal");
  char argument[16];
  std::snprintf(argument, sizeof argument, "%u", static_cast<unsigned>(layout.table));
  const pid_t child = start_module(program, argument);
  if (child < 0) {
    if (!batch) host::term_close();
    fail(kExitUsage, "cannot start " + program + ": " + std::strerror(errno));
  }
  const int code = supervise(child, o, batch, keys);
  dos::remove_partial_files();
  if (!batch) host::term_close();

  host::host_field_read_back(layout, doc);
  int result = code;
  if (!host::field_save(o.out.empty() ? o.field : o.out, doc, err)) {
    std::fprintf(stderr, "melta: %s\n", err.c_str());
    result = kExitUsage;
  }
  if (!o.screen.empty() &&
      !host::screen_dump_write(o.screen, pc::screen_cells(), pc::image_linear(layout.shadow_attributes, 256), err)) {
    std::fprintf(stderr, "melta: %s\n", err.c_str());
    result = kExitUsage;
  }
  if (!o.state.empty()) {
    std::ofstream f(o.state, std::ios::binary | std::ios::trunc);
    const std::string text = host::host_state_text(layout);
    if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size()))) {
      std::fprintf(stderr, "melta: cannot write the state file %s\n", o.state.c_str());
      result = kExitUsage;
    }
  }
  pc::image_release();
  if (!temp_folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_folder, ec);
  }
  return result;
}
