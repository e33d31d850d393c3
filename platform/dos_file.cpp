// Removing, renaming and replacing files by DOS name.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/dos.h"

namespace dos {
namespace {

// Splits a target's host path into a descriptor of its folder and the last
// name; false when the folder cannot be opened or may not be changed.
bool split(const detail::Target& t, detail::Fd& dir, std::string& leaf) {
  dir = detail::Fd(detail::open_parent(t, leaf));
  return dir.fd >= 0 && detail::folder_writable(t.drive, dir.fd);
}

// True when leaf in the folder `from` is a link and `to` is another folder:
// a link is only renamed in its own folder, since the name it leads by may
// not lead anywhere from another (it is then refused, and the file stays).
bool link_leaves_folder(int from, const std::string& leaf, int to) {
  struct stat entry {}, a {}, b {};
  if (fstatat(from, leaf.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (!S_ISLNK(entry.st_mode)) return false;
  if (fstat(from, &a) != 0 || fstat(to, &b) != 0) return true;
  return a.st_dev != b.st_dev || a.st_ino != b.st_ino;
}

}  // namespace

int remove(const char* name) {
  detail::Name n;
  detail::Target t;
  if (!name || !detail::parse_name(name, false, n) || !detail::locate(n, true, t)) return -1;
  if (t.is_root || t.entry.is_dir || t.entry.read_only) return -1;
  detail::Fd dir;
  std::string leaf;
  if (!split(t, dir, leaf)) return -1;
  return unlinkat(dir.fd, leaf.c_str(), 0) == 0 ? 0 : -1;
}

int rename(const char* from, const char* to) {
  detail::Name a, b;
  detail::Target s, d;
  if (!from || !to || !detail::parse_name(from, false, a) || !detail::parse_name(to, false, b)) return -1;
  if (a.drive != b.drive || !detail::locate(a, true, s) || s.is_root) return -1;
  if (detail::is_program_folder(s.entry.dev, s.entry.ino)) return -1;
  if (!detail::locate(b, false, d) || d.exists) return -1;
  detail::Fd sdir, ddir;
  std::string sleaf, dleaf;
  if (!split(s, sdir, sleaf) || !split(d, ddir, dleaf)) return -1;
  if (link_leaves_folder(sdir.fd, sleaf, ddir.fd)) return -1;
  return renameat2(sdir.fd, sleaf.c_str(), ddir.fd, dleaf.c_str(), RENAME_NOREPLACE) == 0 ? 0 : -1;
}

int replace(const char* from, const char* to) {
  detail::Name a, b;
  detail::Target s, d;
  if (!from || !to || !detail::parse_name(from, false, a) || !detail::parse_name(to, false, b)) return -1;
  if (a.drive != b.drive || !detail::locate(a, true, s) || s.is_root || s.entry.is_dir) return -1;
  if (!detail::locate(b, true, d) || d.is_root || d.entry.is_dir || d.entry.read_only) return -1;
  detail::Fd sdir;
  std::string sleaf;
  detail::Place place;  // for a link, the file it leads to is replaced
  struct stat old {};
  if (!split(s, sdir, sleaf) || !detail::place_of(d, place) || !detail::folder_writable(d.drive, place.dir.fd))
    return -1;
  if (fstatat(place.dir.fd, place.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) return -1;
  if (link_leaves_folder(sdir.fd, sleaf, place.dir.fd)) return -1;
  // The new version keeps the old one's permissions, DOS attributes and
  // alias.
  detail::Fd file(detail::with_descriptor(
      [&] { return openat(sdir.fd, sleaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  detail::Fd was(detail::with_descriptor(
      [&] { return openat(place.dir.fd, place.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (file.fd >= 0) fchmod(file.fd, old.st_mode & 07777);
  if (file.fd >= 0 && was.fd >= 0) detail::xattr_copy(was.fd, file.fd);
  return renameat(sdir.fd, sleaf.c_str(), place.dir.fd, place.leaf.c_str()) == 0 ? 0 : -1;
}

}  // namespace dos
