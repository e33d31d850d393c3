// DOS names of host names: a valid 8.3 host name shows as itself in upper
// case, any other under an alias NAME~N.EXT: the one its file keeps when it
// keeps one for that name, else the first one free.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos.h"

namespace dos {
namespace detail {
namespace {

// The upper-case letters and digits.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain {};
  for (int c = 'A'; c <= 'Z'; ++c) plain[c] = true;
  for (int c = '0'; c <= '9'; ++c) plain[c] = true;
  return plain;
}();

// What a host name of 1 to 8 upper-case letters and digits, and at most a
// dot and 1 to 3 more (most host names), is: its own DOS name (kOwn, its
// blank-padded form then in form) or a device's name (kDevice); kOther for
// any other name, which the full check of its characters decides.
enum class Plain : std::uint8_t { kOwn, kDevice, kOther };
Plain plain_name(std::string_view host, char form[11]) {
  const std::size_t size = host.size();
  if (size == 0 || size > 12) return Plain::kOther;
  char padded[20];  // the part before the dot from place 0, the one after it from place 8
  std::memset(padded, ' ', sizeof padded);
  std::size_t dot = size;
  for (std::size_t i = 0, to = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    if (kPlain[c]) {
      padded[to++] = static_cast<char>(c);
    } else {
      if (c != '.' || dot != size) return Plain::kOther;
      dot = i;
      to = 8;
    }
  }
  const bool fits = dot == size ? size <= 8 : dot >= 1 && dot <= 8 && size - dot >= 2 && size - dot <= 4;
  if (!fits) return Plain::kOther;
  if ((dot == 3 || dot == 4) && is_device(host)) return Plain::kDevice;
  std::memcpy(form, padded, 11);
  return Plain::kOwn;
}

// Gives the entry the DOS name dos (empty: none yet) and its form.
void dos_give(Listed& e, std::string dos) {
  e.dos = std::move(dos);
  fcb_form(e.dos, e.form);
}

// The characters of s that may stand in an alias: upper-cased, blanks and
// dots dropped, other invalid characters as '_'.
std::string alias_chars(std::string_view s) {
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(pc::ascii_upper(ch));
    if (c == ' ' || c == '.') continue;
    out.push_back(name_char(c) ? static_cast<char>(c) : '_');
  }
  return out;
}

using Taken = std::unordered_set<std::string>;
// The last number tried for each stem (the alias's characters before '~',
// as many as the number's digits leave room for), count of digits and
// extension: every alias of that stem, digits and extension with a number
// up to it is taken. Names whose characters differ only past the stem share
// its aliases, so each search goes on where the last one of the stem ended.
using Tried = std::unordered_map<std::string, unsigned>;

// The first alias of host that is not in taken: the first number of one
// digit that is free, else of two, and so on.
std::string alias(std::string_view host, const Taken& taken, Tried& tried) {
  std::size_t lead = host.find_first_not_of('.');
  host = lead == std::string_view::npos ? std::string_view() : host.substr(lead);
  std::size_t dot = host.rfind('.');
  std::string base = alias_chars(host.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? std::string() : alias_chars(host.substr(dot + 1));
  if (base.empty()) base = "_";
  if (ext.size() > 3) ext.resize(3);
  unsigned low = 1;  // the first number of as many digits
  for (std::size_t digits = 1;; ++digits, low *= 10) {
    // Past seven digits nothing is left of the stem: the alias is no 8.3
    // name any more, but still one of its own.
    const std::string stem = base.substr(0, digits < 7 ? 7 - digits : 0);
    unsigned& n = tried[stem + '~' + std::to_string(digits) + '.' + ext];
    if (n < low - 1) n = low - 1;
    const unsigned high = digits < 10 ? low * 10 - 1 : ~0u;
    while (n < high) {
      std::string cand = stem + '~' + std::to_string(++n);
      if (!ext.empty()) cand += "." + ext;
      if (!taken.count(cand)) return cand;
    }
  }
}

}  // namespace

bool short_name(std::string_view host, std::string& dos, ShortWay way) {
  char form[11];
  const Plain plain = way == ShortWay::kQuick ? plain_name(host, form) : Plain::kOther;
  if (plain != Plain::kOther) {
    if (plain == Plain::kOwn) dos.assign(host);
    return plain == Plain::kOwn;
  }
  if (host.empty() || host[0] == '.' || host.size() > 12) return false;
  std::size_t dot = host.find('.');
  std::size_t base = dot == std::string_view::npos ? host.size() : dot;
  std::size_t ext = dot == std::string_view::npos ? 0 : host.size() - dot - 1;
  if (base > 8 || ext > 3 || (dot != std::string_view::npos && ext == 0)) return false;
  char out[12];
  for (std::size_t i = 0; i < host.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(pc::ascii_upper(host[i]));
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (i != dot && !plain && !name_char(c)) return false;
    out[i] = static_cast<char>(c);
  }
  dos.assign(out, host.size());
  return !is_device(dos);
}

bool alias_form(std::string_view name) {
  std::string dos;
  return name.find('~') != std::string_view::npos && short_name(name, dos) && dos == name;
}

void short_names_give(std::vector<Listed>& entries) {
  bool cased = false;  // a host name that is a valid 8.3 name is not written in upper case
  for (Listed& e : entries) {
    // The quick way of short_name, with a cheaper copy and the form made
    // on the way.
    const Plain plain = plain_name(e.host, e.form);
    if (plain == Plain::kOwn) {
      e.dos = e.host;
      continue;
    }
    std::string dos;
    if (plain == Plain::kDevice || !short_name(e.host, dos, ShortWay::kFull)) dos.clear();
    else if (dos != e.host) cased = true;
    dos_give(e, std::move(dos));
  }
  // Host names that differ in case alone share a DOS name: the first in
  // host-name order takes it, the others are left to aliases_give. Names
  // already in upper case are their own DOS names, all different.
  if (!cased) return;
  std::vector<std::uint32_t> named;  // the entries whose host names are valid 8.3 names
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].dos.empty()) named.push_back(static_cast<std::uint32_t>(i));
  std::sort(named.begin(), named.end(), [&entries](std::uint32_t a, std::uint32_t b) {
    const int c = entries[a].dos.compare(entries[b].dos);
    return c != 0 ? c < 0 : a < b;
  });
  std::size_t first = 0;  // of the names equal to named[k]
  for (std::size_t k = 1; k < named.size(); ++k) {
    if (entries[named[k]].dos == entries[named[first]].dos) dos_give(entries[named[k]], std::string());
    else first = k;
  }
}

std::vector<std::size_t> aliases_give(std::vector<Listed>& entries, const KeptOf& kept_of) {
  std::vector<std::size_t> anew;
  if (std::none_of(entries.begin(), entries.end(), [](const Listed& e) { return e.dos.empty(); })) return anew;
  Taken taken;
  Tried tried;
  for (const Listed& e : entries)
    if (!e.dos.empty()) taken.insert(e.dos);
  // The aliases that files keep first, each once (the first in host-name
  // order when two claim one, as a copy may), unless a name took it.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].dos.empty()) continue;
    const std::string kept = kept_of ? kept_of(i) : std::string();
    if (!kept.empty() && alias_form(kept) && taken.insert(kept).second) dos_give(entries[i], kept);
    else anew.push_back(i);
  }
  // The rest get the first free alias.
  for (std::size_t i : anew) {
    dos_give(entries[i], alias(entries[i].host, taken, tried));
    taken.insert(entries[i].dos);
  }
  return anew;
}

void assign_dos_names(std::vector<Listed>& entries, const KeptOf& kept_of) {
  short_names_give(entries);
  aliases_give(entries, kept_of);
}

}  // namespace detail
}  // namespace dos
