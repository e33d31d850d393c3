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
  detail::Listing listed;    // the folder's listing as the walk saw it (slot: place in it)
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

// The walk's entries of a listing of the folder f (on the drive), in the
// order of their blank-padded names, as a directory search gives them: a
// folder's attribute is read now, a file's when it is opened, through its
// descriptor (pending), unless the listing read it a moment ago (fresh).
void walk_list(const detail::Folder& f, int drive, const std::vector<detail::Listed>& listed, bool fresh,
               std::vector<WalkEntry>& out) {
  out.resize(listed.size());
  std::size_t kept = 0;
  const detail::DosXattr none;
  std::string root_path;  // for a folder's attribute
  bool cut = false;       // a DOS name too long for WalkEntry::name
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const detail::Listed& l = listed[i];
    std::uint8_t attrib;
    bool pending = false;
    if (fresh && l.xattr_known) {
      detail::DosXattr x;
      x.bits_given = l.xattr_bits_given;
      x.bits = l.xattr_bits;
      attrib = detail::attrib_of(l, x);
    } else if (!l.is_dir) {
      attrib = detail::attrib_of(l, none);
      pending = true;
    } else {
      if (root_path.empty()) root_path = detail::drive_root(drive);
      bool gone = false;
      const std::string full = root_path + "/" + detail::join_rel(detail::folder_rel(f), l.host);
      attrib = detail::entry_attrib(detail::folder_fd(f), l.host, full, l, &gone);
      if (gone) continue;
    }
    WalkEntry& e = out[kept++];  // as made, all zero
    e.attrib = attrib;
    e.pending = pending;
    const std::size_t n = std::min(l.dos.size(), sizeof e.name - 1);
    std::memcpy(e.name, l.dos.data(), n);
    cut |= n != l.dos.size();
    std::memcpy(e.key, l.form, sizeof e.key);
    e.slot = static_cast<std::uint32_t>(i);
  }
  out.resize(kept);
  // Names kept in upper case on the host come in that order already; every
  // DOS name of a folder is its own.
  const auto before = [](const WalkEntry& a, const WalkEntry& b) { return std::memcmp(a.key, b.key, sizeof a.key) < 0; };
  if (!std::is_sorted(out.begin(), out.end(), before)) std::sort(out.begin(), out.end(), before);
  if (cut)
    for (WalkEntry& e : out) detail::fcb_form(e.name, e.key);  // what a pattern matches of the name given
}

// A walk folder for the held folder f named n, listed; nullptr (errno set)
// when it cannot be read.
WalkRef listed_folder(detail::FolderRef f, const detail::Name& n) {
  bool fresh = false;
  detail::Listing listed = f ? detail::folder_entries(*f, &fresh) : nullptr;
  if (!listed) {
    errno_from_failure();
    return nullptr;
  }
  auto w = std::make_shared<WalkFolder>();
  w->drive = n.drive;
  w->name = n;
  w->text = detail::name_text(n);
  w->parts_length = n.parts.empty() ? 0 : detail::name_length(n);
  walk_list(*f, n.drive, *listed, fresh, w->entries);
  w->listed = std::move(listed);
  w->folder = std::move(f);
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
  const detail::Listed& e = (*folder.listed)[entry.slot];
  if (!e.is_dir) {
    errno = ENOENT;
    return nullptr;
  }
  if (folder.parts_length + 1 + e.dos.size() + 1 + leaf.size() > static_cast<std::size_t>(kMaxPath)) {
    detail::long_name_refused(text_below(folder, e.dos));
    errno = ENAMETOOLONG;
    return nullptr;
  }
  detail::Name n = folder.name;
  n.parts.push_back(e.dos);
  detail::FolderRef child = detail::folder_child(folder.folder, e);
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
  const Listed& e = (*folder.listed)[entry.slot];
  if (folder.parts_length + 1 + e.dos.size() <= static_cast<std::size_t>(kMaxPath)) return true;
  if (refuse) long_name_refused(text_below(folder, e.dos));
  errno = ENAMETOOLONG;
  return false;
}

bool walk_target(const WalkFolder& folder, const WalkEntry& entry, WalkTarget& out) {
  const Listed& e = (*folder.listed)[entry.slot];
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
  const Listed& e = (*folder.listed)[entry.slot];
  const std::string rel = join_rel(folder_rel(*folder.folder), e.host);
  return entry_attrib(folder_fd(*folder.folder), e.host, drive_root(folder.drive) + "/" + rel, e);
}

}  // namespace detail
}  // namespace dos
