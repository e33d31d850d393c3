// The drive map, the current drive and each drive's current directory, all
// kept in the image's DosState so that programs started later see them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/state.h"

namespace dos {
namespace {

// The DOS state in the image, or nullptr when no image is mapped.
pc::DosState* state() {
  if (!pc::image_base()) return nullptr;
  return &pc::platform_state().dos;
}

// The drive record of a mapped drive, or nullptr.
pc::DosDrive* mapped(int drive) {
  // Callers treat nullptr as "no such drive", so a missing image, a number outside 0 to
  // kDriveCount - 1 and an unmapped drive all fail alike.
  pc::DosState* s = state();
  if (!s || drive < 0 || drive >= pc::kDriveCount) return nullptr;
  pc::DosDrive& d = s->drives[drive];
  // An empty host_root marks a drive as unmapped. One with no terminating NUL within kHostRootMax
  // bytes counts as unmapped too, because drive_root and root_fd read it as a plain C string.
  if (d.host_root[0] == '\0' || strnlen(d.host_root, pc::kHostRootMax) == pc::kHostRootMax) return nullptr;
  return &d;
}

}  // namespace

// Every check comes before the first write, so a failed call sets err and leaves the earlier
// mapping in force.
bool map_drive(int drive, const std::string& host_dir, std::string& err, DriveAccess access) {
  pc::DosState* s = state();
  if (!s) {
    err = "no memory image";
    return false;
  }
  if (drive < 0 || drive >= pc::kDriveCount) {
    err = "no such drive";
    return false;
  }
  char real[PATH_MAX];
  struct stat st {};
  if (!realpath(host_dir.c_str(), real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    err = "not a folder: " + host_dir;
    return false;
  }
  std::size_t n = std::strlen(real);
  // A length equal to kHostRootMax is refused as well, since the copy below writes n + 1 bytes
  // with the NUL.
  if (n >= static_cast<std::size_t>(pc::kHostRootMax)) {
    err = "folder name too long: " + host_dir;
    return false;
  }
  pc::DosDrive& d = s->drives[drive];
  detail::folder_forget(nullptr);  // what was kept belongs to the old mapping
  // folder_root tells a stale root record by its descriptor number alone, and a reopened root can
  // get the same number again; so the kept folders and the root descriptor are dropped together.
  detail::root_forget(drive);
  std::memcpy(d.host_root, real, n + 1);
  // Two bytes, the backslash and its NUL: a new mapping starts at its root, as the old directory
  // may not exist there.
  std::memcpy(d.cwd, "\\", 2);
  d.read_only = access == DriveAccess::kReadOnly ? 1 : 0;
  return true;
}

bool drive_mapped(int drive) { return mapped(drive) != nullptr; }

bool drive_read_only(int drive) {
  const pc::DosDrive* d = mapped(drive);
  return d && d->read_only != 0;
}

bool set_program_folder(const std::string& host_dir) {
  pc::DosState* s = state();
  char real[PATH_MAX];
  struct stat st {};
  if (!s || !realpath(host_dir.c_str(), real) || std::strlen(real) >= sizeof s->program_folder) return false;
  if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::memcpy(s->program_folder, real, std::strlen(real) + 1);
  // is_program_folder goes by device and inode, so the folder is recognised by whatever path it is
  // reached; inode 0 means none is set.
  s->program_folder_dev = st.st_dev;
  s->program_folder_ino = st.st_ino;
  return true;
}

int get_drive() {
  pc::DosState* s = state();
  return s ? s->current_drive : 0;
}

bool set_drive(int drive) {
  if (!mapped(drive)) return false;
  state()->current_drive = static_cast<std::uint8_t>(drive);
  return true;
}

std::string get_cwd(int drive) {
  if (drive == -1) drive = get_drive();
  pc::DosDrive* d = mapped(drive);
  if (!d) return {};
  std::string cwd(d->cwd, strnlen(d->cwd, pc::kDosDirMax - 1));
  // For a mapped drive the result begins with a backslash whatever the image holds; an empty
  // string is left to mean an unmapped drive.
  return cwd.empty() || cwd[0] != '\\' ? std::string("\\") : cwd;
}

int chdir(const char* name) {
  detail::Name n;
  if (!name || !detail::parse_name(name, false, n)) return -1;
  detail::Target t;
  if (!detail::locate(n, true, t) || !(t.is_root || t.entry.is_dir)) return -1;
  // With the name text C:\GAMES, \GAMES is kept: 6 characters, 7 bytes copied with the NUL.
  std::string text = detail::name_text(n).substr(2);  // drop "X:"
  if (text.size() >= static_cast<std::size_t>(pc::kDosDirMax)) return -1;
  pc::DosDrive* d = mapped(n.drive);
  std::memcpy(d->cwd, text.c_str(), text.size() + 1);
  return 0;
}

std::uint32_t long_names_refused(std::string* first) {
  const pc::DosState* s = state();
  if (!s) return 0;
  if (first) *first = std::string(s->long_name_first, strnlen(s->long_name_first, pc::kLongNameMax - 1));
  return s->long_names;
}

void long_names_clear() {
  pc::DosState* s = state();
  if (!s) return;
  s->long_names = 0;
  s->long_name_last_hash = 0;
  s->long_name_first[0] = '\0';
}

namespace detail {

void long_name_refused(std::string_view text) {
  pc::DosState* s = state();
  if (!s) return;
  // A name asked for again at once (a lookup tried twice, a test and then
  // the open) is one name refused.
  const std::uint32_t hash = name_hash(text) | 1;
  // The low bit forced on keeps the hash from being 0, the cleared value. Only the last name is
  // compared, so A, A, B, A counts as 3.
  if (s->long_names != 0 && hash == s->long_name_last_hash) return;
  s->long_name_last_hash = hash;
  if (s->long_names == 0) {
    const std::size_t n = std::min<std::size_t>(text.size(), pc::kLongNameMax - 1);
    std::memcpy(s->long_name_first, text.data(), n);
    s->long_name_first[n] = '\0';
  }
  // The count stops at its maximum; wrapping to 0 would make the next name pass for the first.
  if (s->long_names != UINT32_MAX) ++s->long_names;
}

std::string drive_root(int drive) {
  pc::DosDrive* d = mapped(drive);
  return d ? std::string(d->host_root) : std::string();
}

namespace {

// The drives' folders as this process opened them.
struct OpenRoot {
  std::string path;
  Fd fd;
};
OpenRoot g_roots[pc::kDriveCount];

}  // namespace

// The descriptor stays owned by g_roots, so callers must not close it. The path is compared on
// each call because the mapping lives in the image and the descriptor in this process; after a
// failed open the next call tries again.
int root_fd(int drive) {
  const std::string path = drive_root(drive);
  if (path.empty()) return -1;
  OpenRoot& r = g_roots[drive];
  if (r.fd.fd < 0 || r.path != path) {
    r.fd = Fd(with_descriptor([&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    r.path = path;
  }
  return r.fd.fd;
}

void root_forget(int drive) {
  if (drive >= 0 && drive < pc::kDriveCount) g_roots[drive] = OpenRoot{};
}

bool is_program_folder(std::uint64_t dev, std::uint64_t ino) {
  const pc::DosState* s = state();
  return s && s->program_folder_ino != 0 && s->program_folder_dev == dev && s->program_folder_ino == ino;
}

int open_program_folder() {
  const pc::DosState* s = state();
  if (!s || s->program_folder_ino == 0 || strnlen(s->program_folder, pc::kHostRootMax) == pc::kHostRootMax) return -1;
  Fd dir(with_descriptor([s] { return ::open(s->program_folder, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  struct stat st {};
  // The stored path may lead to another folder by now, so what was opened must still have the
  // recorded device and inode.
  if (dir.fd < 0 || fstat(dir.fd, &st) != 0 || !is_program_folder(st.st_dev, st.st_ino)) return -1;
  // From here the caller owns the descriptor and has to close it.
  return dir.release();
}

std::string program_folder() {
  const pc::DosState* s = state();
  return s ? std::string(s->program_folder, strnlen(s->program_folder, pc::kHostRootMax - 1)) : std::string();
}

bool folder_writable(int drive, int dir) {
  struct stat st {};
  // A folder that cannot be examined counts as not writable.
  if (!drive_mapped(drive) || drive_read_only(drive) || fstat(dir, &st) != 0) return false;
  return !is_program_folder(st.st_dev, st.st_ino);
}

}  // namespace detail
}  // namespace dos
