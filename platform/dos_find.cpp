// Directory search: findfirst / findnext over a folder's DOS names.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos.h"

namespace dos {
namespace {

constexpr std::uint8_t kSearchBits = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;

// True when name (NAME.EXT, "." or "..") matches an 11-byte pattern.
bool matches(std::string_view name, const char pat[11]) {
  char f[11];
  detail::fcb_form(name, f);
  return detail::fcb_matches(f, pat);
}

bool wanted_by(std::uint8_t a, std::uint8_t attrib) { return (a & kSearchBits & ~attrib) == 0; }

// A found entry for a name and its host facts (without them: time, date and
// size 0).
FindData found(std::string_view name, std::uint8_t attrib, std::int64_t mtime, std::uint64_t size, bool facts = true) {
  FindData d;
  d.attrib = attrib;
  if (facts) detail::dos_time(mtime, d.time, d.date);
  d.size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  std::size_t n = std::min(name.size(), sizeof d.name - 1);
  std::memcpy(d.name, name.data(), n);
  d.name[n] = '\0';
  return d;
}

// The volume label of a drive: its folder's base name, upper-cased, as
// NAME.EXT of at most 8 + 3 characters; "MELTA" when nothing usable is left.
FindData volume_label(const detail::Target& root) {
  std::string base = root.root_path.substr(root.root_path.rfind('/') + 1);
  std::string label;
  for (char ch : base) {
    const unsigned char c = static_cast<unsigned char>(pc::ascii_upper(ch));
    if (detail::name_char(c) && label.size() < 11) label.push_back(static_cast<char>(c));
  }
  if (label.empty()) label = "MELTA";
  if (label.size() > 8) label.insert(8, ".");
  struct stat st {};
  std::int64_t mtime = fstat(root.root, &st) == 0 ? st.st_mtim.tv_sec : 0;
  return found(label, kAttrVolume, mtime, 0);
}

// Copies the entry part of a found record, leaving the search state alone.
void hand_out(const FindData& src, FindData* dst) {
  dst->attrib = src.attrib;
  dst->time = src.time;
  dst->date = src.date;
  dst->size = src.size;
  std::memcpy(dst->name, src.name, sizeof dst->name);
}

// Hands out the first of hits and keeps the rest as the search state;
// returns 0, or -1 when there are none.
int start(std::vector<FindData>& hits, FindData* fd) {
  if (hits.empty()) return -1;
  hand_out(hits[0], fd);
  if (hits.size() > 1) {
    fd->pending = new std::vector<FindData>(std::move(hits));
    fd->next = 1;
  }
  return 0;
}

// -1 for a failed findfirst, with errno telling why (see dos.h).
int not_found() {
  const int failure = detail::folder_failure();
  errno = failure != 0 ? failure : ENOENT;
  return -1;
}

}  // namespace

int findfirst(const char* pattern, FindData* fd, std::uint8_t attrib, FindFacts facts) {
  if (!fd) return -1;
  find_close(fd);
  detail::folder_failure_clear();
  detail::Name n;
  if (!pattern || !detail::parse_name(pattern, true, n)) return not_found();
  std::vector<FindData> hits;
  if (attrib == kAttrVolume) {
    detail::Target root;
    if (!detail::locate(detail::Name{n.drive, {}}, true, root)) return not_found();
    hits.push_back(volume_label(root));
    return start(hits, fd) == 0 ? 0 : not_found();
  }
  if (n.parts.empty()) return not_found();
  char pat[11];
  detail::fcb_form(n.parts.back(), pat);
  n.parts.pop_back();
  const bool all = facts == FindFacts::kAll;
  detail::Target dir;
  std::vector<detail::Entry> entries;
  if (!detail::locate(n, true, dir, all) || !(dir.is_root || dir.entry.is_dir)) return not_found();
  dir.folder.reset();  // the listing needs only the path: the folder above may give its descriptor back
  if (!detail::list_dir(dir, [&pat](std::string_view dos) { return matches(dos, pat); }, entries, all))
    return not_found();
  auto wanted = [attrib](std::uint8_t a) { return wanted_by(a, attrib); };
  if (!dir.is_root && wanted(kAttrDirectory)) {
    for (const char* dots : {".", ".."})
      if (matches(dots, pat)) hits.push_back(found(dots, kAttrDirectory, dir.entry.mtime, 0, all));
  }
  // The entries in the order of their blank-padded names, each name's form
  // made once.
  struct Keyed {
    char key[11];
    const detail::Entry* entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (const detail::Entry& e : entries) {
    if (!wanted(e.attrib)) continue;
    keyed.push_back({{}, &e});
    detail::fcb_form(e.dos, keyed.back().key);
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return std::memcmp(a.key, b.key, sizeof a.key) < 0; });
  for (const Keyed& k : keyed) {
    const detail::Entry& e = *k.entry;
    hits.push_back(found(e.dos, e.attrib, e.mtime, e.is_dir ? 0 : e.size, all));
  }
  return start(hits, fd) == 0 ? 0 : not_found();
}

namespace detail {

bool fcb_matches(const char form[11], const char pattern[11]) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != form[i]) return false;
  return true;
}

bool name_matches(std::string_view name, std::string_view leaf) {
  char pat[11];
  fcb_form(leaf, pat);
  return matches(name, pat);
}

bool attrib_wanted(std::uint8_t a, std::uint8_t attrib) { return wanted_by(a, attrib); }

}  // namespace detail

int findnext(FindData* fd) {
  if (!fd || !fd->pending || fd->next >= fd->pending->size()) {
    find_close(fd);
    return -1;
  }
  hand_out((*fd->pending)[fd->next++], fd);
  if (fd->next == fd->pending->size()) find_close(fd);
  return 0;
}

void find_close(FindData* fd) {
  if (!fd) return;
  delete fd->pending;
  fd->pending = nullptr;
  fd->next = 0;
}

}  // namespace dos
