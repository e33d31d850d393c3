// Lexical DOS names: drive, case, separators, '.' and '..', 8.3 cutting,
// device names and the 11-byte form used for matching.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

// Canonical 8.3 form of one component into out; false when it is not a
// valid name (wild allows '*' and '?').
bool component(std::string_view s, bool wild, std::string& out) {
  std::size_t dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  // An empty base rules out names with a leading dot, and a second dot in the extension rules out
  // "A.B.C".
  if (base.empty() || ext.find('.') != std::string_view::npos) return false;
  auto ok = [wild](unsigned char c) { return name_char(c) || (wild && (c == '*' || c == '?')); };
  out.clear();
  for (std::size_t i = 0; i < base.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pc::ascii_upper(base[i]));
    if (!ok(c)) return false;
    // Characters past the eighth are dropped but still checked, so "longfilename.text" becomes
    // "LONGFILE.TEX" while a bad character in the cut part still fails the name.
    if (i < 8) out.push_back(static_cast<char>(c));
  }
  // A trailing dot vanishes: "NAME." and "NAME" give the same form.
  if (ext.empty()) return true;
  out.push_back('.');
  for (std::size_t i = 0; i < ext.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pc::ascii_upper(ext[i]));
    if (!ok(c)) return false;
    if (i < 3) out.push_back(static_cast<char>(c));
  }
  return true;
}

// Applies the components of text ('\' or '/' separated) to parts; false on
// an invalid one. wild_last allows wildcards in the final component.
bool apply(std::string_view text, bool wild_last, std::vector<std::string>& parts) {
  std::string comp;
  while (!text.empty()) {
    std::size_t sep = text.find_first_of("\\/");
    std::string_view tok = text.substr(0, sep);
    text = sep == std::string_view::npos ? std::string_view() : text.substr(sep + 1);
    // Trailing separators do not count, so in "DIR\*.*\" the wildcard part is still the last one.
    bool last = text.find_first_not_of("\\/") == std::string_view::npos;
    if (tok.empty() || tok == ".") continue;
    if (tok == "..") {
      // At the root ".." has no effect, so a name can't climb above its drive.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!component(tok, wild_last && last, comp)) return false;
    parts.push_back(comp);
  }
  return true;
}

}  // namespace

// Expects a character already in upper case; lower-case letters are refused. Zero is tested apart
// because strchr would match it with the string's terminator.
bool name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128) return true;
  return c != 0 && std::strchr("$#@()!%{}`~_-'&^", c) != nullptr;
}

bool is_device(std::string_view comp) {
  std::string_view base = comp.substr(0, comp.find('.'));
  if (base.size() != 3 && base.size() != 4) return false;  // what most names are told by
  static constexpr std::string_view kDevices[] = {"NUL",  "CON",  "PRN",  "AUX",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (std::string_view d : kDevices)
    if (base == d) return true;
  return false;
}

bool is_nul_device(std::string_view comp) { return comp.substr(0, comp.find('.')) == "NUL"; }

bool parse_name(std::string_view name, bool wild_last, Name& out) {
  errno = ENOENT;
  if (name.empty()) return false;
  int drive = get_drive();
  if (name.size() >= 2 && name[1] == ':') {
    unsigned char c = static_cast<unsigned char>(pc::ascii_upper(name[0]));
    if (c < 'A' || c > 'Z') return false;
    drive = c - 'A';
    name.remove_prefix(2);
  }
  if (!drive_mapped(drive)) return false;
  Name parsed;
  parsed.drive = drive;
  if (name.empty() || (name[0] != '\\' && name[0] != '/')) {
    if (!apply(get_cwd(drive), false, parsed.parts)) parsed.parts.clear();  // a damaged cwd reads as the root
  }
  if (!apply(name, wild_last, parsed.parts)) return false;
  if (name_length(parsed) > static_cast<std::size_t>(kMaxPath)) {
    long_name_refused(name_text(parsed));
    errno = ENAMETOOLONG;
    return false;
  }
  out = std::move(parsed);
  return true;
}

std::size_t name_length(const Name& n) {
  std::size_t len = n.parts.empty() ? 1 : 0;
  for (const std::string& p : n.parts) len += 1 + p.size();
  return len;
}

std::string name_text(const Name& n) {
  std::string s;
  s.push_back(static_cast<char>('A' + n.drive));
  s.push_back(':');
  if (n.parts.empty()) s.push_back('\\');
  for (const std::string& p : n.parts) {
    s.push_back('\\');
    s += p;
  }
  return s;
}

void fcb_form(std::string_view name, char out[11]) {
  std::memset(out, ' ', 11);
  const char* p = name.data();
  const std::size_t size = name.size();
  if (size != 0 && size <= 2 && p[0] == '.' && p[size - 1] == '.') {  // "." and ".."
    std::memcpy(out, p, size);
    return;
  }
  // The part before the first dot to the first 8 places, the part after it
  // to the last 3, each cut to its width.
  const char* dot = size != 0 ? static_cast<const char*>(std::memchr(p, '.', size)) : nullptr;
  const std::size_t base = dot ? static_cast<std::size_t>(dot - p) : size;
  const std::size_t ext = dot ? size - base - 1 : 0;
  if (size == 0 || !std::memchr(p, '*', size)) {
    std::memcpy(out, p, std::min<std::size_t>(base, 8));
    if (dot) std::memcpy(out + 8, dot + 1, std::min<std::size_t>(ext, 3));
    return;
  }
  // A pattern: '*' fills the rest of its part with '?'.
  const auto fill = [](const char* part, std::size_t part_size, char* dst, std::size_t width) {
    for (std::size_t i = 0; i < part_size && i < width; ++i) {
      if (part[i] == '*') {
        std::memset(dst + i, '?', width - i);
        return;
      }
      dst[i] = part[i];
    }
  };
  fill(p, base, out, 8);
  if (dot) fill(dot + 1, ext, out + 8, 3);
}

}  // namespace detail

bool canonicalize(std::string_view name, std::string& out) {
  detail::Name n;
  if (!detail::parse_name(name, false, n)) return false;
  out = detail::name_text(n);
  return true;
}

// Unlike canonicalize, accepts wildcards in the last part.
bool full_path(std::string_view name, std::string& out) {
  detail::Name n;
  if (!detail::parse_name(name, true, n)) return false;
  out = detail::name_text(n);
  return true;
}

}  // namespace dos
