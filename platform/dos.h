// The stand-in DOS: names, paths, files, streams, directories and programs.
//
// Every DOS name is canonicalised lexically first (drive, upper case, '\',
// '.' and '..' resolved without ever climbing above the drive root, 8.3
// components), then looked up case-insensitively below the host folder the
// drive is mapped to (when several host names match, the first in byte
// order wins). A host name that is not a valid 8.3 name shows, and opens,
// under an alias NAME~N.EXT, which once given stays with its file (kept in
// its extended attribute beside the DOS attributes, where the file system
// allows); host names starting with '.' are hidden.
// Nothing outside a drive's folder is ever reached: a symbolic link that
// leads out of it (or is absolute) is refused; a link to a file that stays
// inside counts as that file. A linked folder, inside the drive or not, is
// left out like a missing name, so every folder has one DOS path and no
// search or walk enters a folder twice. FIFOs,
// sockets and devices of the host are neither listed nor opened. A name that
// cannot be mapped is an open failure like a missing file. The drive map, the
// current drive and each drive's current directory live in the shared image
// (DosState), so children see and keep them.
//
// Nothing is created, changed, renamed or removed on a read-only drive (its
// files carry the read-only attribute), nor in the program folder through any
// drive: such a write fails as on a read-only file.
//
// A folder is read once and its listing kept while the folder is unchanged
// (dos_folder.cpp), so a lookup costs a few system calls however large the
// folder; streams read and write in blocks. As in the C run time, a seek
// elsewhere makes the next read ask the file, and a stream writes back only
// the bytes it changed.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace dos {

// Attribute bits of directory entries.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

constexpr int kMaxPath = 63;  // longest full path, not counting "X:"

// ---- drives (host set-up and queries) ----

// What a drive allows: a read-only drive refuses every create, write,
// update, append, rename and delete, as on a read-only file, and shows its
// files with the read-only attribute.
enum class DriveAccess : std::uint8_t { kReadWrite, kReadOnly };

// Maps drive (0 = A:) to a host folder, which must exist; its current
// directory becomes the root. Returns false with a reason in err.
bool map_drive(int drive, const std::string& host_dir, std::string& err,
               DriveAccess access = DriveAccess::kReadWrite);
bool drive_mapped(int drive);
bool drive_read_only(int drive);  // false when not mapped
int get_drive();                 // current drive, 0 = A:
bool set_drive(int drive);       // false when the drive is not mapped
// Current directory of a drive (0 = A:, -1 = current) as "\DIR\SUB" ("\" at
// the root); empty when the drive is not mapped.
std::string get_cwd(int drive = -1);
// Changes the current directory of the name's drive (the current drive too
// only when set_drive is called). Returns 0, or -1 when there is no such
// directory.
int chdir(const char* name);

// Canonical form "C:\DIR\NAME.EXT" of a DOS name, lexically (no host access).
// Returns false for an invalid character, an unmapped drive or a result longer
// than kMaxPath + 2.
bool canonicalize(std::string_view name, std::string& out);
// Host path of the object a DOS name refers to, following the confinement
// rules; with must_exist false the last component may be missing (the host
// path then ends in the name as the program spelled it, upper-cased 8.3).
// Returns false when the name cannot be mapped. Device names are not mapped.
bool host_path(std::string_view name, bool must_exist, std::string& out);
// Full path of a name into out (at most kMaxPath + 2 characters), as _fullpath
// would give it: canonicalize, but '*' and '?' may stand in the last
// component. Returns false when it does not fit or the name is invalid.
bool full_path(std::string_view name, std::string& out);

// ---- streams ----

struct File;  // an open stream; modes as C's fopen ("r", "wb", "a+t", ...)

// Opens a DOS name. Text mode unless the mode holds 'b': reading drops a CR
// before LF and stops at Ctrl-Z; writing passes LF unchanged. A name of the
// device NUL (any directory, any extension) is a sink that reads as empty.
// The other devices (CON, PRN, AUX, COM1-4, LPT1-3) are refused. Opening for
// writing fails on a read-only file, also for root. In text mode only
// positions from ftell may be given to fseek. The first open registers
// close_all with atexit. Returns nullptr on failure.
//
// Files appear whole: a file opened with "w" (or "a" when it does not exist)
// is written under a hidden name beside its final one and takes that name
// when it is closed without a write error, keeping the permissions of the
// file it replaces; until then the name shows what was there before. "r+"
// and "a" on an existing file write into it in place, and are refused as on
// a read-only file when it has other names (hard links); "w" gives such a
// name a new file and leaves the other names the old contents.
File* fopen(const char* name, const char* mode);
// 0, or EOF when a write or the flush failed; a new file then does not take
// its name and is removed.
int fclose(File* f);
int fgetc(File* f);              // byte or EOF
int ungetc(int c, File* f);
char* fgets(char* buf, int n, File* f);
std::size_t fread(void* buf, std::size_t size, std::size_t n, File* f);
std::size_t fwrite(const void* buf, std::size_t size, std::size_t n, File* f);
int fputc(int c, File* f);
int fputs(const char* s, File* f);
int fprintf(File* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(File* f, const char* fmt, std::va_list ap);
// 0, or -1 for a position before the start or a failed write of what the
// stream holds changed. SEEK_END counts from the file's size as it is now.
// Clears the end of file and a pushed-back byte; what was read ahead is
// dropped, so the next read gives what the file holds then, but for a seek
// to where the stream already stands, which keeps the bytes read ahead (and
// reads on past them from the file).
int fseek(File* f, long offset, int whence);
long ftell(File* f);
void rewind(File* f);
int feof(File* f);
int ferror(File* f);
int fflush(File* f);
// Cuts the file of f back to size bytes, as chsize does for a handle, after
// dropping what f holds unwritten (its buffered bytes are never written,
// also not by fclose); a file no longer than size stays as it is. Only a
// regular file written in place is cut: a stream on NUL, a device or a FIFO,
// one not open for writing and a new file (which does not appear after a
// failed write anyway) are left as they are. 0 when the file is now at most
// size bytes long; -1 when nothing was done or the cut failed. The stream
// keeps its error state and stands at the file's new end.
int cut_back(File* f, long size);
// True when the DOS name refers to an existing file that is the same file as
// the open stream f (same device and inode), or is the name that the new
// file of f is to take.
bool same_file(File* f, const char* name);
// Flushes and closes every open stream, and the descriptors of files
// closed before that wait to be closed (the exit path calls it).
void close_all();

// An open stream closed when its owner ends. A close whose result counts is
// made by hand: dos::fclose(owner.release()).
struct StreamClose {
  void operator()(File* f) const { fclose(f); }
};
using OwnedFile = std::unique_ptr<File, StreamClose>;

// ---- files ----

// 0 or -1; refuses directories and read-only files.
int remove(const char* name);
// 0 or -1; stays on one drive and never replaces an existing file. A file
// that is a link on the host is renamed within its own folder only.
int rename(const char* from, const char* to);
// Puts the file from in the place of the existing file to, in one step (a
// finished new version taking the place of the old one, with its
// permissions; other names of the old one keep it). 0 or -1; stays on one
// drive, and refuses a read-only or directory target, and a from that is a
// link on the host in another folder than the target.
int replace(const char* from, const char* to);
// Attribute byte of an existing file or directory, or -1: read-only from the
// owner write bit, directory from the file type; hidden, system and archive
// from the extended attribute user.DOSATTRIB ("0x%x") when there is one, else
// archive for every file.
int get_attributes(const char* name);

// ---- directory search ----

struct FindData {
  std::uint8_t attrib = 0;
  std::uint16_t time = 0;   // (hour << 11) | (minute << 5) | (second / 2)
  std::uint16_t date = 0;   // ((year - 1980) << 9) | (month << 5) | day
  std::uint32_t size = 0;
  char name[13] = {};       // NAME.EXT
  // search state
  std::vector<FindData>* pending = nullptr;
  std::size_t next = 0;

  // The search state has one owner: a record moves, taking its search along,
  // and is never copied (copy an entry's fields one by one).
  FindData() = default;
  FindData(const FindData&) = delete;
  FindData& operator=(const FindData&) = delete;
  FindData(FindData&& from) noexcept { *this = static_cast<FindData&&>(from); }
  FindData& operator=(FindData&& from) noexcept {
    if (this == &from) return *this;
    delete pending;
    attrib = from.attrib;
    time = from.time;
    date = from.date;
    size = from.size;
    for (std::size_t i = 0; i < sizeof name; ++i) name[i] = from.name[i];
    pending = from.pending;
    next = from.next;
    from.pending = nullptr;
    from.next = 0;
    return *this;
  }
};
// findfirst/findnext as in the C run time of DOS: 0 when an entry was found,
// -1 when there is none (more). After a failed findfirst errno is ENOENT
// when the folder was read and nothing matched or there is no such folder;
// any other value (EMFILE, EACCES, EIO...) says that a folder could not be
// read, so that a caller can tell it rather than take it for empty. The search state is freed as soon as the last
// entry has been handed out; call find_close to abandon a search early. A
// FindData with a search in progress must not be copied.
//
// An entry is found when each of its hidden, system, directory and volume
// bits is also in attrib (read-only and archive never matter). Entries come
// sorted by name (8 + 3 blank-padded form), "." and ".." first in a
// subdirectory. attrib exactly kAttrVolume gives the volume label of the
// name's drive alone: the name characters of its host folder's base name,
// upper-cased and cut to 11 (shown with a dot after the eighth), or "MELTA"
// when none is left.
//
// With FindFacts::kNames only what decides the search is read of each entry:
// the name and the hidden, system, directory and archive bits. The read-only
// bit, the size, the time and the date stay 0.
enum class FindFacts : std::uint8_t { kAll, kNames };
int findfirst(const char* pattern, FindData* fd, std::uint8_t attrib, FindFacts facts = FindFacts::kAll);
int findnext(FindData* fd);
void find_close(FindData* fd);

// Gives a directory search up (frees its state) when it ends, however the
// loop over it is left: const dos::FindEnd end(&found).
struct FindClose {
  void operator()(FindData* fd) const { find_close(fd); }
};
using FindEnd = std::unique_ptr<FindData, FindClose>;

// ---- folder walks ----
//
// A walk over a tree holds the folder it is in: each folder is listed once,
// with what a search of it with FindFacts::kNames gives of each entry, its
// subfolders are reached from it and its files opened through it, so that
// no path is looked up again for every file. Every answer is the one the
// entry's full DOS name gives at the time of the listing: the same entries
// in the same order, the same files, the same refusals (a name whose DOS
// path would pass kMaxPath is refused and counted, see long_names_refused).
struct WalkFolder;
using WalkRef = std::shared_ptr<const WalkFolder>;
struct WalkEntry {
  char name[13] = {};       // NAME.EXT
  std::uint8_t attrib = 0;  // as a search with FindFacts::kNames gives it
  // A file whose bits kept in its extended attribute are read when it is
  // opened: attrib holds only what its name and kind give.
  bool pending = false;
  std::uint32_t slot = 0;   // its place in the folder's listing
  char key[11] = {};        // name in the blank-padded form patterns match
};
// The folder that findfirst(pattern, ...) searches ("C:\DIR\*.TXT" gives
// C:\DIR), listed; nullptr when that search would fail for want of the
// folder, with errno as after such a failed findfirst (ENAMETOOLONG for a
// pattern past the longest path, counted as refused).
WalkRef walk_open(const char* pattern);
// The subfolder entry of folder, listed, when a search of it for the
// canonical name pattern leaf ("*.*", "*.TXT") fits the longest path; else
// nullptr with errno ENAMETOOLONG (the subfolder's name counted as
// refused), ENOENT when it is gone, or why it could not be read.
WalkRef walk_child(const WalkFolder& folder, const WalkEntry& entry, std::string_view leaf);
// Every entry of the folder but "." and "..", in findfirst's order.
const std::vector<WalkEntry>& walk_entries(const WalkFolder& folder);
// True when findfirst(<folder>\leaf, attrib) gives the entry: its name
// matches the pattern leaf and attrib allows its attribute bits; for a
// pending entry, when it may (walk_fopen tells).
bool walk_matches(const WalkEntry& entry, std::string_view leaf, std::uint8_t attrib);
// Opens a file entry of the folder for reading ("r" or "rb") as fopen of
// its full name would, when findfirst with attrib gives it (given; for a
// pending entry its bits are read through the file opened). nullptr when
// the search does not give it (given false) or the open fails, with errno
// ENAMETOOLONG when its DOS path would pass the longest path (the name
// counted as refused).
File* walk_fopen(const WalkFolder& folder, const WalkEntry& entry, std::uint8_t attrib, const char* mode, bool& given);

// ---- names too long ----

// How many names were refused since long_names_clear because their DOS
// paths would pass kMaxPath characters (a name asked for twice in a row
// counts once); the first of them, as its full DOS name (cut to 255
// characters), goes to *first when given.
std::uint32_t long_names_refused(std::string* first = nullptr);
void long_names_clear();

// ---- programs ----

// Starts the program named by a DOS name (NAME.EXE maps to the executable
// "name" in the same host folder when no NAME.EXE exists there) with the
// given arguments, without a shell, and waits for it: argv[0] is the host
// path, the environment is inherited, open streams are flushed first. Only a
// regular file (not a link) directly in the program folder is started; any
// other program, or any program before set_program_folder, is as missing.
// Returns its exit code, or -1 when it cannot be started or was killed.
int spawn_wait(const char* program, const std::vector<std::string>& args);
// Makes an existing host folder the folder of the platform's own programs
// (host side, once per session): programs are started from there only, and
// no drive can change what is in it. False when it is not a folder.
bool set_program_folder(const std::string& host_dir);

// ---- host clean-up ----

// Removes what a module that was killed left beside the final names of the
// files it was writing (host side, after every module run), as recorded in
// DosState::pending.
void remove_partial_files();

// ---- shared by the dos_*.cpp files; modules use the calls above ----

namespace detail {

// A DOS name taken apart lexically: drive and canonical 8.3 components.
struct Name {
  int drive = 0;
  std::vector<std::string> parts;  // empty for the root
};

// Parses and canonicalises a DOS name (see canonicalize); with wild_last the
// last component may hold '*' and '?'. Returns false when the name is invalid
// or the drive is not mapped (errno ENOENT), or the path is longer than
// kMaxPath (errno ENAMETOOLONG; the name is counted as refused).
bool parse_name(std::string_view name, bool wild_last, Name& out);
// The length of a parsed path as the longest path counts it.
std::size_t name_length(const Name& n);
// Counts a name refused because its DOS path (text) would pass kMaxPath.
void long_name_refused(std::string_view text);
// "C:\DIR\NAME.EXT" of a parsed name.
std::string name_text(const Name& n);
// True for an allowed name character (upper case only).
bool name_char(unsigned char c);
// True when a canonical component names a device (NUL, CON, COM1...).
bool is_device(std::string_view component);
bool is_nul_device(std::string_view component);
// The 11-byte blank-padded form of a name or pattern ("A?.TXT" ->
// "A?      TXT"; '*' fills its part with '?'; "." and ".." stay as they are).
void fcb_form(std::string_view name, char out[11]);

// Owns a file descriptor.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept;
  ~Fd();
  int release() { int f = fd; fd = -1; return f; }
};

// Gives back the descriptors of kept folders that nothing uses at the
// moment (dos_folder.cpp). True when at least one was given back.
bool folders_give_back();
// Closes a descriptor of a file only read, now or with the next batch
// (dos_close.cpp); it is never used again by the caller.
void close_later(int fd);
// Closes the descriptors close_later holds. True when it held any; errno
// is kept.
bool closes_finish();
// Runs open (a call giving a descriptor, or -1 with errno set); when it
// fails for lack of descriptors (EMFILE, ENFILE) the descriptors waiting
// to be closed are closed and the kept folders give theirs back, and it
// runs once more. Every descriptor the layer opens is opened so, so that
// neither ever makes a file fail to open.
template <class Open>
int with_descriptor(const Open& open) {
  const int fd = open();
  if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
  const bool closed = closes_finish();
  if (!folders_give_back() && !closed) return fd;
  return open();
}

// Host folder of a mapped drive, empty when not mapped.
std::string drive_root(int drive);
// Descriptor (O_PATH) of a drive's host folder, kept open by the process
// (never close it); -1 when not mapped.
int root_fd(int drive);
// Closes what root_fd keeps for the drive (its mapping changes).
void root_forget(int drive);
// openat2 below root: rel ("." for the root itself) may not leave the
// drive's folder, through ".." or a link. Returns the descriptor or -1.
int open_beneath(int root, const std::string& rel, int flags, unsigned mode = 0);
// The same for a folder reached through folders alone, never through a
// symbolic link (flags O_RDONLY or O_PATH; O_DIRECTORY is added).
int open_folder(int root, const std::string& rel, int flags);

// A regular file or directory of a host folder, under its DOS name.
struct Entry {
  std::string host;            // name in the host folder
  std::string dos;             // NAME.EXT
  bool is_dir = false;
  bool read_only = false;      // owner write bit clear
  std::uint64_t size = 0;
  std::int64_t mtime = 0;      // seconds since the epoch
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t links = 1;     // hard links of the file
  bool link = false;           // reached through a symbolic link in the folder
  std::uint8_t attrib = 0;     // filled by entry_attrib
};
// A name of a host folder as the folder's listing knows it.
struct Listed {
  std::string host;
  std::string dos;      // NAME.EXT
  char form[11] = {};   // dos in the blank-padded form (fcb_form), given with it
  bool is_dir = false;
  bool link = false;    // a symbolic link to a file inside the drive
  // For a name that needs an alias: the hidden, system and archive bits
  // its user.DOSATTRIB gave when its alias was given (xattr_known; none
  // given: xattr_bits_given false).
  bool xattr_known = false;
  bool xattr_bits_given = false;
  std::uint8_t xattr_bits = 0;
};
// A folder's listing as handed out: it stays as it is while it is held.
using Listing = std::shared_ptr<const std::vector<Listed>>;
// True for a name of the form of an alias: a valid upper-case 8.3 name
// holding '~'.
bool alias_form(std::string_view name);
// The DOS name of a host name that is a valid 8.3 name as it stands,
// upper-cased, into dos; false for any other and for a device's name.
// Names of upper-case letters and digits, most of them, take a short way
// (kQuick), which must give what the full check of every character gives
// (kFull).
enum class ShortWay : std::uint8_t { kQuick, kFull };
bool short_name(std::string_view host, std::string& dos, ShortWay way = ShortWay::kQuick);
// Gives each entry (sorted by host name) its DOS name, with its form: a
// host name that is a valid 8.3 name keeps it upper-cased, unless an
// earlier host name took it; any other takes the alias its object keeps
// (kept_of(i) for entry i, empty when none), unless another name took that
// first; the rest get the first free alias NAME~N.EXT. In two steps:
// short_names_give gives the first kind theirs (and leaves dos empty, the
// form blank, for the rest), aliases_give then the rest, and returns the
// indices of those whose aliases were given anew. Every alias holds '~'.
using KeptOf = std::function<std::string(std::size_t)>;
void assign_dos_names(std::vector<Listed>& entries, const KeptOf& kept_of = {});
void short_names_give(std::vector<Listed>& entries);
std::vector<std::size_t> aliases_give(std::vector<Listed>& entries, const KeptOf& kept_of = {});

// What the extended attribute user.DOSATTRIB of an object holds.
struct DosXattr {
  bool present = false;     // it has one
  bool ours = false;        // none, or in the plain form this layer writes: an alias may be kept in it
  bool bits_given = false;  // it begins "0x%x"
  unsigned bits = 0;
  std::string alias;        // the alias kept with the object for the host name whose hash is name_hash
  std::uint32_t name_hash = 0;
  bool gone = false;        // the object is no longer there
  bool unsupported = false; // its file system keeps no extended attributes
};
// Reads the attribute of the object leaf of the host folder dir (a
// descriptor) at host path full; a link is followed.
void xattr_read(int dir, const std::string& leaf, const std::string& full, DosXattr& out);
// Gives the object open as to the user.DOSATTRIB of the one open as from
// (DOS attributes and kept alias), when it has one and the host allows.
void xattr_copy(int from, int to);
// Attribute byte of an entry whose attribute holds x; for an entry of a
// listing, whose facts are not read, without the read-only bit.
std::uint8_t attrib_of(const Entry& e, const DosXattr& x);
std::uint8_t attrib_of(const Listed& l, const DosXattr& x);
// The hash of a host name that a kept alias goes with.
std::uint32_t name_hash(std::string_view host);
// False for a device whose file system was found to keep no extended
// attributes (or to be mounted read-only): alias_keeping_stop(dev) says so.
bool alias_keepable(std::uint64_t dev);
void alias_keeping_stop(std::uint64_t dev);
// Keeps alias with the object leaf (not a link) of the folder dir on the
// device dev, in place of what its attribute holds now (its bits stay).
// False when it cannot be kept (another form of value, a file system
// without extended attributes, no right to set them...).
bool alias_keep(int dir, std::uint64_t dev, const std::string& leaf, bool is_dir, const DosXattr& now,
                std::string_view alias);
// Attribute byte of an entry, the object leaf of the host folder dir (a
// descriptor) at host path full; *gone (when given) tells whether it is no
// longer there.
std::uint8_t entry_attrib(int dir, const std::string& leaf, const std::string& full, const Entry& e,
                          bool* gone = nullptr);
std::uint8_t entry_attrib(int dir, const std::string& leaf, const std::string& full, const Listed& l,
                          bool* gone = nullptr);
// The same for the entry open as fd, its attribute read through it.
std::uint8_t fd_attrib(int fd, const Entry& e);
std::uint8_t fd_attrib(int fd, const Listed& l);
// DOS time and date words of a host time, local time, clamped to 1980-2107.
void dos_time(std::int64_t t, std::uint16_t& time, std::uint16_t& date);

struct Folder;  // a kept folder listing, with a descriptor of the folder (dos_folder.cpp)
using FolderRef = std::shared_ptr<Folder>;

// Where a parsed name lands on the host.
struct Target {
  int drive = 0;
  int root = -1;          // the drive's folder (root_fd: not owned)
  std::string root_path;  // its host path
  std::string rel = ".";  // host path below root
  bool exists = false;
  bool is_root = false;
  Entry entry;            // the object itself when it exists and is not the root
  // The folder that holds the object (not for the root itself), and its
  // descriptor (O_PATH), device and inode.
  FolderRef folder;
  int dir = -1;
  std::uint64_t dir_dev = 0, dir_ino = 0;
};
// Looks each component up case-insensitively; with must_exist false the last
// one may be missing (rel then ends in its canonical spelling), unless a host
// object that is left out (a link out of the drive, a FIFO...) has that name
// in any case. Device names are not looked up. The entry's facts are read
// afresh, unless facts is false (the caller opens the file and looks at it
// itself: only its names and kind are filled); its attribute byte is left 0.
// Returns false when the name cannot be mapped.
bool locate(const Name& n, bool must_exist, Target& out, bool facts = true);
// The entries of the folder target dir whose DOS names pass keep, sorted by
// host name, with their attribute bytes and, with facts, their facts read
// afresh (else only the names and kinds of the listing, and no read-only
// bit). False when the folder cannot be read.
bool list_dir(const Target& dir, const std::function<bool(std::string_view dos)>& keep, std::vector<Entry>& out,
              bool facts = true);
// The same for a folder already held, on the drive.
bool list_folder(Folder& f, int drive, const std::function<bool(std::string_view dos)>& keep, std::vector<Entry>& out,
                 bool facts = true);
// True when the DOS path of a walk's entry fits kMaxPath; else false with
// errno ENAMETOOLONG, the name counted as refused when refuse.
bool walk_fits(const WalkFolder& folder, const WalkEntry& entry, bool refuse);
// What an open needs of a walk's entry: the descriptor to open it from (its
// folder, or the drive's folder for a link, which is opened by its path
// from there, never leaving it) and that path. False when the drive's
// folder cannot be had.
struct WalkTarget {
  int dir = -1;
  bool beneath = false;  // open path below dir with open_beneath
  std::string path;
  const Listed* entry = nullptr;
};
bool walk_target(const WalkFolder& folder, const WalkEntry& entry, WalkTarget& out);
// The attribute byte of a walk's entry, read by its name for a pending one.
std::uint8_t walk_attrib(const WalkFolder& folder, const WalkEntry& entry);
// True when the blank-padded form of a name matches the blank-padded
// pattern: each position '?' or the same character.
bool fcb_matches(const char form[11], const char pattern[11]);
// True when name (NAME.EXT, "." or "..") matches the canonical pattern leaf.
bool name_matches(std::string_view name, std::string_view leaf);
// True when a search for attrib gives an entry of attribute bits a.
bool attrib_wanted(std::uint8_t a, std::uint8_t attrib);

// ---- folder listings (dos_folder.cpp) ----
//
// A folder's listing (host names, their DOS names and kinds) is kept per
// drive and folder while the folder is unchanged: its inode, size, link
// count and change and modification times (nanoseconds) are as they were
// when it was read, and it was read after the last change the clock could
// still stamp with the same time (so a change in the tick of the reading is
// never missed). Links are checked again whenever a listing shows them.
// Links leading out of the drive, links to folders, FIFOs, sockets and
// devices are left out, and so are files being written (is_partial_name).

// The root folder of a drive; nullptr when it is not mapped.
FolderRef folder_root(int drive);
// The subfolder of parent that its listing has as l, reached from parent
// (never through a link); nullptr when it cannot be opened.
FolderRef folder_child(const FolderRef& parent, const Listed& l);
// The folder at host path rel below the drive's folder, opened by that path
// through folders alone; nullptr when there is none.
FolderRef folder_open(int drive, const std::string& rel);
// Descriptor of the folder (O_PATH, or open for reading), valid while the
// reference is held.
int folder_fd(const Folder& f);
// Its host path below the drive's folder.
const std::string& folder_rel(const Folder& f);
// Device and inode of the folder.
void folder_id(const Folder& f, std::uint64_t& dev, std::uint64_t& ino);

// What a folder's listing says about one canonical DOS name.
enum class Found : std::uint8_t { kMissing, kLeftOut, kListed };
// Looks the DOS name up in the folder's current listing; a listed entry goes
// to out. kMissing also when the folder cannot be read.
Found folder_lookup(Folder& f, std::string_view dos_name, Listed& out);
// Every listed entry of the folder, in host-name order, with its links
// checked: the folder's own listing, which stays as it is while it is held
// (a later reading of the folder makes another); *attributes_fresh (when
// given) tells whether what the entries hold of their extended attributes
// (xattr_known) was read for this call. nullptr when the folder cannot be
// read.
Listing folder_entries(Folder& f, bool* attributes_fresh = nullptr);
// Drops the listing of f (it proved stale), or everything kept with nullptr.
void folder_forget(Folder* f);
// How many times a folder was read so far (for measurements and tests).
std::uint64_t folder_reads();
// Why a folder could not be opened or read since folder_failure_clear (an
// errno value), or 0; a folder that is not there, or is a link, is no
// failure.
void folder_failure_clear();
int folder_failure();

// "rel" joined with a host name.
std::string join_rel(const std::string& rel, std::string_view name);
// The last host name of a target's path.
std::string leaf_of(const Target& t);
// Descriptor (O_PATH) of the host folder that holds a target, with the
// target's last host name in leaf; -1 when the folder cannot be opened.
int open_parent(const Target& t, std::string& leaf);

// The host folder that really holds a located object (for a link, the
// folder of what it leads to): a descriptor (O_PATH) of it, its host path
// below the drive's folder and the object's name in it (for a missing
// object, the name it would take).
struct Place {
  Fd dir;
  std::string rel;
  std::string leaf;
};
// False when that folder cannot be opened or a link's object cannot be
// placed inside the drive.
bool place_of(const Target& t, Place& out);

// A file written beside its final name: it takes the name when it is done.
struct Output {
  int drive = 0;
  Place place;                    // the final name
  std::string temp;               // the hidden name it is written under
  int slot = -1;                  // its slot in DosState::pending
  std::uint64_t dir_dev = 0, dir_ino = 0;
};
// Makes the new file that is to take the name out.place.leaf, opened with
// flags (access mode, O_APPEND); with replaced, it gets that file's owner,
// permissions and DOS attributes as far as the host allows. Returns its
// descriptor, or -1 with nothing left behind (no free slot, no such folder).
int output_begin(const struct stat* replaced, int flags, Output& out);
// Gives the file its final name when keep (true when that worked), or
// removes it (false). Either way the slot is freed.
bool output_end(Output& out, bool keep);
// True for the host names of files being written: they are never listed.
bool is_partial_name(std::string_view host);

// True when dev and ino are those of the program folder.
bool is_program_folder(std::uint64_t dev, std::uint64_t ino);
// Descriptor (O_PATH) of the program folder, -1 when none is set or the
// folder found under its name is no longer the one that was set.
int open_program_folder();
// Host path of the program folder, empty when none is set.
std::string program_folder();
// True when the objects in the host folder dir (a descriptor of a folder on
// the drive) may be created, changed, renamed or removed: the drive is not
// read-only and the folder is not the program folder.
bool folder_writable(int drive, int dir);

}  // namespace detail

// count (at most 32) random lower-case letters and digits, for a file name
// no one has used before (from the system's random source, else from the
// clock).
std::string fresh_letters(std::size_t count);

// Owns a host file descriptor (the host program's files use it too).
using Fd = detail::Fd;

}  // namespace dos

