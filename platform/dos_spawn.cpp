// Starting a program by DOS name and waiting for it. Only a regular file
// that lies directly in the program folder is started: no drive can change
// that folder, so nothing a module wrote can ever run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"

extern char** environ;

namespace dos {
namespace {

// Host path of the program named by n: an existing regular file (not a
// link) directly in the program folder. Empty when there is none.
std::string program_file(const detail::Name& n) {
  detail::Target t;
  if (n.parts.empty() || !detail::locate(n, true, t) || t.is_root || t.entry.is_dir) return {};
  std::string leaf;
  detail::Fd parent(detail::open_parent(t, leaf));
  detail::Fd programs(detail::open_program_folder());
  struct stat dir {}, file {}, named {};
  if (parent.fd < 0 || programs.fd < 0 || fstat(parent.fd, &dir) != 0) return {};
  if (!detail::is_program_folder(dir.st_dev, dir.st_ino)) return {};
  // The same file under the folder's own path, which is what is started.
  if (fstatat(parent.fd, leaf.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)) return {};
  if (fstatat(programs.fd, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != file.st_ino ||
      named.st_dev != file.st_dev)
    return {};
  return detail::program_folder() + "/" + leaf;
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
  // What was written so far is there for the child to read.
  dos::fflush(nullptr);
  std::fflush(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dos
