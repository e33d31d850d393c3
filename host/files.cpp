#include "host/files.h"

#include "platform/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

constexpr int kLinkHopsMax = 40;     // as the kernel follows them
constexpr int kFreshNameTries = 16;
constexpr int kLockTries = 8;
constexpr std::size_t kReadBlock = 65536;
constexpr char kDosAttributes[] = "user.DOSATTRIB";

std::string reason(int e = errno) { return std::strerror(e); }

// What a file that is not a regular file is, for a refusal; empty for a
// regular file.
std::string not_regular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
}

// Opens a regular file for reading. Its kind is looked at before it is
// opened (opening a device can act on it), and again on what was opened;
// O_NONBLOCK keeps a FIFO that takes its place from blocking. False with a
// reason.
bool input_open(const std::string& path, Descriptor& fd, struct stat& st, std::string& err) {
  if (stat(path.c_str(), &st) != 0) {
    err = "cannot read " + path + " (" + reason() + ")";
    return false;
  }
  std::string kind = not_regular(st);
  if (kind.empty()) {
    fd = Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0) {
      err = "cannot read " + path + " (" + reason() + ")";
      return false;
    }
    kind = not_regular(st);
  }
  if (!kind.empty()) {
    err = path + " " + kind;
    return false;
  }
  return true;
}

// Reads the open regular file fd whole, refusing more than max bytes (by its
// size before reading, and again should it grow meanwhile).
bool input_read(int fd, const std::string& path, std::uint64_t max, const std::string& too_big, std::string& data,
                std::string& err) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    err = "cannot read " + path + " (" + reason() + ")";
    return false;
  }
  const auto refuse = [&](std::uint64_t size) {
    err = path + " is " + std::to_string(size) + " bytes; " + too_big;
    return false;
  };
  if (static_cast<std::uint64_t>(st.st_size) > max) return refuse(static_cast<std::uint64_t>(st.st_size));
  data.clear();
  data.reserve(static_cast<std::size_t>(st.st_size));
  char block[kReadBlock];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = "cannot read " + path + " (" + reason() + ")";
      return false;
    }
    data.append(block, static_cast<std::size_t>(n));
    if (data.size() > max) return refuse(data.size());
  }
}

// Writes all of text to fd; false with errno set.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string folder_of(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string leaf_of(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// The path that path leads to once the links of its last component are
// followed (a relative link from its own folder), with what lies there; a
// missing end leaves exists false. False with a reason.
bool link_end(const std::string& path, std::string& end, struct stat& st, bool& exists, std::string& err) {
  std::string p = path;
  for (int hop = 0; hop <= kLinkHopsMax; ++hop) {
    if (lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        err = "cannot reach " + path + " (" + reason() + ")";
        return false;
      }
      exists = false;
      end = p;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      end = p;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) {
      err = "cannot reach " + path + " (" + reason() + ")";
      return false;
    }
    const std::string to(target, static_cast<std::size_t>(n));
    p = to[0] == '/' ? to : joined(folder_of(p), to);
  }
  err = "cannot reach " + path + " (" + reason(ELOOP) + ")";
  return false;
}

// A name not used before: "." (when hidden), the leaf, ".melta-" and eight
// random letters and digits; without the leaf when it would be too long.
std::string fresh_name(const std::string& leaf, bool hidden) {
  std::string name = hidden ? "." : "";
  if (leaf.size() + 16 <= NAME_MAX) name += leaf;
  return name + ".melta-" + dos::fresh_letters(8);
}

// Makes a new file under a fresh name in the folder dir, exclusively and
// never through a link; with old, it takes that file's owner (where the
// host allows it), group, mode and DOS attributes (old_path names it).
// Returns its descriptor (the name in name), or -1 with errno set.
int fresh_file(int dir, const std::string& leaf, bool hidden, const struct stat* old, const std::string& old_path,
               std::string& name) {
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    name = fresh_name(leaf, hidden);
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, old ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (old) {
      // Where the file cannot be given away, it may still keep its group.
      [[maybe_unused]] const bool kept = fchown(fd, old->st_uid, old->st_gid) == 0 ||
                                         fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0;
      fchmod(fd, old->st_mode & 07777);
      char value[32];
      const ssize_t n = lgetxattr(old_path.c_str(), kDosAttributes, value, sizeof value);
      if (n > 0) fsetxattr(fd, kDosAttributes, value, static_cast<std::size_t>(n), 0);
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes text into a fresh file of the folder dir and closes it; the name
// in name. False (nothing left behind) with errno set.
bool fresh_file_write(int dir, const std::string& leaf, bool hidden, const struct stat* old,
                      const std::string& old_path, const std::string& text, std::string& name) {
  const int fd = fresh_file(dir, leaf, hidden, old, old_path, name);
  if (fd < 0) return false;
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) return true;
  unlinkat(dir, name.c_str(), 0);
  errno = e;
  return false;
}

// Keeps text that could not take its place: in the target's folder when it
// takes it (not beside a device), else in $TMPDIR (or /tmp). Returns the
// path it is in, or empty with the last reason in why.
std::string keep_elsewhere(const SaveTarget& t, bool in_place, const std::string& text, std::string& why) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folders[] = {in_place ? std::string() : t.folder, tmp && *tmp ? tmp : "/tmp"};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    Descriptor dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    if (dir.fd >= 0 && fresh_file_write(dir.fd, t.leaf, false, nullptr, {}, text, name)) return joined(folder, name);
    why = folder + ": " + reason();
  }
  return {};
}

// The reason of a failed save: what failed, that the old file is as it
// was (not for a target written in place), and where the new contents are.
std::string save_failure(const SaveTarget& t, bool in_place, const std::string& what, const std::string& kept,
                         const std::string& why) {
  std::string err = "cannot " + std::string(in_place ? "write " : "save ") + t.name + " (" + what + "); ";
  if (!in_place) err += t.exists ? t.name + " is as it was, and " : t.name + " was not made, and ";
  if (!kept.empty()) return err + "the new contents are in " + kept;
  return err + "the new contents could not be kept anywhere (" + why + ")";
}

}  // namespace

bool file_read(const std::string& path, std::string& data, std::string& err, std::uint64_t max,
               const std::string& too_big) {
  Descriptor fd;
  struct stat st {};
  return input_open(path, fd, st, err) && input_read(fd.fd, path, max, too_big, data, err);
}

bool field_file_read(const std::string& path, Descriptor& lock, std::string& data, std::string& err,
                     std::uint64_t max, const std::string& too_big) {
  for (int attempt = 1;; ++attempt) {
    Descriptor fd;
    struct stat st {}, now {};
    if (!input_open(path, fd, st, err)) return false;
    if (flock(fd.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      err = path + " is being run by another melta";
      return false;
    }
    // (A file system without locks lets the run go on unlocked.) Another
    // melta may have saved the field between the opening and the lock: its
    // new file is the field then.
    if (attempt < kLockTries && (stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino))
      continue;
    lock = std::move(fd);
    return input_read(lock.fd, path, max, too_big, data, err);
  }
}

bool save_target_prepare(const std::string& path, TargetKind kind, SaveTarget& t, std::string& err) {
  t = SaveTarget{};
  t.name = path;
  struct stat st {};
  // What the name leads to, links followed as the system follows them (also
  // /dev/stdout's): a device, a FIFO or a terminal is written in place.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    t.leaf = leaf_of(path);  // for the name of a copy kept elsewhere
    if (kind == TargetKind::kRegular) {
      err = path + " is not a regular file";
      return false;
    }
    // A FIFO nobody reads would block the save, so it is refused now.
    t.in_place = Descriptor(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (t.in_place.fd < 0) {
      err = errno == ENXIO && S_ISFIFO(st.st_mode) ? path + " is a FIFO that nobody reads"
                                                   : "cannot write " + path + " (" + reason() + ")";
      return false;
    }
    fcntl(t.in_place.fd, F_SETFL, fcntl(t.in_place.fd, F_GETFL) & ~O_NONBLOCK);
    return true;
  }
  std::string end;
  bool exists = false;
  if (!link_end(path, end, st, exists, err)) return false;
  t.folder = folder_of(end);
  t.leaf = leaf_of(end);
  if (exists && S_ISDIR(st.st_mode)) {
    err = path + " is a folder";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    err = path + " is not a regular file";
    return false;
  }
  if (t.leaf.empty() || t.leaf == "." || t.leaf == "..") {
    err = "cannot make " + path + " (it names a folder)";
    return false;
  }
  t.dir = Descriptor(::open(t.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (t.dir.fd < 0) {
    err = "cannot make " + path + " (the folder " + t.folder + ": " + reason() + ")";
    return false;
  }
  if (exists) {
    if ((st.st_mode & S_IWUSR) == 0) {
      err = path + " is read-only";
      return false;
    }
    if (faccessat(AT_FDCWD, end.c_str(), W_OK, AT_EACCESS) != 0) {
      err = "cannot write " + path + " (" + reason() + ")";
      return false;
    }
    t.exists = true;
  }
  if (faccessat(AT_FDCWD, t.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    err = "cannot " + std::string(exists ? "replace " : "make ") + path + " (the folder " + t.folder + ": " +
          reason() + ")";
    return false;
  }
  return true;
}

bool save_target_holds(const SaveTarget& t, const std::string& text) {
  if (t.in_place.fd >= 0 || t.dir.fd < 0) return false;
  struct stat st {};
  if (fstatat(t.dir.fd, t.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & S_IWUSR) == 0 || static_cast<std::uint64_t>(st.st_size) != text.size() ||
      faccessat(t.dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  Descriptor fd(openat(t.dir.fd, t.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.fd < 0) return false;
  std::string now(text.size() + 1, '\0');
  std::size_t got = 0;
  while (got < now.size()) {
    const ssize_t n = ::read(fd.fd, now.data() + got, now.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == text.size() && now.compare(0, got, text) == 0;
}

bool save_target_write(SaveTarget& t, const std::string& text, std::string& err) {
  std::string what, why;
  if (t.in_place.fd >= 0) {
    const int fd = t.in_place.fd;
    t.in_place.fd = -1;
    bool ok = write_all(fd, text);
    what = reason();
    if (::close(fd) != 0 && ok) {
      ok = false;
      what = reason();
    }
    if (ok) return true;
    const std::string kept = keep_elsewhere(t, true, text, why);
    err = save_failure(t, true, what, kept, why);
    return false;
  }
  // The target as it is now: it must still be one that may be replaced.
  const std::string path = joined(t.folder, t.leaf);
  struct stat old {};
  const bool had = fstatat(t.dir.fd, t.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  if (had && (old.st_mode & S_IWUSR) == 0) {
    what = "it was made read-only during the run";
  } else if (!fresh_file_write(t.dir.fd, t.leaf, true, had ? &old : nullptr, path, text, temp)) {
    what = reason();
  } else if (renameat(t.dir.fd, temp.c_str(), t.dir.fd, t.leaf.c_str()) != 0) {
    err = save_failure(t, false, reason(), joined(t.folder, temp), {});
    return false;
  } else {
    return true;
  }
  const std::string kept = keep_elsewhere(t, false, text, why);
  err = save_failure(t, false, what, kept, why);
  return false;
}

bool file_replace(const std::string& path, const std::string& text, std::string& err) {
  SaveTarget t;
  return save_target_prepare(path, TargetKind::kAnyOutput, t, err) && save_target_write(t, text, err);
}

}  // namespace host
