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
  bool ctrl_z = false;   // text mode met Ctrl-Z: reads give EOF until a seek
  File* prev = nullptr;  // registry of open streams
  File* next = nullptr;
};

namespace {

constexpr int kCtrlZ = 0x1A;

File* g_open = nullptr;  // head of the registry

struct Mode {
  int flags = 0;       // open(2) flags, without O_TRUNC
  bool write = false;  // the file itself is written
  bool trunc = false;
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
  int access = plus ? O_RDWR : (m[0] == 'r' ? O_RDONLY : O_WRONLY);
  out.flags = access | (m[0] == 'r' ? 0 : O_CREAT) | (m[0] == 'a' ? O_APPEND : 0);
  out.write = plus || m[0] != 'r';
  out.trunc = m[0] == 'w';
  out.stdio[0] = m[0];
  out.stdio[1] = plus ? '+' : '\0';
  return true;
}

// A regular file opened below the drive's folder, or -1. Refuses anything
// but a regular file, and writing to a read-only one (also as root).
int open_file(const detail::Target& t, const Mode& mode) {
  if (mode.write) {
    std::string leaf;
    detail::Fd dir(detail::open_parent(t, leaf));
    if (dir.fd < 0 || !detail::folder_writable(t.drive, dir.fd)) return -1;
  }
  detail::Fd fd(detail::open_beneath(t.root.fd, t.rel, mode.flags | O_NOCTTY | O_NONBLOCK, 0666));
  struct stat st {};
  if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (mode.write && (st.st_mode & S_IWUSR) == 0) return -1;
  if (fcntl(fd.fd, F_SETFL, fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK) != 0) return -1;
  if (mode.trunc && ftruncate(fd.fd, 0) != 0) return -1;
  return fd.release();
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

// Raw byte of the underlying file, or EOF.
int raw_getc(File* f) { return getc(f->fp); }

}  // namespace

File* fopen(const char* name, const char* mode) {
  Mode m;
  detail::Name n;
  if (!name || !parse_mode(mode, m) || !detail::parse_name(name, false, n) || n.parts.empty()) return nullptr;
  int fd = -1;
  if (detail::is_device(n.parts.back())) {
    if (!detail::is_nul_device(n.parts.back())) return nullptr;
    fd = ::open("/dev/null", (m.flags & O_ACCMODE) | O_CLOEXEC);
  } else {
    detail::Target t;
    if (!detail::locate(n, m.stdio[0] == 'r', t) || t.is_root) return nullptr;
    fd = open_file(t, m);
  }
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, m.stdio);
  if (!fp) {
    ::close(fd);
    return nullptr;
  }
  return enlist(fp, m.text);
}

int fclose(File* f) {
  if (!f || !enlisted(f)) return EOF;
  if (f->prev) f->prev->next = f->next;
  else g_open = f->next;
  if (f->next) f->next->prev = f->prev;
  int r = ::fclose(f->fp);
  delete f;
  return r == 0 ? 0 : EOF;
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
  return ::fwrite(buf, size, n, f->fp);
}

int fputc(int c, File* f) { return f ? ::fputc(c, f->fp) : EOF; }

int fputs(const char* s, File* f) { return f && s ? ::fputs(s, f->fp) : EOF; }

int vfprintf(File* f, const char* fmt, std::va_list ap) {
  if (!f || !fmt) return -1;
  return ::vfprintf(f->fp, fmt, ap);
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
  if (f) return ::fflush(f->fp) == 0 ? 0 : EOF;
  int r = 0;
  for (File* p = g_open; p; p = p->next)
    if (::fflush(p->fp) != 0) r = EOF;
  return r;
}

bool same_file(File* f, const char* name) {
  detail::Name n;
  detail::Target t;
  struct stat st {};
  if (!f || !name || fstat(fileno(f->fp), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!detail::parse_name(name, false, n) || !detail::locate(n, true, t) || t.is_root) return false;
  return t.entry.dev == static_cast<std::uint64_t>(st.st_dev) && t.entry.ino == static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace dos
