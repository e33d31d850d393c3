// Attribute bytes and DOS time stamps of host files, and the extended
// attribute user.DOSATTRIB that keeps a file's hidden, system and archive
// bits ("0x%x", the form other DOS layers share) and, after a blank, the
// alias the file was given for its host name: "0x20 REPORT~1.TXT 1f2e3d4c",
// the last word a hash of the host name, so that a copy or a renamed file
// does not take the alias along.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

constexpr char kAttrName[] = "user.DOSATTRIB";
constexpr std::uint8_t kKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

// getxattrat(2) and setxattrat(2), which read and write an attribute by a
// name relative to a folder's descriptor (Linux 6.13 on; the same numbers on
// every architecture).
#ifdef SYS_getxattrat
constexpr long kSysGetxattrat = SYS_getxattrat;
#else
constexpr long kSysGetxattrat = 464;
#endif
#ifdef SYS_setxattrat
constexpr long kSysSetxattrat = SYS_setxattrat;
#else
constexpr long kSysSetxattrat = 463;
#endif
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
bool g_get_by_path = false;  // the host has no getxattrat, or refuses it
bool g_set_by_open = false;  // the same for setxattrat

// Devices whose file system keeps no extended attributes (or is mounted
// read-only): no alias is kept there, and none is looked for.
std::vector<std::uint64_t> g_no_keeping;

bool keeps_nothing(std::uint64_t dev) {
  return std::find(g_no_keeping.begin(), g_no_keeping.end(), dev) != g_no_keeping.end();
}

// The attribute value of the object leaf of the folder dir into buf, as
// getxattr gives it: read relative to the folder, which spares the walk
// down the whole host path full, unless the host cannot.
ssize_t attr_value(int dir, const std::string& leaf, const std::string& full, char* buf, std::size_t size) {
  if (dir >= 0 && !g_get_by_path) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(buf), static_cast<std::uint32_t>(size), 0};
    const long n = syscall(kSysGetxattrat, dir, leaf.c_str(), 0, kAttrName, &args, sizeof args);
    if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return n;
    g_get_by_path = true;
  }
  return getxattr(full.c_str(), kAttrName, buf, size);
}

// The attribute value that get(buf, size), a read of the getxattr kind,
// gives into buf. Its size is asked first: most objects have no attribute,
// and a read that asks for none costs the kernel no buffer.
template <class Get>
ssize_t value_get(const Get& get, char* buf, std::size_t size) {
  const ssize_t n = get(nullptr, 0);
  return n < 0 ? n : get(buf, size);
}

// Sets the attribute of the object leaf of the folder dir (never through a
// link) to value. 0, or the errno of the failure.
int attr_set(int dir, const std::string& leaf, const std::string& value) {
  if (!g_set_by_open) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(value.data()), static_cast<std::uint32_t>(value.size()), 0};
    if (syscall(kSysSetxattrat, dir, leaf.c_str(), AT_SYMLINK_NOFOLLOW, kAttrName, &args, sizeof args) == 0) return 0;
    if (errno != ENOSYS && errno != EPERM) return errno;
    g_set_by_open = true;
  }
  Fd fd(with_descriptor(
      [&] { return openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
  struct stat st {};
  if (fd.fd < 0 || fstat(fd.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return EPERM;
  return fsetxattr(fd.fd, kAttrName, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

// Reads the hexadecimal number at p into v (its last 8 digits count); the
// end of the digits, or nullptr when there are none.
const char* hex_word(const char* p, const char* end, unsigned& v) {
  v = 0;
  const char* q = p;
  for (; q < end && std::isxdigit(static_cast<unsigned char>(*q)); ++q)
    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*q)) ? *q - '0' : (*q | 0x20) - 'a' + 10);
  return q > p ? q : nullptr;
}

// Takes apart a text value that begins "0x%x": its bits, and the alias and
// hash after them when they are there in the form this layer writes. Such
// a value is ours to write again (its bits kept); what does not begin so
// is another program's.
void xattr_parse(const char* p, std::size_t n, DosXattr& out) {
  const char* end = p + n;
  unsigned v = 0;
  const char* q = n > 2 && p[0] == '0' && p[1] == 'x' ? hex_word(p + 2, end, v) : nullptr;
  if (!q) return;
  out.bits_given = true;
  out.bits = v;
  out.ours = true;
  if (q == end || *q != ' ') return;
  const char* alias = q + 1;
  const char* blank = static_cast<const char*>(std::memchr(alias, ' ', static_cast<std::size_t>(end - alias)));
  unsigned hash = 0;
  if (!blank || blank == alias || blank - alias > 12 || hex_word(blank + 1, end, hash) != end || end - blank != 9) return;
  out.alias.assign(alias, blank);
  out.name_hash = hash;
}

// Whether the names of the last file's attributes were listed and there
// were some: files beside it likely have some too (on a host that labels
// every file), and their names are listed at once.
bool g_names_seen = false;

// False when the open file fd surely has no attribute of ours: it has no
// attribute at all (most files), or the list of its attribute names lacks
// ours. Asking how long the list is costs the kernel less than listing it,
// and both less than asking for an attribute that is not there.
bool may_hold_attr(int fd) {
  if (!g_names_seen) {
    const ssize_t length = flistxattr(fd, nullptr, 0);
    if (length == 0) return false;
    if (length < 0 || length > 256) return true;  // no list, or too long to look through here: ask
  }
  char names[256];
  const ssize_t n = flistxattr(fd, names, sizeof names);
  g_names_seen = n > 0;
  if (n < 0) return true;
  for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
    const std::size_t len = strnlen(names + at, static_cast<std::size_t>(n) - at);
    if (std::string_view(names + at, len) == kAttrName) return true;
    at += len + 1;
  }
  return false;
}

// Attribute byte of an object of the kind given, with the host name host,
// whose attribute holds x.
std::uint8_t attrib_bits(bool read_only, bool is_dir, std::string_view host, const DosXattr& x) {
  std::uint8_t a = 0;
  if (read_only) a |= kAttrReadOnly;
  if (is_dir) a |= kAttrDirectory;
  if (!host.empty() && host[0] == '.') a |= kAttrHidden;
  if (x.bits_given) return a | static_cast<std::uint8_t>(x.bits & kKeptBits);
  return is_dir ? a : a | kAttrArchive;
}

// The attribute byte of the object open as fd, of the kind given.
std::uint8_t attrib_through(int fd, bool read_only, bool is_dir, std::string_view host) {
  DosXattr x;
  char buf[256];
  if (may_hold_attr(fd)) {
    const ssize_t n = value_get([fd](char* b, std::size_t size) { return fgetxattr(fd, kAttrName, b, size); }, buf,
                                sizeof buf);
    if (n >= 0) xattr_parse(buf, strnlen(buf, static_cast<std::size_t>(n)), x);
  }
  return attrib_bits(read_only, is_dir, host, x);
}

}  // namespace

std::uint32_t name_hash(std::string_view host) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : host) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

void xattr_read(int dir, const std::string& leaf, const std::string& full, DosXattr& out) {
  out = DosXattr();
  char buf[256];
  const ssize_t n = value_get([&](char* b, std::size_t size) { return attr_value(dir, leaf, full, b, size); }, buf,
                              sizeof buf);
  if (n < 0) {
    out.gone = errno == ENOENT || errno == ENOTDIR;
    out.ours = errno == ENODATA;  // none yet: one may be made
    out.unsupported = errno == ENOTSUP;
    return;
  }
  out.present = true;
  const std::size_t text = strnlen(buf, static_cast<std::size_t>(n));
  xattr_parse(buf, text, out);
  if (text < static_cast<std::size_t>(n)) out.ours = false;  // data beyond the text: another program's
}

std::uint8_t fd_attrib(int fd, const Entry& e) { return attrib_through(fd, e.read_only, e.is_dir, e.host); }

std::uint8_t fd_attrib(int fd, const Listed& l) { return attrib_through(fd, false, l.is_dir, l.host); }

void xattr_copy(int from, int to) {
  const ssize_t n = fgetxattr(from, kAttrName, nullptr, 0);
  if (n <= 0 || n > 65536) return;
  std::vector<char> value(static_cast<std::size_t>(n));
  const ssize_t got = fgetxattr(from, kAttrName, value.data(), value.size());
  if (got > 0) fsetxattr(to, kAttrName, value.data(), static_cast<std::size_t>(got), 0);
}

std::uint8_t attrib_of(const Entry& e, const DosXattr& x) { return attrib_bits(e.read_only, e.is_dir, e.host, x); }

std::uint8_t attrib_of(const Listed& l, const DosXattr& x) { return attrib_bits(false, l.is_dir, l.host, x); }

namespace {

// entry_attrib for an Entry or a Listed.
template <class Object>
std::uint8_t attrib_read(int dir, const std::string& leaf, const std::string& full, const Object& e, bool* gone) {
  DosXattr x;
  xattr_read(dir, leaf, full, x);
  if (gone) *gone = x.gone;
  return attrib_of(e, x);
}

}  // namespace

std::uint8_t entry_attrib(int dir, const std::string& leaf, const std::string& full, const Entry& e, bool* gone) {
  return attrib_read(dir, leaf, full, e, gone);
}

std::uint8_t entry_attrib(int dir, const std::string& leaf, const std::string& full, const Listed& l, bool* gone) {
  return attrib_read(dir, leaf, full, l, gone);
}

bool alias_keepable(std::uint64_t dev) { return !keeps_nothing(dev); }

void alias_keeping_stop(std::uint64_t dev) {
  if (!keeps_nothing(dev)) g_no_keeping.push_back(dev);
}

bool alias_keep(int dir, std::uint64_t dev, const std::string& leaf, bool is_dir, const DosXattr& now,
                std::string_view alias) {
  if (!now.ours || keeps_nothing(dev)) return false;
  char value[48];
  const unsigned bits = now.bits_given ? now.bits : is_dir ? kAttrDirectory : kAttrArchive;
  std::snprintf(value, sizeof value, "0x%x %.*s %08x", bits, static_cast<int>(alias.size()), alias.data(),
                name_hash(leaf));
  const int err = attr_set(dir, leaf, value);
  if (err == ENOTSUP || err == EROFS) alias_keeping_stop(dev);
  return err == 0;
}

void dos_time(std::int64_t t, std::uint16_t& time, std::uint16_t& date) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm {};
  if (!localtime_r(&tt, &tm) || tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  if (tm.tm_year > 207) {
    time = (23 << 11) | (59 << 5) | 29;
    date = (127 << 9) | (12 << 5) | 31;  // 2107-12-31
    return;
  }
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace detail

int get_attributes(const char* name) {
  detail::Name n;
  detail::Target t;
  if (!name || !detail::parse_name(name, false, n) || !detail::locate(n, true, t)) return -1;
  return t.is_root ? kAttrDirectory : detail::entry_attrib(t.dir, detail::leaf_of(t), t.root_path + "/" + t.rel, t.entry);
}

}  // namespace dos
