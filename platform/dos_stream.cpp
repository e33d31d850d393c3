// Streams on DOS names: opening with the read-only, hard-link and device
// rules, new files written beside their names, and the registry of open
// streams that close_all empties on the way out. Reading and writing are in
// dos_buffer.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/dos_stream.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace dos {

namespace {

File* g_open = nullptr;  // head of the registry

struct Mode {
  char kind = 'r';     // 'r', 'w' or 'a'
  int access = 0;      // O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND for 'a'
  bool write = false;  // the file itself is written
  bool text = true;
  bool plus = false;   // "+": reading and writing
};

// Mode of a C fopen mode string; false when it is not one.
bool parse_mode(const char* m, Mode& out) {
  if (m && m[0] == 'r' && m[1] == 'b' && m[2] == 0) {
    out = {'r', O_RDONLY, false, false, false};  // the mode of every file a walk opens
    return true;
  }
  if (!m || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) return false;
  bool plus = false;
  for (const char* p = m + 1; *p; ++p) {
    if (*p == '+') plus = true;
    else if (*p == 'b') out.text = false;
    else if (*p == 't') out.text = true;
  }
  out.kind = m[0];
  out.access = (plus ? O_RDWR : (m[0] == 'r' ? O_RDONLY : O_WRONLY)) | (m[0] == 'a' ? O_APPEND : 0);
  out.write = plus || m[0] != 'r';
  out.plus = plus;
  return true;
}

// True when the file st of a target may be written where place holds it: a
// regular file with its owner write bit, in a folder that may be changed.
bool writable(const detail::Target& t, const struct stat& st, const detail::Place& place) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0 && detail::folder_writable(t.drive, place.dir.fd);
}

// An existing regular file opened below the drive's folder, or -1. Written
// in place only when it has no other name (a hard link): else it is refused
// as read-only, also for root.
int open_in_place(const detail::Target& t, const Mode& mode, struct stat& st) {
  // Never blocks on something that took the file's place; on a regular file
  // O_NONBLOCK changes nothing.
  const int flags = mode.access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  detail::Fd fd(t.entry.link ? detail::open_beneath(t.root, t.rel, flags)
                             : detail::with_descriptor(
                                   [&] { return openat(t.dir, detail::leaf_of(t).c_str(), flags | O_NOFOLLOW); }));
  if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  detail::Place place;
  if (mode.write && (st.st_nlink != 1 || !detail::place_of(t, place) || !writable(t, st, place))) return -1;
  return fd.release();
}

// A new file that is to take the target's name when it is closed, or -1.
// It replaces an existing file only where that could be written, and keeps
// its owner and permissions; the other names of the old file keep the old
// contents.
int open_new(const detail::Target& t, const Mode& mode, detail::Output& out) {
  struct stat old {};
  out.drive = t.drive;
  if (!detail::place_of(t, out.place)) return -1;
  if (t.exists ? fstatat(out.place.dir.fd, out.place.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
                     !writable(t, old, out.place)
               : !detail::folder_writable(t.drive, out.place.dir.fd))
    return -1;
  return detail::output_begin(t.exists ? &old : nullptr, mode.access, out);
}

// The record of the stream closed last, kept for the next one opened (a
// walk opens and closes one file after another), or nullptr. Its stream is
// gone: the memory holds no File until it is taken, and a sanitized build
// is told so.
File* g_spare = nullptr;

// A new stream record: the spare one when there is one.
File* record_new() {
  File* f = g_spare;
  if (!f) return new File;
  g_spare = nullptr;
  ASAN_UNPOISON_MEMORY_REGION(f, sizeof *f);
  return new (f) File;
}

// Ends a closed stream's record: kept as the spare when there is none.
void record_delete(File* f) {
  if (g_spare) {
    delete f;
    return;
  }
  f->~File();
  g_spare = f;
  ASAN_POISON_MEMORY_REGION(f, sizeof *f);
}

// Links a new stream on fd into the registry; returns it.
File* enlist(int fd, const Mode& m, const struct stat& st) {
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(close_all) == 0;
  File* f = record_new();
  detail::stream_init(f, fd, m.text, m.kind == 'r' || m.plus, m.write, m.kind == 'a');
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->regular = S_ISREG(st.st_mode);
  f->opened_size = st.st_size;
  f->next = g_open;
  if (g_open) g_open->prev = f;
  g_open = f;
  return f;
}

// True when f is an open stream of the registry.
bool enlisted(const File* f) {
  for (File* p = g_open; p; p = p->next)
    if (p == f) return true;
  return false;
}

}  // namespace

File* fopen(const char* name, const char* mode) {
  Mode m;
  detail::Name n;
  if (!name || !parse_mode(mode, m) || !detail::parse_name(name, false, n) || n.parts.empty()) return nullptr;
  int fd = -1;
  struct stat st {};
  detail::Output* out = nullptr;
  if (detail::is_device(n.parts.back())) {
    if (!detail::is_nul_device(n.parts.back())) return nullptr;
    fd = detail::with_descriptor([&] { return ::open("/dev/null", (m.access & O_ACCMODE) | O_CLOEXEC); });
  } else {
    detail::Target t;
    if (!detail::locate(n, m.kind == 'r', t, false) || t.is_root) return nullptr;
    if (m.kind == 'w' || (m.kind == 'a' && !t.exists)) {
      out = new detail::Output;
      fd = open_new(t, m, *out);
      if (fd >= 0 && fstat(fd, &st) != 0) {
        ::close(fd);
        fd = -1;
      }
    } else {
      fd = open_in_place(t, m, st);
    }
  }
  if (fd < 0) {
    if (out && out->slot >= 0) detail::output_end(*out, false);
    delete out;
    return nullptr;
  }
  File* f = enlist(fd, m, st);
  f->out = out;
  return f;
}

File* walk_fopen(const WalkFolder& folder, const WalkEntry& entry, std::uint8_t attrib, const char* mode, bool& given) {
  Mode m;
  given = false;
  if (!parse_mode(mode, m) || m.kind != 'r' || m.write) {
    errno = EINVAL;
    return nullptr;
  }
  // What findfirst gives is decided first: a name the search does not
  // give is never asked for, so never refused for its length.
  if (!detail::attrib_wanted(entry.attrib, attrib)) {
    errno = ENOENT;
    return nullptr;
  }
  if (!detail::walk_fits(folder, entry, false)) {
    // Refused for its length, and counted, only when the search gives it.
    given = detail::attrib_wanted(detail::walk_attrib(folder, entry), attrib);
    if (!given) errno = ENOENT;
    else detail::walk_fits(folder, entry, true);
    return nullptr;
  }
  detail::WalkTarget t;
  if (!detail::walk_target(folder, entry, t)) return nullptr;
  // As open_in_place opens a file to read; it is then looked at.
  const int flags = m.access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  detail::Fd fd(t.beneath ? detail::open_beneath(t.dir, t.path, flags)
                          : detail::with_descriptor([&] { return openat(t.dir, t.path.c_str(), flags | O_NOFOLLOW); }));
  struct stat st;  // read only when fstat has filled it
  const bool opened = fd.fd >= 0 && fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode);
  const int why = errno;
  const std::uint8_t bits = !entry.pending ? entry.attrib
                            : opened        ? detail::fd_attrib(fd.fd, *t.entry)
                                            : detail::walk_attrib(folder, entry);
  given = detail::attrib_wanted(bits, attrib);
  if (!given || !opened) {
    errno = given ? why : ENOENT;
    return nullptr;
  }
  File* f = enlist(fd.release(), m, st);
  f->walked = true;
  return f;
}

int fclose(File* f) {
  if (!f || !enlisted(f)) return EOF;
  if (f->prev) f->prev->next = f->next;
  else g_open = f->next;
  if (f->next) f->next->prev = f->prev;
  bool ok = detail::stream_flush(f) && !f->write_failed;
  // Closing a file only read loses nothing: a walk's files go in batches.
  if (f->walked) detail::close_later(f->fd);
  else ok = ::close(f->fd) == 0 && ok;
  if (f->out) ok = detail::output_end(*f->out, ok);
  delete f->out;
  record_delete(f);
  return ok ? 0 : EOF;
}

void close_all() {
  while (g_open) fclose(g_open);
  detail::closes_finish();
}

int fflush(File* f) {
  if (f) return detail::stream_flush(f) ? 0 : EOF;
  int r = 0;
  for (File* p = g_open; p; p = p->next)
    if (!detail::stream_flush(p)) r = EOF;
  return r;
}

bool same_file(File* f, const char* name) {
  detail::Name n;
  detail::Target t;
  if (!f || !name || f->ino == 0) return false;
  if (!detail::parse_name(name, false, n) || !detail::locate(n, true, t) || t.is_root) return false;
  if (t.entry.dev == f->dev && t.entry.ino == f->ino) return true;
  // A new file not yet under its name: the name is the one it will take.
  if (!f->out) return false;
  if (!t.entry.link)
    return t.dir_dev == f->out->dir_dev && t.dir_ino == f->out->dir_ino && detail::leaf_of(t) == f->out->place.leaf;
  detail::Place place;
  struct stat dir {};
  return detail::place_of(t, place) && fstat(place.dir.fd, &dir) == 0 && dir.st_dev == f->out->dir_dev &&
         dir.st_ino == f->out->dir_ino && place.leaf == f->out->place.leaf;
}

}  // namespace dos
