// Attribute bytes and DOS time stamps of host files.
#include <sys/xattr.h>

#include <cstdio>
#include <ctime>

#include "platform/dos.h"

namespace dos {
namespace detail {

std::uint8_t entry_attrib(const std::string& full, const Entry& e) {
  std::uint8_t a = 0;
  if (e.read_only) a |= kAttrReadOnly;
  if (e.is_dir) a |= kAttrDirectory;
  if (!e.host.empty() && e.host[0] == '.') a |= kAttrHidden;
  // Hidden, system and archive may be kept as "0x%x" in user.DOSATTRIB.
  char buf[32];
  ssize_t n = getxattr(full.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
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
  return t.is_root ? kAttrDirectory : detail::entry_attrib(t.root_path + "/" + t.rel, t.entry);
}

}  // namespace dos
