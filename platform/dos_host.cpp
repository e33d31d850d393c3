// Finding DOS names on the host: confined opens below a drive's folder,
// entries of a folder with their facts and the component-wise lookup.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

// An Entry for a stat result, or false when it is neither a regular file
// nor a directory.
bool make_entry(const char* host, const struct stat& st, Entry& e) {
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  e.host = host;
  e.is_dir = S_ISDIR(st.st_mode);
  e.read_only = (st.st_mode & S_IWUSR) == 0;
  e.size = static_cast<std::uint64_t>(st.st_size);
  e.mtime = st.st_mtim.tv_sec;
  e.dev = st.st_dev;
  e.ino = st.st_ino;
  e.links = st.st_nlink;
  return true;
}

// openat2 below root with the given resolve flags.
int open_resolved(int root, const std::string& rel, int flags, unsigned mode, std::uint64_t resolve) {
  if (root < 0) return -1;
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = resolve;
  return with_descriptor([&] {
    long fd;
    do {
      fd = syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return static_cast<int>(fd);
  });
}

// Splits a host path below the root into its folder ("." for the root) and
// its last name.
void split_rel(const std::string& rel, std::string& folder, std::string& leaf) {
  const std::size_t slash = rel.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : rel.substr(0, slash);
  leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// True when the files of the folder dev/ino cannot be changed (a read-only
// drive, the program folder): they show as read-only.
bool protected_folder(int drive, std::uint64_t dev, std::uint64_t ino) {
  return drive_read_only(drive) || is_program_folder(dev, ino);
}

// The facts of a listed entry of the folder at.rel (open as dir), read
// afresh into e. False when it is gone or no longer of the listed kind.
bool entry_facts(const Target& at, int dir, const Listed& l, bool protect, Entry& e) {
  struct stat st {};
  if (l.link) {
    Fd t(open_beneath(at.root, join_rel(at.rel, l.host), O_PATH));
    if (t.fd < 0 || fstat(t.fd, &st) != 0) return false;
  } else if (fstatat(dir, l.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!make_entry(l.host.c_str(), st, e) || e.is_dir != l.is_dir) return false;
  e.dos = l.dos;
  e.link = l.link;
  if (!e.is_dir && protect) e.read_only = true;
  return true;
}

// One try of locate: 1 found (or free to create), 0 not, -1 when a kept
// listing proved stale (it is forgotten; another try reads it again).
int locate_once(const Name& n, bool must_exist, bool facts, Target& out) {
  out.rel = ".";
  out.exists = true;
  FolderRef f = folder_root(out.drive);
  for (std::size_t i = 0; f && i < n.parts.size(); ++i) {
    const bool last = i + 1 == n.parts.size();
    Listed l;
    const Found found = folder_lookup(*f, n.parts[i], l);
    if (last || found != Found::kListed) {
      out.dir = folder_fd(*f);
      folder_id(*f, out.dir_dev, out.dir_ino);
      out.folder = std::move(f);
    }
    if (found != Found::kListed) {
      if (!last || must_exist || found == Found::kLeftOut) return 0;
      out.rel = join_rel(out.rel, n.parts[i]);
      out.exists = false;
      return 1;
    }
    if (last && !facts) {
      out.entry = Entry();
      out.entry.host = l.host;
      out.entry.dos = l.dos;
      out.entry.is_dir = l.is_dir;
      out.entry.link = l.link;
      out.rel = join_rel(out.rel, l.host);
      return 1;
    }
    if (last) {
      if (!entry_facts(out, out.dir, l, protected_folder(out.drive, out.dir_dev, out.dir_ino), out.entry)) {
        folder_forget(out.folder.get());
        return -1;
      }
      out.rel = join_rel(out.rel, l.host);
      return 1;
    }
    if (!l.is_dir) return 0;
    FolderRef next = folder_child(f, l);
    if (!next) {
      folder_forget(f.get());
      return -1;
    }
    f = std::move(next);
    out.rel = join_rel(out.rel, l.host);
  }
  return 0;
}

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    fd = o.fd;
    o.fd = -1;
  }
  return *this;
}

Fd::~Fd() {
  if (fd >= 0) ::close(fd);
}

int open_beneath(int root, const std::string& rel, int flags, unsigned mode) {
  return open_resolved(root, rel, flags, mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
}

int open_folder(int root, const std::string& rel, int flags) {
  return open_resolved(root, rel, flags | O_DIRECTORY, 0, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS);
}

std::string join_rel(const std::string& rel, std::string_view name) {
  if (rel == ".") return std::string(name);
  std::string s = rel;
  s.push_back('/');
  s.append(name);
  return s;
}

std::string leaf_of(const Target& t) { return t.rel.substr(t.rel.rfind('/') + 1); }

int open_parent(const Target& t, std::string& leaf) {
  std::string folder;
  split_rel(t.rel, folder, leaf);
  return open_folder(t.root, folder, O_PATH);
}

bool place_of(const Target& t, Place& out) {
  if (t.is_root) return false;
  std::string rel = t.rel;
  Fd object;
  struct stat want {};
  if (t.exists && t.entry.link) {
    // Where the link leads, as a path below the drive's folder.
    object = Fd(open_beneath(t.root, t.rel, O_PATH));
    char real[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(object.fd);
    const ssize_t n = object.fd >= 0 ? readlink(self.c_str(), real, sizeof real - 1) : -1;
    const std::string prefix = t.root_path + "/";
    if (n <= 0 || fstat(object.fd, &want) != 0) return false;
    real[n] = '\0';
    if (std::strncmp(real, prefix.c_str(), prefix.size()) != 0) return false;
    rel = real + prefix.size();
  }
  split_rel(rel, out.rel, out.leaf);
  // Not through a link: the folder the lookup ended in.
  out.dir = Fd(object.fd < 0 && t.dir >= 0 ? with_descriptor([&] { return fcntl(t.dir, F_DUPFD_CLOEXEC, 0); })
                                           : open_folder(t.root, out.rel, O_PATH));
  if (out.dir.fd < 0) return false;
  if (object.fd < 0) return true;
  struct stat found {};
  return fstatat(out.dir.fd, out.leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && found.st_dev == want.st_dev &&
         found.st_ino == want.st_ino;
}

bool list_dir(const Target& at, const std::function<bool(std::string_view dos)>& keep, std::vector<Entry>& out,
              bool facts) {
  out.clear();
  FolderRef f = folder_open(at.drive, at.rel);
  return f && list_folder(*f, at.drive, keep, out, facts);
}

bool list_folder(Folder& f, int drive, const std::function<bool(std::string_view dos)>& keep, std::vector<Entry>& out,
                 bool facts) {
  out.clear();
  bool attributes_fresh = false;
  const Listing listing = folder_entries(f, &attributes_fresh);
  if (!listing) return false;
  const std::vector<Listed>& listed = *listing;
  out.reserve(listed.size());
  Target at;
  at.drive = drive;
  at.root = root_fd(drive);
  at.root_path = drive_root(drive);
  at.rel = folder_rel(f);
  std::uint64_t dev, ino;
  folder_id(f, dev, ino);
  const bool protect = protected_folder(drive, dev, ino);
  const int dir = folder_fd(f);
  for (const Listed& l : listed) {
    Entry e;
    if (!keep(l.dos)) continue;
    if (facts && !entry_facts(at, dir, l, protect, e)) continue;  // gone since
    if (!facts) {
      e.host = l.host;
      e.dos = l.dos;
      e.is_dir = l.is_dir;
      e.link = l.link;
    }
    bool gone = false;
    if (attributes_fresh && l.xattr_known) {
      // Read with the folder a moment ago: one read serves both.
      DosXattr x;
      x.bits_given = l.xattr_bits_given;
      x.bits = l.xattr_bits;
      e.attrib = attrib_of(e, x);
    } else {
      e.attrib = entry_attrib(dir, e.host, at.root_path + "/" + join_rel(at.rel, e.host), e, &gone);
    }
    if (!gone) out.push_back(std::move(e));
  }
  return true;
}

bool locate(const Name& n, bool must_exist, Target& out, bool facts) {
  out.drive = n.drive;
  out.root = root_fd(n.drive);
  out.root_path = drive_root(n.drive);
  out.rel = ".";
  out.exists = true;
  out.is_root = n.parts.empty();
  if (out.root < 0) return false;
  if (out.is_root) return true;
  if (is_device(n.parts.back())) return false;
  int r = locate_once(n, must_exist, facts, out);
  if (r < 0) {
    folder_failure_clear();  // what failed is tried again
    r = locate_once(n, must_exist, facts, out);
  }
  return r > 0;
}

}  // namespace detail

bool host_path(std::string_view name, bool must_exist, std::string& out) {
  detail::Name n;
  detail::Target t;
  if (!detail::parse_name(name, false, n) || !detail::locate(n, must_exist, t)) return false;
  out = t.rel == "." ? t.root_path : t.root_path + "/" + t.rel;
  return true;
}

}  // namespace dos
