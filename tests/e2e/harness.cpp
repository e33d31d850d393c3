/*
 * Launches programs as child processes in a scratch folder and returns what they leave as strings
 * that tests can compare. A melta run first writes the field file, then builds the argument list,
 * hands it to the shared spawn step, and reads the field, screen and state files once the child
 * has ended. The row, line and value helpers then pick single pieces out of those strings.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {
namespace {

Run spawn(const Scratch& s, const std::vector<std::string>& argv) {
  Run run;
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay alive and unchanged until the child
  // has been started.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string err_path = s.path(".stderr"), out_path = s.path(".stdout");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts in the scratch folder, so relative names such as FIELD.TXT and .screen
  // resolve there while the test's own working directory stays as it is.
  posix_spawn_file_actions_addchdir_np(&fa, s.dir.c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal death is reported as 128 plus the signal number, so SIGTERM (15) gives 143. If the
    // start fails, code keeps its default of -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  run.err = s.read(".stderr");
  run.out = s.read(".stdout");
  return run;
}

}  // namespace

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  // A closing new-line adds no extra line, but empty lines inside are kept: "a\n\nb\n" gives "a",
  // "" and "b". A CR before the new-line stays in the line.
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) lines.push_back(l);
  return lines;
}

Scratch::Scratch() {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char tmpl[] = "/tmp/melta-e2e-XXXXXX";
  dir = mkdtemp(tmpl);
}

Scratch::~Scratch() {
  // The error_code overloads report failures here instead of throwing out of the destructor.
  std::error_code ec;
  // Read-only files made by tests must not stop the clean-up.
  for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir, ec);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream f(path(name), std::ios::binary);
  std::ostringstream ss;
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  ss << f.rdbuf();
  return ss.str();
}

bool Scratch::exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

std::string field_text(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

Run run_melta(const Scratch& s, const std::vector<std::string>& field_lines, const std::vector<std::string>& args) {
  return run_melta_from(MELTA_BIN_DIR, s, field_lines, args);
}

Run run_melta_from(const std::string& bin_dir, const Scratch& s, const std::vector<std::string>& field_lines,
                   const std::vector<std::string>& args) {
  s.write("FIELD.TXT", field_text(field_lines));
  std::vector<std::string> argv = {bin_dir + "/melta", "run", "FIELD.TXT", "--screen", ".screen", "--state", ".state"};
  argv.insert(argv.end(), args.begin(), args.end());
  Run run = spawn(s, argv);
  run.field = s.read("FIELD.TXT");
  run.screen = s.read(".screen");
  run.state = s.read(".state");
  return run;
}

Run run_program(const Scratch& s, const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {std::string(MELTA_BIN_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(s, argv);
}

std::string screen_row(const std::string& dump, int r) {
  std::vector<std::string> lines = split_lines(dump);
  return r >= 1 && r <= 25 && static_cast<std::size_t>(r) <= lines.size() ? lines[static_cast<std::size_t>(r - 1)] : "";
}

std::string shadow_row(const std::string& dump, int r) {
  std::vector<std::string> lines = split_lines(dump);
  // Shadow rows follow the 25 screen rows, so shadow row 1 is at index 25 and row 25 at index 49.
  return r >= 1 && r <= 25 && static_cast<std::size_t>(r + 25) <= lines.size() ? lines[static_cast<std::size_t>(r + 24)] : "";
}

std::vector<std::string> text_rows(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  // The width counts bytes and must be above zero for the loop to advance. With width 80, 85 bytes
  // give rows of 80 and 5; empty text gives no rows.
  for (std::size_t at = 0; at < text.size(); at += width) {
    std::string row = text.substr(at, width);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

std::string field_line(const std::string& field, int j) {
  std::vector<std::string> lines = split_lines(field);
  return j >= 1 && static_cast<std::size_t>(j) <= lines.size() ? lines[static_cast<std::size_t>(j - 1)] : "";
}

std::string state_value(const std::string& state, const std::string& name) {
  for (const std::string& l : split_lines(state)) {
    // Requiring '=' right after the name keeps a longer name with the same beginning from
    // matching. The first match wins.
    if (l.size() > name.size() && l.compare(0, name.size(), name) == 0 && l[name.size()] == '=') return l.substr(name.size() + 1);
  }
  return {};
}

}  // namespace e2e
