// Finding DOS names on the host: confined opens below a drive's folder,
// folder listings under DOS names and the component-wise lookup.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

// Closes a directory stream (for unique_ptr).
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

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

// True when a host name equals a canonical name but for the case of a-z.
bool same_upper(std::string_view host, std::string_view canon) {
  if (host.size() != canon.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    char c = host[i] >= 'a' && host[i] <= 'z' ? static_cast<char>(host[i] - 'a' + 'A') : host[i];
    if (c != canon[i]) return false;
  }
  return true;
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

namespace {

// openat2 below root with the given resolve flags.
int open_resolved(int root, const std::string& rel, int flags, unsigned mode, std::uint64_t resolve) {
  if (root < 0) return -1;
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = resolve;
  long fd;
  do {
    fd = syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  return static_cast<int>(fd);
}

}  // namespace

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

namespace {

// Splits a host path below the root into its folder ("." for the root) and
// its last name.
void split_rel(const std::string& rel, std::string& folder, std::string& leaf) {
  const std::size_t slash = rel.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : rel.substr(0, slash);
  leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
}

}  // namespace

int open_parent(const Target& t, std::string& leaf) {
  std::string folder;
  split_rel(t.rel, folder, leaf);
  return open_folder(t.root.fd, folder, O_PATH);
}

bool place_of(const Target& t, Place& out) {
  if (t.is_root) return false;
  std::string rel = t.rel;
  Fd object;
  struct stat want {};
  if (t.exists && t.entry.link) {
    // Where the link leads, as a path below the drive's folder.
    object = Fd(open_beneath(t.root.fd, t.rel, O_PATH));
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
  out.dir = Fd(open_folder(t.root.fd, out.rel, O_PATH));
  if (out.dir.fd < 0) return false;
  if (object.fd < 0) return true;
  struct stat found {};
  return fstatat(out.dir.fd, out.leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && found.st_dev == want.st_dev &&
         found.st_ino == want.st_ino;
}

bool list_dir(const Target& at, bool with_attrib, std::vector<Entry>& out, std::vector<std::string>* skipped) {
  out.clear();
  if (skipped) skipped->clear();
  Fd d(open_folder(at.root.fd, at.rel, O_RDONLY));
  if (d.fd < 0) return false;
  std::unique_ptr<DIR, DirCloser> dir(fdopendir(d.fd));
  if (!dir) return false;
  d.release();
  int dfd = dirfd(dir.get());
  struct stat self {};
  // Files that cannot be changed show as read-only.
  const bool protect = drive_read_only(at.drive) ||
                       (fstat(dfd, &self) == 0 && is_program_folder(self.st_dev, self.st_ino));
  while (dirent* de = readdir(dir.get())) {
    if (std::strcmp(de->d_name, ".") == 0 || std::strcmp(de->d_name, "..") == 0) continue;
    if (is_partial_name(de->d_name)) continue;  // not there until it is whole
    struct stat st {};
    bool ok = fstatat(dfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const bool link = ok && S_ISLNK(st.st_mode);
    if (link) {
      // Only a link to a file that stays inside the drive counts, as that
      // file. A linked folder is left out: every folder is reached by one
      // path only, so no walk meets a folder twice or loops.
      Fd t(open_beneath(at.root.fd, join_rel(at.rel, de->d_name), O_PATH));
      ok = t.fd >= 0 && fstat(t.fd, &st) == 0 && !S_ISDIR(st.st_mode);
    }
    Entry e;
    if (ok && make_entry(de->d_name, st, e)) {
      if (!e.is_dir && protect) e.read_only = true;
      e.link = link;
      out.push_back(std::move(e));
    }
    else if (skipped) skipped->push_back(de->d_name);
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });
  assign_dos_names(out);
  if (with_attrib)
    for (Entry& e : out) e.attrib = entry_attrib(at.root_path + "/" + join_rel(at.rel, e.host), e);
  return true;
}

bool locate(const Name& n, bool must_exist, Target& out) {
  out.drive = n.drive;
  out.root = Fd(open_root(n.drive));
  out.root_path = drive_root(n.drive);
  out.rel = ".";
  out.exists = true;
  out.is_root = n.parts.empty();
  if (out.root.fd < 0) return false;
  if (out.is_root) return true;
  if (is_device(n.parts.back())) return false;
  std::vector<Entry> entries;
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < n.parts.size(); ++i) {
    bool last = i + 1 == n.parts.size();
    if (!list_dir(out, false, entries, &skipped)) return false;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.dos == n.parts[i]; });
    if (it == entries.end()) {
      if (!last || must_exist) return false;
      for (const std::string& s : skipped)
        if (same_upper(s, n.parts[i])) return false;
      out.rel = join_rel(out.rel, n.parts[i]);
      out.exists = false;
      return true;
    }
    if (!last && !it->is_dir) return false;
    out.rel = join_rel(out.rel, it->host);
    if (last) out.entry = std::move(*it);
  }
  out.entry.attrib = entry_attrib(out.root_path + "/" + out.rel, out.entry);
  return true;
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
