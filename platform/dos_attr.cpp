// Attribute bytes and DOS time stamps of host files.
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

constexpr char kAttrName[] = "user.DOSATTRIB";

// getxattrat(2), which reads an attribute by a name relative to a folder's
// descriptor (Linux 6.13 on; the same number on every architecture).
#ifdef SYS_getxattrat
constexpr long kSysGetxattrat = SYS_getxattrat;
#else
constexpr long kSysGetxattrat = 464;
#endif
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
bool g_by_path_only = false;  // the host has no getxattrat, or refuses it

// The attribute value of the object leaf of the folder dir into buf, as
// getxattr gives it: read relative to the folder, which spares the walk
// down the whole host path full, unless the host cannot.
ssize_t attr_value(int dir, const std::string& leaf, const std::string& full, char* buf, std::size_t size) {
  if (dir >= 0 && !g_by_path_only) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(buf), static_cast<std::uint32_t>(size), 0};
    const long n = syscall(kSysGetxattrat, dir, leaf.c_str(), 0, kAttrName, &args, sizeof args);
    if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return n;
    g_by_path_only = true;
  }
  return getxattr(full.c_str(), kAttrName, buf, size);
}

}  // namespace

std::uint8_t entry_attrib(int dir, const std::string& leaf, const std::string& full, const Entry& e, bool* gone) {
  std::uint8_t a = 0;
  if (e.read_only) a |= kAttrReadOnly;
  if (e.is_dir) a |= kAttrDirectory;
  if (!e.host.empty() && e.host[0] == '.') a |= kAttrHidden;
  // Hidden, system and archive may be kept as "0x%x" in user.DOSATTRIB.
  char buf[32];
  const ssize_t n = attr_value(dir, leaf, full, buf, sizeof buf - 1);
  if (gone) *gone = n < 0 && (errno == ENOENT || errno == ENOTDIR);
  unsigned v = 0;
  if (n > 0) {
    buf[n] = '\0';
    if (std::sscanf(buf, "0x%x", &v) == 1) {
      a |= static_cast<std::uint8_t>(v & (kAttrHidden | kAttrSystem | kAttrArchive));
      return a;
    }
  }
  if (!e.is_dir) a |= kAttrArchive;
  return a;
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
