// Folder listings under DOS names, read once and kept while the folder stays
// as it was, so that a lookup costs a few system calls however many entries
// the folder has. A kept folder also keeps a descriptor of itself: while its
// parent's listing holds, the parent's name for it still leads to it, so a
// path is followed without opening each folder again. The descriptors kept
// stay within a small share of the process's limit, and are given back when
// an open fails for lack of descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/dos.h"

namespace dos {
namespace detail {

namespace {

// Folders kept at most: 64, and never more than an eighth of the
// descriptors the process may hold, so that the files a module opens have
// the rest.
constexpr std::size_t kFoldersKept = 64;
constexpr rlim_t kKeptShare = 8;

// What shows that a folder is as it was when it was read.
struct Stamp {
  std::uint64_t dev = 0, ino = 0, size = 0, links = 0;
  timespec mtime {}, ctime {};
};

// A name left out of the listing; a link is checked again when it matters.
struct LeftOut {
  std::string host;
  bool link = false;
};

}  // namespace

struct Folder {
  int drive = 0;
  int root = -1;          // the drive's folder (root_fd)
  std::string rel;        // host path below it
  int fd = -1;            // this folder: owned.fd, or root (O_PATH) for the root
  Fd owned;
  // owned is open for reading (else O_PATH): the folder is listed through
  // it, from its start (moved there first when it was listed before).
  bool listable = false;
  bool at_start = true;
  std::uint64_t dev = 0, ino = 0;
  bool read = false;      // entries hold a listing
  bool aliased = false;   // the names that need an alias have theirs (names_give)
  bool needs_aliases = false;  // some name does
  bool confirmed = false; // read after the last change the clock could stamp alike
  Stamp stamp;            // as it was when read
  // Sorted by host name. A listing handed out is never changed: a reading
  // while it is still held makes a new one.
  std::shared_ptr<std::vector<Listed>> entries;
  // DOS name -> entry, made when a name is first looked up (a walk that
  // lists the folder needs none).
  std::unordered_map<std::string, std::size_t> by_dos;
  bool indexed = false;
  std::unordered_map<std::string, std::size_t> left;    // upper-cased host name -> left_out
  std::vector<LeftOut> left_out;
  std::unordered_map<std::string, std::weak_ptr<Folder>> children;  // host name -> kept subfolder
  std::uint64_t used = 0;
  // A new record's first look at its folder, taken as it was made: the
  // first current() uses it instead of looking again.
  bool fresh = false;
  struct stat fresh_stat {};
  timespec fresh_clock {};
};

namespace {

std::vector<FolderRef> g_folders;   // kept, the least recently used dropped first
FolderRef g_roots[26];              // the drives' root folders
std::uint64_t g_clock = 0;
std::uint64_t g_reads = 0;
int g_failure = 0;  // why a folder could not be opened or read (errno), 0 none

// Notes why a folder could not be opened or read: err, unless it says that
// the folder is not there (or is a link, left out like a missing name).
void failure_note(int err) {
  if (err != ENOENT && err != ENOTDIR && err != ELOOP && err != EXDEV) g_failure = err;
}

// How many folders may be kept now.
std::size_t folders_kept_max() {
  struct rlimit lim {};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kFoldersKept;
  return static_cast<std::size_t>(std::min<rlim_t>(kFoldersKept, lim.rlim_cur / kKeptShare));
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool same_stamp(const Stamp& a, const Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.links == b.links && same_time(a.mtime, b.mtime) &&
         same_time(a.ctime, b.ctime);
}

Stamp stamp_of(const struct stat& st) {
  Stamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.links = st.st_nlink;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

// True when no change made from now on can get the change time t: the
// coarse clock that stamps changes has moved past it. A file system that
// keeps whole seconds (no nanoseconds) is given two seconds.
bool settled(const timespec& t, const timespec& now) {
  const long long margin_ns = t.tv_nsec == 0 ? 2000000000LL : 0;
  return now.tv_sec * 1000000000LL + now.tv_nsec > t.tv_sec * 1000000000LL + t.tv_nsec + margin_ns;
}

// True when the link host in folder f leads to a regular file inside the
// drive: only then it is listed, as that file.
bool link_listed(const Folder& f, const std::string& host) {
  Fd t(open_beneath(f.root, join_rel(f.rel, host), O_PATH));
  struct stat st {};
  return t.fd >= 0 && fstat(t.fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Gives the entries of the folder that need an alias theirs, once per
// reading: the one its object keeps for it in its extended attribute (read
// here, and kept with the entry for the listing's attribute bytes), or one
// given anew and kept so, except on a read-only drive and in the program
// folder, so that it stays the name of the same file. Only names that hold
// '~' and listings need them: looking up any other name never reads the
// attributes of a folder's long names. True when it gave them now.
bool names_give(Folder& f) {
  if (f.aliased) return false;
  f.aliased = true;
  if (!f.needs_aliases) return false;
  const bool keeping = alias_keepable(f.dev);
  const std::string root_path = drive_root(f.drive);
  std::unordered_map<std::size_t, DosXattr> read;  // what the names that need an alias keep
  std::vector<Listed>& entries = *f.entries;
  const std::vector<std::size_t> anew = aliases_give(entries, [&](std::size_t i) {
    Listed& e = entries[i];
    if (e.link || !keeping) return std::string();  // a link's alias follows the rule
    DosXattr& x = read[i];
    xattr_read(f.fd, e.host, root_path + "/" + join_rel(f.rel, e.host), x);
    if (x.unsupported) alias_keeping_stop(f.dev);
    e.xattr_known = !x.gone;
    e.xattr_bits_given = x.bits_given;
    e.xattr_bits = static_cast<std::uint8_t>(x.bits & (kAttrHidden | kAttrSystem | kAttrArchive));
    return x.name_hash == name_hash(e.host) ? x.alias : std::string();
  });
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (f.indexed && entries[i].dos.find('~') != std::string::npos) f.by_dos.emplace(entries[i].dos, i);
  if (!keeping || drive_read_only(f.drive) || is_program_folder(f.dev, f.ino)) return true;
  for (std::size_t i : anew) {
    const Listed& e = entries[i];
    auto x = read.find(i);
    if (x == read.end() || x->second.gone) continue;
    // What another name of the same file (a hard link) keeps stays its own;
    // a copy or a file renamed on the host takes the alias of its name.
    struct stat st {};
    if (!x->second.alias.empty() &&
        (fstatat(f.fd, e.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_nlink > 1))
      continue;
    alias_keep(f.fd, f.dev, e.host, e.is_dir, x->second, e.dos);
  }
  return true;
}

// A name of the folder as the kernel gave it, until the listing is put in
// host-name order: its bytes in a buffer of the names read, and its first
// eight bytes as a number (the first byte highest, 0 past its end), which
// orders most names alone.
struct Read {
  std::uint64_t lead = 0;
  std::uint32_t at = 0;
  std::uint16_t size = 0;
  bool is_dir = false;
  bool link = false;
};

// Puts the entry name of the kind type (a d_type) among the names read (its
// bytes into names) or among the names left out; "." and "..", and files
// being written, are neither.
void entry_take(Folder& f, const char* name, unsigned char type, std::vector<Read>& reads, std::string& names) {
  const std::size_t size = std::strlen(name);  // at most 255 (NAME_MAX)
  const std::string_view host(name, size);
  if (host == "." || host == ".." || is_partial_name(host)) return;
  if (type == DT_UNKNOWN) {
    struct stat st {};
    if (fstatat(f.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
  }
  if (type == DT_REG || type == DT_DIR || (type == DT_LNK && link_listed(f, name))) {
    Read r;
    if (size >= 8) {
      std::memcpy(&r.lead, name, 8);
      if constexpr (std::endian::native == std::endian::little) r.lead = __builtin_bswap64(r.lead);
    } else {
      for (std::size_t i = 0; i < 8; ++i) r.lead = r.lead << 8 | (i < size ? static_cast<unsigned char>(name[i]) : 0u);
    }
    r.at = static_cast<std::uint32_t>(names.size());
    r.size = static_cast<std::uint16_t>(size);
    r.is_dir = type == DT_DIR;
    r.link = type == DT_LNK;
    names.append(name, size);
    reads.push_back(r);
  } else {
    f.left_out.push_back(LeftOut{name, type == DT_LNK});
  }
}

// Reads the folder's entries as stamped. False when it cannot be read.
bool read_folder(Folder& f, const Stamp& stamp, const timespec& started) {
  f.read = false;
  f.children.clear();
  Fd opened;
  int d = f.fd;
  if (!f.listable || (!f.at_start && lseek(f.fd, 0, SEEK_SET) != 0)) {
    opened = Fd(with_descriptor([&f] { return openat(f.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    d = opened.fd;
  } else {
    f.at_start = false;
  }
  if (d < 0) {
    failure_note(errno);
    return false;
  }
  ++g_reads;
  f.stamp = stamp;
  // Every change to the entries sets the change time, which no program can
  // set back.
  f.confirmed = settled(stamp.ctime, started);
  f.left_out.clear();
  // The entries as the kernel gives them, a buffer at a time.
  std::vector<Read> reads;
  std::string names;
  alignas(8) char buf[32768];
  for (;;) {
    const ssize_t got = getdents64(d, buf, sizeof buf);
    if (got < 0) {
      failure_note(errno);
      return false;
    }
    if (got == 0) break;
    // Room for every entry of the buffer at once.
    std::size_t records = 0;
    for (ssize_t at = 0; at < got; at += reinterpret_cast<const dirent64*>(buf + at)->d_reclen) ++records;
    reads.reserve(reads.size() + records);
    names.reserve(names.size() + static_cast<std::size_t>(got));
    for (ssize_t at = 0; at < got;) {
      const dirent64* de = reinterpret_cast<const dirent64*>(buf + at);
      at += de->d_reclen;
      entry_take(f, de->d_name, de->d_type, reads, names);
    }
  }
  const auto before = [&names](const Read& a, const Read& b) {
    if (a.lead != b.lead) return a.lead < b.lead;
    return std::string_view(names.data() + a.at, a.size) < std::string_view(names.data() + b.at, b.size);
  };
  if (!std::is_sorted(reads.begin(), reads.end(), before)) std::sort(reads.begin(), reads.end(), before);
  // In host-name order, each name made once, into the folder's listing, or
  // into a new one while the last is still held elsewhere; the folder then
  // holds it.
  const std::shared_ptr<std::vector<Listed>> listing =
      f.entries.use_count() == 1 ? f.entries : std::make_shared<std::vector<Listed>>();
  f.entries = listing;
  std::vector<Listed>& entries = *listing;
  entries.clear();
  entries.resize(reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const Read& r = reads[i];
    Listed& e = entries[i];
    e.host.assign(names.data() + r.at, r.size);
    e.is_dir = r.is_dir;
    e.link = r.link;
  }
  short_names_give(entries);
  f.aliased = false;
  f.needs_aliases = false;
  f.by_dos.clear();
  f.indexed = false;
  for (const Listed& e : entries)
    if (e.dos.empty()) f.needs_aliases = true;
  f.left.clear();
  std::string upper;
  for (std::size_t i = 0; i < f.left_out.size(); ++i) {
    upper = f.left_out[i].host;
    for (char& c : upper) c = static_cast<char>(pc::ascii_upper(static_cast<unsigned char>(c)));
    f.left.emplace(upper, i);
  }
  f.read = true;
  return true;
}

// Makes the folder's listing current: kept when the folder is unchanged,
// else read again. False when it cannot be read.
bool current(Folder& f) {
  struct stat st {};
  timespec now {};
  if (f.fresh) {
    f.fresh = false;
    st = f.fresh_stat;
    now = f.fresh_clock;
  } else if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || fstat(f.fd, &st) != 0) {
    // The clock first: a change after this moment is stamped at least so late.
    failure_note(errno);
    return false;
  }
  f.used = ++g_clock;
  const Stamp stamp = stamp_of(st);
  if (f.read && f.confirmed && same_stamp(f.stamp, stamp)) return true;
  return read_folder(f, stamp, now);
}

// Keeps a new folder record, dropping the least recently used beyond the
// limit (a record still in use lives on until it is let go).
void keep(const FolderRef& f) {
  const std::size_t most = folders_kept_max();
  const auto oldest = [] {
    return std::min_element(g_folders.begin(), g_folders.end(),
                            [](const FolderRef& a, const FolderRef& b) { return a->used < b->used; });
  };
  while (!g_folders.empty() && g_folders.size() > most) g_folders.erase(oldest());
  f->used = ++g_clock;
  if (!g_folders.empty() && g_folders.size() == most) *oldest() = f;  // in its place
  else g_folders.push_back(f);
}

// The kept record of the folder dev/ino on the drive, or nullptr.
FolderRef kept(int drive, std::uint64_t dev, std::uint64_t ino) {
  for (const FolderRef& f : g_folders)
    if (f->drive == drive && f->dev == dev && f->ino == ino) return f;
  return nullptr;
}

// A record for the folder open as dir (owned when owned is set).
FolderRef make_folder(int drive, const std::string& rel, int dir, Fd owned) {
  struct stat st {};
  timespec now {};
  if (dir < 0 || clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  auto f = std::make_shared<Folder>();
  f->fresh = true;
  f->fresh_stat = st;
  f->fresh_clock = now;
  f->drive = drive;
  f->root = root_fd(drive);
  f->rel = rel;
  f->owned = std::move(owned);
  f->fd = dir;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  return f;
}

// The kept record of the same folder as the new record f when there is one
// (reached now under f's path), else f, now kept.
FolderRef adopt(const FolderRef& f) {
  FolderRef same = kept(f->drive, f->dev, f->ino);
  if (!same) {
    keep(f);
    return f;
  }
  if (same->rel != f->rel) {
    // Moved: its links lead elsewhere now.
    same->rel = f->rel;
    same->read = false;
    same->children.clear();
  }
  return same;
}

}  // namespace

FolderRef folder_root(int drive) {
  const int root = root_fd(drive);
  if (root < 0 || drive < 0 || drive >= 26) return nullptr;
  FolderRef& f = g_roots[drive];
  if (!f || f->fd != root) f = make_folder(drive, ".", root, Fd());
  return f;
}

FolderRef folder_child(const FolderRef& parent, const Listed& l) {
  if (!parent || !l.is_dir) return nullptr;
  auto it = parent->children.find(l.host);
  if (it != parent->children.end())
    if (FolderRef f = it->second.lock()) return f;
  // Never through a link: the listing has it as a folder. Opened for
  // reading, so that it is listed through the same descriptor, unless it
  // may only be passed through.
  auto open_as = [&](int how) {
    return Fd(with_descriptor(
        [&] { return openat(parent->fd, l.host.c_str(), how | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
  };
  Fd dir = open_as(O_RDONLY);
  const bool listable = dir.fd >= 0;
  if (!listable) dir = open_as(O_PATH);
  if (dir.fd < 0) failure_note(errno);
  const int fd = dir.fd;
  FolderRef f = make_folder(parent->drive, join_rel(parent->rel, l.host), fd, std::move(dir));
  if (!f) return nullptr;
  f->listable = listable;
  f = adopt(f);
  parent->children[l.host] = f;
  return f;
}

FolderRef folder_open(int drive, const std::string& rel) {
  if (rel == ".") return folder_root(drive);
  Fd dir(open_folder(root_fd(drive), rel, O_PATH));
  if (dir.fd < 0) failure_note(errno);
  const int fd = dir.fd;
  FolderRef f = make_folder(drive, rel, fd, std::move(dir));
  return f ? adopt(f) : nullptr;
}

int folder_fd(const Folder& f) { return f.fd; }

const std::string& folder_rel(const Folder& f) { return f.rel; }

void folder_id(const Folder& f, std::uint64_t& dev, std::uint64_t& ino) {
  dev = f.dev;
  ino = f.ino;
}

Found folder_lookup(Folder& f, std::string_view dos_name, Listed& out) {
  for (int pass = 0; pass < 2; ++pass) {
    if (!current(f)) return Found::kMissing;
    if (dos_name.find('~') != std::string_view::npos) names_give(f);
    if (!f.indexed) {
      // Every name given so far: the short names, and the aliases once given.
      const std::vector<Listed>& entries = *f.entries;
      f.by_dos.reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].dos.empty()) f.by_dos.emplace(entries[i].dos, i);
      f.indexed = true;
    }
    auto hit = f.by_dos.find(std::string(dos_name));
    if (hit != f.by_dos.end()) {
      const Listed& e = (*f.entries)[hit->second];
      if (!e.link || link_listed(f, e.host)) {
        out = e;
        return Found::kListed;
      }
    } else {
      auto left = f.left.find(std::string(dos_name));
      if (left == f.left.end()) return Found::kMissing;
      const LeftOut& l = f.left_out[left->second];
      if (!l.link || !link_listed(f, l.host)) return Found::kLeftOut;
    }
    folder_forget(&f);  // a link changed what it leads to: read the folder again
  }
  return Found::kMissing;
}

Listing folder_entries(Folder& f, bool* attributes_fresh) {
  for (int pass = 0; pass < 2; ++pass) {
    if (!current(f)) return nullptr;
    bool links_as_read = true;
    for (const Listed& e : *f.entries)
      if (e.link && !link_listed(f, e.host)) links_as_read = false;
    for (const LeftOut& l : f.left_out)
      if (l.link && link_listed(f, l.host)) links_as_read = false;
    if (links_as_read || pass == 1) {
      const bool given = names_give(f);
      if (attributes_fresh) *attributes_fresh = given;
      return f.entries;
    }
    folder_forget(&f);
  }
  return nullptr;
}

void folder_forget(Folder* f) {
  if (f) {
    f->read = false;
    f->children.clear();
    return;
  }
  g_folders.clear();
  for (FolderRef& r : g_roots) r.reset();
}

std::uint64_t folder_reads() { return g_reads; }

bool folders_give_back() {
  const std::size_t before = g_folders.size();
  std::erase_if(g_folders, [](const FolderRef& f) { return f.use_count() == 1; });
  return g_folders.size() < before;
}

void folder_failure_clear() { g_failure = 0; }

int folder_failure() { return g_failure; }

}  // namespace detail
}  // namespace dos
