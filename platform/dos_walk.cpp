// Folder walks: a folder listed once and held, its subfolders reached from
// it and its entries opened through it, each answer the one its full DOS
// name gives.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"

namespace dos {

struct WalkFolder {
  detail::FolderRef folder;
  int drive = 0;
  detail::Name name;
  std::string text;          // "C:\DIR\SUB", "C:\" for the root
  std::size_t parts_length;  // what the folder's components add to a path below it
  std::vector<detail::Entry> listed;
  std::vector<WalkEntry> entries;
};

namespace {

// Why a folder could not be had: what the layer noted, else that it is not
// there.
void errno_from_failure() {
  const int failure = detail::folder_failure();
  errno = failure != 0 ? failure : ENOENT;
}

// The full DOS name of a name in the folder.
std::string text_below(const WalkFolder& f, std::string_view name) {
  std::string s = f.text;
  if (s.back() != '\\') s.push_back('\\');
  s.append(name);
  return s;
}

// A walk folder for the held folder f named n, listed; nullptr (errno set)
// when it cannot be read.
WalkRef listed_folder(detail::FolderRef f, const detail::Name& n) {
  auto w = std::make_shared<WalkFolder>();
  w->drive = n.drive;
  w->name = n;
  w->text = detail::name_text(n);
  w->parts_length = n.parts.empty() ? 0 : detail::name_length(n);
  // A file's attribute is read when it is opened, through its descriptor.
  if (!f || !detail::list_folder(*f, n.drive, [](std::string_view) { return true; }, w->listed, false, false)) {
    errno_from_failure();
    return nullptr;
  }
  w->folder = std::move(f);
  // In the order of their blank-padded names, as a directory search gives
  // them; every DOS name of a folder is its own.
  struct Keyed {
    char key[11];
    std::uint32_t slot;
  };
  std::vector<Keyed> keyed(w->listed.size());
  for (std::size_t i = 0; i < w->listed.size(); ++i) {
    detail::fcb_form(w->listed[i].dos, keyed[i].key);
    keyed[i].slot = static_cast<std::uint32_t>(i);
  }
  // Names kept in upper case on the host come in that order already.
  const auto before = [](const Keyed& a, const Keyed& b) { return std::memcmp(a.key, b.key, sizeof a.key) < 0; };
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::sort(keyed.begin(), keyed.end(), before);
  w->entries.resize(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const detail::Entry& e = w->listed[keyed[i].slot];
    WalkEntry& out = w->entries[i];
    const std::size_t n = std::min(e.dos.size(), sizeof out.name - 1);
    std::memcpy(out.name, e.dos.data(), n);
    if (n == e.dos.size()) std::memcpy(out.key, keyed[i].key, sizeof out.key);
    else detail::fcb_form(out.name, out.key);
    out.attrib = e.attrib;
    out.pending = e.attrib_pending;
    out.slot = keyed[i].slot;
  }
  return w;
}

}  // namespace

WalkRef walk_open(const char* pattern) {
  detail::folder_failure_clear();
  detail::Name n;
  if (!pattern || !detail::parse_name(pattern, true, n)) return nullptr;  // errno set
  if (n.parts.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  n.parts.pop_back();
  detail::Target dir;
  if (!detail::locate(n, true, dir, false) || !(dir.is_root || dir.entry.is_dir)) {
    errno_from_failure();
    return nullptr;
  }
  dir.folder.reset();
  return listed_folder(detail::folder_open(n.drive, dir.rel), n);
}

WalkRef walk_child(const WalkFolder& folder, const WalkEntry& entry, std::string_view leaf) {
  detail::folder_failure_clear();
  const detail::Entry& e = folder.listed[entry.slot];
  if (!e.is_dir) {
    errno = ENOENT;
    return nullptr;
  }
  if (folder.parts_length + 1 + e.dos.size() + 1 + leaf.size() > static_cast<std::size_t>(kMaxPath)) {
    detail::long_name_refused(text_below(folder, e.dos));
    errno = ENAMETOOLONG;
    return nullptr;
  }
  detail::Listed l;
  l.host = e.host;
  l.dos = e.dos;
  l.is_dir = true;
  detail::Name n = folder.name;
  n.parts.push_back(e.dos);
  detail::FolderRef child = detail::folder_child(folder.folder, l);
  if (!child) {
    errno_from_failure();
    return nullptr;
  }
  return listed_folder(std::move(child), n);
}

const std::vector<WalkEntry>& walk_entries(const WalkFolder& folder) { return folder.entries; }

bool walk_matches(const WalkEntry& entry, std::string_view leaf, std::uint8_t attrib) {
  if (!detail::attrib_wanted(entry.attrib, attrib)) return false;
  if (leaf == "*.*") return true;  // every position '?'
  char pattern[11];
  detail::fcb_form(leaf, pattern);
  return detail::fcb_matches(entry.key, pattern);
}

namespace detail {

bool walk_fits(const WalkFolder& folder, const WalkEntry& entry, bool refuse) {
  const Entry& e = folder.listed[entry.slot];
  if (folder.parts_length + 1 + e.dos.size() <= static_cast<std::size_t>(kMaxPath)) return true;
  if (refuse) long_name_refused(text_below(folder, e.dos));
  errno = ENAMETOOLONG;
  return false;
}

bool walk_target(const WalkFolder& folder, const WalkEntry& entry, WalkTarget& out) {
  const Entry& e = folder.listed[entry.slot];
  out.entry = &e;
  out.beneath = e.link;
  if (e.link) {
    out.dir = root_fd(folder.drive);
    out.path = join_rel(folder_rel(*folder.folder), e.host);
  } else {
    out.dir = folder_fd(*folder.folder);
    out.path = e.host;
  }
  return out.dir >= 0;
}

std::uint8_t walk_attrib(const WalkFolder& folder, const WalkEntry& entry) {
  if (!entry.pending) return entry.attrib;
  const Entry& e = folder.listed[entry.slot];
  const std::string rel = join_rel(folder_rel(*folder.folder), e.host);
  return entry_attrib(folder_fd(*folder.folder), e.host, drive_root(folder.drive) + "/" + rel, e);
}

}  // namespace detail
}  // namespace dos
