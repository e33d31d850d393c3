// Starting a program by DOS name and waiting for it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"

extern char** environ;

namespace dos {
namespace {

// Host path of an existing regular file named by n, or empty.
std::string program_file(const detail::Name& n) {
  detail::Target t;
  if (n.parts.empty() || !detail::locate(n, true, t) || t.is_root || t.entry.is_dir) return {};
  return t.root_path + "/" + t.rel;
}

// True when s ends in tail.
bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int spawn_wait(const char* program, const std::vector<std::string>& args) {
  detail::Name n;
  if (!program || !detail::parse_name(program, false, n) || n.parts.empty()) return -1;
  std::string path = program_file(n);
  std::string& last = n.parts.back();
  if (path.empty() && (ends_with(last, ".EXE") || ends_with(last, ".COM"))) {
    last.resize(last.size() - 4);  // the lookup is case-insensitive: finds "name"
    path = program_file(n);
  }
  if (path.empty()) return -1;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);  // what was written so far is there for the child to read
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dos
