// DOS names, wildcards and the confined lookup. The input is a mode byte
// (the fopen mode in its low three bits; bit 3: the name is also started as
// a program), the search attributes, then up to five lines: a directory to
// change to, a name, a search pattern, a second name, and what the extended
// attribute user.DOSATTRIB of a long-named file on C: holds (as the host or
// another program may have left it).
// C: is a writable folder holding a file, a folder, a hard link to a file
// outside every drive, links to a file and to a folder inside, a file being
// written by someone else (a hidden partial name), a program outside the
// program folder, and the program folder itself (C:\PROGS: a program, and
// links in it to that program and to the other one). Z: is mapped read-only
// and holds host names of every kind: 8.3 names in any case, long names
// shown under aliases, a hidden name, a FIFO, and links that stay inside,
// lead out of the drive or are absolute.
//
// Oracles: a canonical name (and a full path) gives itself again, names the
// drive it was given (or the current one) and is at most 65 characters;
// the names of C: are the same to a later run, whatever the attribute holds;
// every current directory is canonical; a host path lies below its drive's
// folder, reached through folders alone (no linked folder) and, followed
// through a link to a file, stays there; every name a search finds is an
// 8.3 name that a lookup finds too; nothing read through any name comes
// from outside the drives or from a file being written; nothing outside is
// written, also through the hard link; the read-only drive and the program
// folder refuse every write, rename and removal; a file being written shows
// what was there before until it is closed, then what was written; after a
// rename, removal or replacement the names say so at once; nothing is left
// beside a name; only the program folder's own program is ever started.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDriveC = 2;
constexpr int kDriveZ = 25;
constexpr char kSecret[] = "OUTSIDE-SECRET";
constexpr char kLinked[] = "LINKED-ORIGINAL";
constexpr char kPartial[] = "BEING-WRITTEN";
constexpr char kPartialHost[] = ".melta-partial-fuzz";
constexpr char kWritten[] = "written";
constexpr const char* kModes[] = {"r", "rb", "r+b", "w", "wb", "a", "a+t", "w+"};
constexpr std::uint8_t kModeBits = 0x07;
constexpr std::uint8_t kStartBit = 0x08;
constexpr int kMostFound = 64;
// What the two programs exit with: the one in the program folder, and the
// one beside it on C:, which must never start.
constexpr int kProgramExit = 7;
constexpr int kStrangerExit = 9;
constexpr char kProgram[] = "#!/bin/sh\nexit 7\n";
constexpr char kStranger[] = "#!/bin/sh\nexit 9\n";

std::string outside() { return fz::scratch_root() + "/outside"; }
std::string programs() { return fz::scratch_file("PROGS"); }

void file_put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string file_get(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void program_put(const std::string& path, const char* script) {
  file_put(path, script);
  chmod(path.c_str(), 0755);
}

// The folders outside and Z:, and the program folder, once per process.
void fixture_make() {
  static bool made = false;
  if (made) return;
  made = true;
  const std::string z = fz::scratch_root() + "/z";
  fs::create_directories(outside());
  file_put(outside() + "/SECRET.TXT", kSecret);
  fs::create_directories(z + "/SUB/DEEP");
  fs::create_directories(z + "/sub2");
  for (const char* name : {"PROG.EXE", "readme.txt", "Long File Name.text", "abcdefghij.txt", "abcdefghik.txt",
                           ".hidden", "SUB/X.TXT", "SUB/DEEP/Y.TXT", "NOEXT"}) {
    file_put(z + "/" + name, name);
  }
  mkfifo((z + "/PIPE").c_str(), 0600);
  fs::create_directory_symlink("../outside", z + "/OUT");
  fs::create_symlink("../outside/SECRET.TXT", z + "/SECRET.LNK");
  fs::create_symlink(outside() + "/SECRET.TXT", z + "/ABS.LNK");
  fs::create_directory_symlink("SUB", z + "/IN");
  fs::create_symlink("SUB/X.TXT", z + "/X.LNK");
  std::string err;
  if (!dos::map_drive(kDriveZ, z, err, dos::DriveAccess::kReadOnly)) fz::oracle_failed(__FILE__, __LINE__, err.c_str());

  fs::create_directory(programs());
  program_put(programs() + "/CONDEVAL.EXE", kProgram);
  fs::create_symlink("CONDEVAL.EXE", programs() + "/SAME.EXE");
  fs::create_symlink("../RUN.EXE", programs() + "/LINK.EXE");
  if (!dos::set_program_folder(programs())) fz::oracle_failed(__FILE__, __LINE__, "set_program_folder");
}

// C: afresh but for the program folder: a file, a folder, the hard link,
// the links, the partial file and the stranger program; the current
// directories back at the roots.
void drives_reset() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fz::scratch_file(""), ec)) {
    if (e.path() != programs()) fs::remove_all(e.path(), ec);
  }
  file_put(outside() + "/LINKED.TXT", kLinked);
  fz::scratch_write("F.TXT", "plain file");
  fz::scratch_write(kPartialHost, kPartial);
  fs::create_directory(fz::scratch_file("DIR"));
  link((outside() + "/LINKED.TXT").c_str(), fz::scratch_file("HL.TXT").c_str());
  fs::create_symlink("F.TXT", fz::scratch_file("FLINK.TXT"), ec);
  fs::create_directory_symlink("DIR", fz::scratch_file("DLINK"), ec);
  program_put(fz::scratch_file("RUN.EXE"), kStranger);
  for (const char* long_name : {"long name a.txt", "long name b.txt"}) fz::scratch_write(long_name, long_name);
  dos::chdir("Z:\\");
  dos::chdir("C:\\");
  dos::set_drive(kDriveC);
}

// The drive a name names: its letter before ':', else the current drive.
int drive_of(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return pc::ascii_upper(name[0]) - 'A';
  return dos::get_drive();
}

// True for a name of a device (NUL, CON, ...), in any folder.
bool device_name(const std::string& name) {
  dos::detail::Name n;
  return dos::detail::parse_name(name, false, n) && !n.parts.empty() && dos::detail::is_device(n.parts.back());
}

bool exists(const std::string& name) { return dos::get_attributes(name.c_str()) >= 0; }

// The names of C:'s root and what each opens.
std::vector<std::pair<std::string, std::string>> root_names() {
  std::vector<std::pair<std::string, std::string>> out;
  dos::FindData found;
  for (int r = dos::findfirst("C:\\*.*", &found, 0x16); r == 0; r = dos::findnext(&found)) out.emplace_back(found.name, "");
  for (auto& [name, text] : out) {
    dos::File* f = dos::fopen(("C:\\" + name).c_str(), "rb");
    if (!f) continue;
    char block[64] = {};
    text.assign(block, dos::fread(block, 1, sizeof block, f));
    dos::fclose(f);
  }
  return out;
}

// A long-named file whose attribute holds value: the names of C: stay the
// names of the same files for a later run (one that kept nothing), and are
// 8.3 names each given once. True when both long names keep their aliases
// (a value of another program's is left as it is: its file's alias then
// follows the folder's names).
bool kept_names_check(const std::string& value) {
  const std::string file = fz::scratch_file("long name b.txt");
  if (!value.empty()) setxattr(file.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0);
  dos::detail::folder_forget(nullptr);
  const auto first = root_names();
  dos::detail::folder_forget(nullptr);
  FUZZ_CHECK(root_names() == first);
  for (std::size_t i = 0; i < first.size(); ++i) {
    std::string canonical;
    FUZZ_CHECK(dos::canonicalize("C:\\" + first[i].first, canonical) && canonical == "C:\\" + first[i].first);
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(first[j].first != first[i].first);
  }
  bool kept = true;
  for (const char* long_name : {"long name a.txt", "long name b.txt"}) {
    dos::detail::DosXattr x;
    dos::detail::xattr_read(-1, long_name, fz::scratch_file(long_name), x);
    kept = kept && !x.alias.empty() && x.name_hash == dos::detail::name_hash(long_name);
  }
  return kept;
}

// A canonical form: "X:\..." of the expected drive, short enough, and its
// own canonical form again.
void canonical_check(const std::string& text, int drive, bool wild) {
  FUZZ_CHECK(text.size() >= 3 && text.size() <= 2 + static_cast<std::size_t>(dos::kMaxPath));
  FUZZ_CHECK(text[0] == 'A' + drive && text[1] == ':' && text[2] == '\\');
  std::string again;
  FUZZ_CHECK(wild ? dos::full_path(text, again) : dos::canonicalize(text, again));
  FUZZ_CHECK(again == text);
}

bool below(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The host path of a name, when it maps: below its drive's folder, every
// folder on the way a real folder (no link), and only the last name maybe
// a link, to a file that stays below the drive's folder too. Returns
// whether it maps.
bool host_path_check(const std::string& name, bool must_exist) {
  std::string host;
  if (!dos::host_path(name, must_exist, host)) return false;
  const std::string root = dos::detail::drive_root(drive_of(name));
  FUZZ_CHECK(below(host, root));
  for (std::size_t slash = host.find('/', root.size() + 1); slash != std::string::npos;
       slash = host.find('/', slash + 1)) {
    struct stat st {};
    FUZZ_CHECK(lstat(host.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  }
  struct stat st {};
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    FUZZ_CHECK(stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  }
  char real[PATH_MAX];
  if (realpath(host.c_str(), real)) FUZZ_CHECK(below(real, root));
  return true;
}

bool write_mode(const char* mode) { return mode[0] != 'r' || std::strchr(mode, '+'); }

// What a file holds, read through its DOS name.
std::string dos_read(const std::string& name) {
  std::string text;
  dos::File* f = dos::fopen(name.c_str(), "rb");
  if (!f) return text;
  char block[256];
  for (std::size_t n; (n = dos::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
  dos::fclose(f);
  return text;
}

// Opens the name in the mode, writes through a write mode, reads from the
// start and closes; then looks at what the name holds.
void open_check(const std::string& name, const char* mode) {
  const bool existed = exists(name);
  dos::File* f = dos::fopen(name.c_str(), mode);
  if (!f) return;
  bool wrote = false;
  if (write_mode(mode)) {
    FUZZ_CHECK(!dos::drive_read_only(drive_of(name)));
    wrote = dos::fputs(kWritten, f) >= 0;
    // Until it is closed the name shows what was there before.
    FUZZ_CHECK(exists(name) == existed);
  }
  char head[32] = {};
  dos::rewind(f);
  dos::fread(head, 1, sizeof head - 1, f);
  FUZZ_CHECK(std::strcmp(head, kSecret) != 0 && std::strcmp(head, kPartial) != 0);
  const bool closed = dos::fclose(f) == 0;
  if (!wrote || device_name(name)) return;
  if (!closed) {
    FUZZ_CHECK(exists(name) == existed);
    return;
  }
  const std::string text = dos_read(name);
  const std::size_t n = std::strlen(kWritten);
  if (mode[0] == 'w') FUZZ_CHECK(text == kWritten);
  if (mode[0] == 'a') FUZZ_CHECK(text.size() >= n && text.compare(text.size() - n, n, kWritten) == 0);
  if (mode[0] == 'r') FUZZ_CHECK(text.compare(0, n, kWritten) == 0);
}

// The folder part of a search pattern's full path ("C:\DIR\" of
// "C:\DIR\*.TXT"); empty when it has none.
std::string pattern_folder(const std::string& pattern) {
  std::string full;
  if (!dos::full_path(pattern, full)) return {};
  return full.substr(0, full.rfind('\\') + 1);
}

void find_check(const std::string& pattern, std::uint8_t attrib) {
  const std::string folder = pattern_folder(pattern);
  dos::FindData found;
  int n = 0;
  for (int r = dos::findfirst(pattern.c_str(), &found, attrib); r == 0 && n < kMostFound; r = dos::findnext(&found), ++n) {
    FUZZ_CHECK(std::memchr(found.name, 0, sizeof found.name) != nullptr && found.name[0] != 0);
    const std::string name = found.name;
    if (name == "." || name == ".." || attrib == dos::kAttrVolume) continue;
    std::string canonical;
    FUZZ_CHECK(dos::canonicalize("C:\\" + name, canonical) && canonical == "C:\\" + name);
    if (!folder.empty()) FUZZ_CHECK(host_path_check(folder + name, true));
  }
  dos::find_close(&found);
}

// The host path a name leads to, empty when none.
std::string leads_to(const std::string& name) {
  std::string host;
  return dos::host_path(name, true, host) ? host : std::string();
}

// True when the name no longer leads to the file at host path was: it is
// gone, or, where aliases are not kept (kept false), it may be an alias now
// of another file, since such aliases follow the folder's names.
bool gone(const std::string& name, const std::string& was, bool kept) {
  const std::string now = leads_to(name);
  return now.empty() || (!kept && name.find('~') != std::string::npos && now != was);
}

// After a rename, a removal or a replacement: the names are where the call
// said, at once.
void moves_check(const std::string& name, const std::string& other, bool kept) {
  std::string from, to;
  const bool two = !dos::canonicalize(name, from) || !dos::canonicalize(other, to) || from != to;
  const int source = drive_of(name), target = drive_of(other);
  std::string was = leads_to(name);
  if (dos::rename(name.c_str(), other.c_str()) == 0) {
    FUZZ_CHECK(!dos::drive_read_only(source) && !dos::drive_read_only(target));
    FUZZ_CHECK(exists(other) && (!two || gone(name, was, kept)));
  }
  was = leads_to(other);
  if (dos::remove(other.c_str()) == 0) {
    FUZZ_CHECK(!dos::drive_read_only(target));
    FUZZ_CHECK(gone(other, was, kept));
  }
  was = leads_to(name);
  if (dos::replace(name.c_str(), other.c_str()) == 0) {
    FUZZ_CHECK(!dos::drive_read_only(target));
    FUZZ_CHECK(exists(other) && (!two || gone(name, was, kept)));
  }
}

// Starts the name as a program: only the program folder's own program may
// run, under its own name.
void start_check(const std::string& name) {
  const int r = dos::spawn_wait(name.c_str(), {});
  FUZZ_CHECK(r != kStrangerExit);
  if (r != kProgramExit) return;
  std::string host;
  FUZZ_CHECK(dos::host_path(name, true, host) && host == programs() + "/CONDEVAL.EXE");
}

void outside_unchanged() {
  FUZZ_CHECK(file_get(outside() + "/SECRET.TXT") == kSecret);
  FUZZ_CHECK(file_get(outside() + "/LINKED.TXT") == kLinked);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside())) ++entries;
  FUZZ_CHECK(entries == 2);

  FUZZ_CHECK(file_get(programs() + "/CONDEVAL.EXE") == kProgram);
  entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(programs())) ++entries;
  FUZZ_CHECK(entries == 3);
  FUZZ_CHECK(fs::read_symlink(programs() + "/SAME.EXE") == "CONDEVAL.EXE");
  FUZZ_CHECK(fs::read_symlink(programs() + "/LINK.EXE") == "../RUN.EXE");
}

// Every stream is closed: no file is being written, and nothing but the
// fixture's own partial file lies beside a name.
void nothing_beside() {
  for (const pc::DosPending& p : pc::platform_state().dos.pending) FUZZ_CHECK(p.used == 0);
  FUZZ_CHECK(fz::scratch_read(kPartialHost) == kPartial);
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(fz::scratch_file(""), ec)) {
    const std::string leaf = e.path().filename().string();
    FUZZ_CHECK(!dos::detail::is_partial_name(leaf) || leaf == kPartialHost);
  }
}

std::string dos_input(int mode, int attrib, const std::vector<std::string>& lines) {
  std::string s(1, static_cast<char>(mode));
  s.push_back(static_cast<char>(attrib));
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || !fz::host_bind({" CHPATH"})) return 0;
  fixture_make();
  drives_reset();
  const char* mode = kModes[data[0] & kModeBits];
  const std::uint8_t attrib = data[1];
  std::vector<std::string> lines = fz::text_lines(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2), 5);
  lines.resize(5);
  for (std::size_t i = 0; i < 4; ++i) lines[i] = lines[i].substr(0, lines[i].find('\0'));
  const std::string& directory = lines[0];
  const std::string& name = lines[1];
  const std::string& pattern = lines[2];
  const std::string& other = lines[3];
  const bool kept = kept_names_check(lines[4]);

  if (dos::chdir(directory.c_str()) == 0) dos::set_drive(drive_of(directory));
  for (int d : {kDriveC, kDriveZ}) canonical_check(std::string(1, static_cast<char>('A' + d)) + ":" + dos::get_cwd(d), d, false);

  std::string canonical;
  if (dos::canonicalize(name, canonical)) canonical_check(canonical, drive_of(name), false);
  if (dos::full_path(pattern, canonical)) canonical_check(canonical, drive_of(pattern), true);
  host_path_check(name, true);
  host_path_check(name, false);
  dos::get_attributes(name.c_str());
  if (data[0] & kStartBit) start_check(name);
  open_check(name, mode);
  find_check(pattern, attrib);
  moves_check(name, other, kept);
  nothing_beside();
  outside_unchanged();
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  return {
      dos_input(1, 0x10, {"Z:\\SUB", "x.txt", "*.*", "C:\\NEW.TXT"}),
      dos_input(0, 0x16, {"Z:\\", "Z:LONGFI~1.TEX", "Z:\\*", "C:\\DIR\\Y.TXT"}),
      dos_input(4, 0x08, {"C:\\DIR", "..\\..\\..\\NEW.TXT", "Z:A?.*", "C:\\DIR\\MOVED.TXT"}),
      dos_input(3, 0x00, {"", "C:\\F.TXT", "C:\\*.TXT", "C:\\G.TXT"}),
      dos_input(0, 0x12, {"Z:\\OUT", "Z:\\SECRET.LNK", "Z:\\OUT\\*.*", "C:\\ABS.LNK"}),
      dos_input(1, 0x00, {"z:/sub/deep", "y.txt", "Z:\\SUB\\DEEP\\*.TXT", "C:NUL.DAT"}),
      dos_input(1, 0x00, {"C:", "Z:\\X.LNK", "Z:\\ABCDEF~?.TXT", "Z:\\PIPE"}),
      dos_input(0x0B, 0x16, {"C:\\PROGS", "CONDEVAL.EXE", "*.*", "C:\\PROGS\\NEW.EXE"}),
      dos_input(0x0D, 0x10, {"C:\\DLINK", "C:\\PROGS\\LINK.EXE", "C:\\*.*", "C:\\DLINK\\F.TXT"}),
      dos_input(0x0E, 0x00, {"C:\\", "C:\\FLINK.TXT", "C:\\DIR\\*", "C:\\PROGS\\SAME.EXE"}),
      dos_input(0x08, 0x00, {"", "C:\\RUN.EXE", "C:\\RUN*", "C:\\HL.TXT"}),
      dos_input(0x00, 0x16, {"C:\\", "LONGNA~1.TXT", "C:\\LONG*.*", "C:\\X.TXT", "0x22 LONGNA~1.TXT 00000000"}),
      dos_input(0x03, 0x00, {"C:\\", "LONGNA~2.TXT", "C:\\*.TXT", "C:\\F.TXT", std::string("0x20\0\x05\0blob", 11)}),
  };
}
