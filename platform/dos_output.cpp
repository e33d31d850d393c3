// Files that appear whole: a file written from the start is made under a
// hidden name beside its final one and takes that name only when it was
// closed without a write error. While it is written, a slot in the shared
// state names it, so the host removes what a module that was killed left.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/state.h"

namespace dos {
namespace detail {
namespace {

constexpr std::string_view kPartialPrefix = ".melta-partial-";

// The pending slots, or nullptr when no image is mapped.
pc::DosPending* slots() { return pc::image_base() ? pc::platform_state().dos.pending : nullptr; }

// A fresh hidden name for a file being written.
std::string partial_name() { return std::string(kPartialPrefix) + fresh_letters(10); }

// Takes a free slot naming rel on drive; -1 when none is free or rel does
// not fit.
int slot_take(int drive, const std::string& rel) {
  pc::DosPending* p = slots();
  if (!p || rel.size() >= sizeof p[0].rel) return -1;
  for (int i = 0; i < pc::kPendingMax; ++i) {
    if (p[i].used) continue;
    p[i].drive = static_cast<std::uint8_t>(drive);
    std::memcpy(p[i].rel, rel.c_str(), rel.size() + 1);
    p[i].used = 1;
    return i;
  }
  return -1;
}

void slot_free(int slot) {
  pc::DosPending* p = slots();
  if (p && slot >= 0 && slot < pc::kPendingMax) p[slot].used = 0;
}

// Gives the new file fd the owner, permissions and DOS attributes of the
// file old (named leaf in dir) as far as the host allows; the permissions
// always.
void keep_metadata(int fd, int dir, const std::string& leaf, const struct stat& old) {
  // Where the host does not let the writer give the file away, it stays the
  // writer's.
  [[maybe_unused]] const int owner = fchown(fd, old.st_uid, old.st_gid);
  fchmod(fd, old.st_mode & 07777);
  Fd src(with_descriptor([&] { return openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (src.fd >= 0) xattr_copy(src.fd, fd);
}

}  // namespace

bool is_partial_name(std::string_view host) { return host.substr(0, kPartialPrefix.size()) == kPartialPrefix; }

int output_begin(const struct stat* replaced, int flags, Output& out) {
  struct stat dir {};
  if (out.place.dir.fd < 0 || fstat(out.place.dir.fd, &dir) != 0) return -1;
  out.dir_dev = dir.st_dev;
  out.dir_ino = dir.st_ino;
  for (int attempt = 0; attempt < 8; ++attempt) {
    out.temp = partial_name();
    out.slot = slot_take(out.drive, join_rel(out.place.rel, out.temp));
    if (out.slot < 0) return -1;
    const int fd = with_descriptor([&] {
      return openat(out.place.dir.fd, out.temp.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    replaced ? 0600 : 0666);
    });
    if (fd >= 0) {
      if (replaced) keep_metadata(fd, out.place.dir.fd, out.place.leaf, *replaced);
      return fd;
    }
    const int err = errno;
    slot_free(out.slot);
    out.slot = -1;
    if (err != EEXIST) return -1;
  }
  return -1;
}

bool output_end(Output& out, bool keep) {
  bool done = keep && renameat(out.place.dir.fd, out.temp.c_str(), out.place.dir.fd, out.place.leaf.c_str()) == 0;
  if (!done) unlinkat(out.place.dir.fd, out.temp.c_str(), 0);
  slot_free(out.slot);
  out.slot = -1;
  return done;
}

}  // namespace detail

void remove_partial_files() {
  pc::DosPending* p = detail::slots();
  if (!p) return;
  for (int i = 0; i < pc::kPendingMax; ++i) {
    if (!p[i].used) continue;
    p[i].used = 0;
    const std::string rel(p[i].rel, strnlen(p[i].rel, sizeof p[i].rel));
    const std::size_t slash = rel.rfind('/');
    const std::string leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
    if (!detail::is_partial_name(leaf)) continue;  // never anything but a file being written
    detail::Fd dir(detail::open_beneath(detail::root_fd(p[i].drive), slash == std::string::npos ? "." : rel.substr(0, slash),
                                        O_PATH | O_DIRECTORY));
    if (dir.fd >= 0) unlinkat(dir.fd, leaf.c_str(), 0);
  }
}

std::string fresh_letters(std::size_t count) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned char r[32];
  count = std::min(count, sizeof r);
  if (getrandom(r, count, GRND_NONBLOCK) != static_cast<ssize_t>(count)) {
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    const unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 40) ^
                                   static_cast<unsigned long long>(ts.tv_nsec) ^ (++counter * 0x9E3779B97F4A7C15ull);
    for (std::size_t i = 0; i < count; ++i) r[i] = static_cast<unsigned char>((mix >> (i * 6 % 58)) + i);
  }
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters.push_back(kDigits[r[i] % 36]);
  return letters;
}

}  // namespace dos
