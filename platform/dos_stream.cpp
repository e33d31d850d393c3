// Streams on DOS names: opening with the read-only and device rules, text
// mode reading (CR LF -> LF, Ctrl-Z ends the file), and the registry of open
// streams that close_all empties on the way out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"

namespace dos {

struct File {
  std::FILE* fp = nullptr;
  bool text = true;
  bool write = false;             // opened for writing
  bool write_failed = false;      // a write failed: fclose fails too
  bool ctrl_z = false;            // text mode met Ctrl-Z: reads give EOF until a seek
  detail::Output* out = nullptr;  // a new file that takes its name when closed
  File* prev = nullptr;           // registry of open streams
  File* next = nullptr;
};

namespace {

constexpr int kCtrlZ = 0x1A;

File* g_open = nullptr;  // head of the registry

struct Mode {
  char kind = 'r';     // 'r', 'w' or 'a'
  int access = 0;      // O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND for 'a'
  bool write = false;  // the file itself is written
  bool text = true;
  char stdio[3] = {};  // "r", "w+", ...
};

// Mode of a C fopen mode string; false when it is not one.
bool parse_mode(const char* m, Mode& out) {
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
  out.stdio[0] = m[0];
  out.stdio[1] = plus ? '+' : '\0';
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
int open_in_place(const detail::Target& t, const Mode& mode) {
  detail::Fd fd(detail::open_beneath(t.root.fd, t.rel, mode.access | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  detail::Place place;
  if (mode.write && (st.st_nlink != 1 || !detail::place_of(t, place) || !writable(t, st, place))) return -1;
  if (fcntl(fd.fd, F_SETFL, fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK) != 0) return -1;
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

// Links a new stream into the registry; returns it.
File* enlist(std::FILE* fp, bool text) {
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(close_all) == 0;
  File* f = new File;
  f->fp = fp;
  f->text = text;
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

// Remembers a failed write on a stream opened for writing.
void note_write(File* f, bool ok) {
  if (!ok && f->write) f->write_failed = true;
}

// Raw byte of the underlying file, or EOF.
int raw_getc(File* f) { return getc(f->fp); }

}  // namespace

File* fopen(const char* name, const char* mode) {
  Mode m;
  detail::Name n;
  if (!name || !parse_mode(mode, m) || !detail::parse_name(name, false, n) || n.parts.empty()) return nullptr;
  int fd = -1;
  detail::Output* out = nullptr;
  if (detail::is_device(n.parts.back())) {
    if (!detail::is_nul_device(n.parts.back())) return nullptr;
    fd = ::open("/dev/null", (m.access & O_ACCMODE) | O_CLOEXEC);
  } else {
    detail::Target t;
    if (!detail::locate(n, m.kind == 'r', t) || t.is_root) return nullptr;
    if (m.kind == 'w' || (m.kind == 'a' && !t.exists)) {
      out = new detail::Output;
      fd = open_new(t, m, *out);
    } else {
      fd = open_in_place(t, m);
    }
  }
  std::FILE* fp = fd >= 0 ? ::fdopen(fd, m.stdio) : nullptr;
  if (!fp) {
    if (fd >= 0) ::close(fd);
    if (out && out->slot >= 0) detail::output_end(*out, false);
    delete out;
    return nullptr;
  }
  File* f = enlist(fp, m.text);
  f->write = m.write;
  f->out = out;
  return f;
}

int fclose(File* f) {
  if (!f || !enlisted(f)) return EOF;
  if (f->prev) f->prev->next = f->next;
  else g_open = f->next;
  if (f->next) f->next->prev = f->prev;
  const bool failed = f->write_failed;
  bool ok = ::fclose(f->fp) == 0 && !failed;
  if (f->out) ok = detail::output_end(*f->out, ok);
  delete f->out;
  delete f;
  return ok ? 0 : EOF;
}

void close_all() {
  while (g_open) fclose(g_open);
}

int fgetc(File* f) {
  if (!f) return EOF;
  if (!f->text) return raw_getc(f);
  if (f->ctrl_z) return EOF;
  int c = raw_getc(f);
  if (c == kCtrlZ) {
    ::ungetc(c, f->fp);  // stays unread: ftell points at it
    f->ctrl_z = true;
    return EOF;
  }
  if (c == '\r') {
    int d = raw_getc(f);
    if (d == '\n') return d;
    if (d != EOF) ::ungetc(d, f->fp);
  }
  return c;
}

int ungetc(int c, File* f) {
  if (!f || c == EOF) return EOF;
  int r = ::ungetc(c, f->fp);
  if (r != EOF) f->ctrl_z = false;
  return r;
}

char* fgets(char* buf, int n, File* f) {
  if (!f || !buf || n <= 0) return nullptr;
  int i = 0;
  while (i < n - 1) {
    int c = fgetc(f);
    if (c == EOF) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return i == 0 && n > 1 ? nullptr : buf;
}

std::size_t fread(void* buf, std::size_t size, std::size_t n, File* f) {
  if (!f || !buf || size == 0 || n == 0) return 0;
  if (!f->text) return ::fread(buf, size, n, f->fp);
  if (n > static_cast<std::size_t>(-1) / size) return 0;
  unsigned char* p = static_cast<unsigned char*>(buf);
  std::size_t total = size * n, got = 0;
  while (got < total) {
    int c = fgetc(f);
    if (c == EOF) break;
    p[got++] = static_cast<unsigned char>(c);
  }
  return got / size;
}

std::size_t fwrite(const void* buf, std::size_t size, std::size_t n, File* f) {
  if (!f || !buf) return 0;
  const std::size_t r = ::fwrite(buf, size, n, f->fp);
  note_write(f, r == n || size == 0);
  return r;
}

int fputc(int c, File* f) {
  if (!f) return EOF;
  const int r = ::fputc(c, f->fp);
  note_write(f, r != EOF);
  return r;
}

int fputs(const char* s, File* f) {
  if (!f || !s) return EOF;
  const int r = ::fputs(s, f->fp);
  note_write(f, r != EOF);
  return r;
}

int vfprintf(File* f, const char* fmt, std::va_list ap) {
  if (!f || !fmt) return -1;
  const int r = ::vfprintf(f->fp, fmt, ap);
  note_write(f, r >= 0);
  return r;
}

int fprintf(File* f, const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  int r = vfprintf(f, fmt, ap);
  va_end(ap);
  return r;
}

int fseek(File* f, long offset, int whence) {
  if (!f) return -1;
  int r = ::fseek(f->fp, offset, whence);
  if (r == 0) f->ctrl_z = false;
  return r;
}

long ftell(File* f) { return f ? ::ftell(f->fp) : -1L; }

void rewind(File* f) {
  if (!f) return;
  ::rewind(f->fp);
  f->ctrl_z = false;
}

int feof(File* f) { return f && (f->ctrl_z || ::feof(f->fp)) ? 1 : 0; }

int ferror(File* f) { return f && ::ferror(f->fp) ? 1 : 0; }

int fflush(File* f) {
  if (!f) {
    int r = 0;
    for (File* p = g_open; p; p = p->next)
      if (fflush(p) != 0) r = EOF;
    return r;
  }
  const bool ok = ::fflush(f->fp) == 0;
  note_write(f, ok);
  return ok ? 0 : EOF;
}

bool same_file(File* f, const char* name) {
  detail::Name n;
  detail::Target t;
  struct stat st {};
  if (!f || !name || fstat(fileno(f->fp), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!detail::parse_name(name, false, n) || !detail::locate(n, true, t) || t.is_root) return false;
  if (t.entry.dev == static_cast<std::uint64_t>(st.st_dev) && t.entry.ino == static_cast<std::uint64_t>(st.st_ino))
    return true;
  // A new file not yet under its name: the name is the one it will take.
  detail::Place place;
  struct stat dir {};
  return f->out && detail::place_of(t, place) && fstat(place.dir.fd, &dir) == 0 &&
         dir.st_dev == f->out->dir_dev && dir.st_ino == f->out->dir_ino && place.leaf == f->out->place.leaf;
}

}  // namespace dos
