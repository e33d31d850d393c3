// DOS names, wildcards and the confined lookup. The input is a mode byte
// (the fopen mode and the search attributes), then up to four lines: a
// directory to change to, a name, a search pattern and a second name.
// C: is a writable folder holding a file, a folder and a hard link to a
// file outside every drive; Z: is mapped read-only and holds host names of
// every kind: 8.3 names in any case, long names shown under aliases, a
// hidden name, a FIFO, and links that stay inside, lead out of the drive or
// are absolute.
//
// Oracles: a canonical name (and a full path) gives itself again, names the
// drive it was given (or the current one) and is at most 65 characters;
// every current directory is canonical; a host path lies below its drive's
// folder and, followed through links, stays there; nothing read through
// any name comes from outside the drives; nothing outside is written, also
// through the hard link; the read-only drive refuses every write, rename
// and removal; found names are 8.3 names.
#include <sys/stat.h>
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

namespace {

namespace fs = std::filesystem;

constexpr int kDriveC = 2;
constexpr int kDriveZ = 25;
constexpr char kSecret[] = "OUTSIDE-SECRET";
constexpr char kLinked[] = "LINKED-ORIGINAL";
constexpr const char* kModes[] = {"r", "rb", "r+b", "w", "wb", "a", "a+t", "w+"};
constexpr int kMostFound = 64;

std::string outside() { return fz::scratch_root() + "/outside"; }

void file_put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string file_get(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The folders outside and Z:, once per process.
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
}

// C: afresh: a file, a folder and the hard link; the current directories
// back at the roots.
void drives_reset() {
  fz::scratch_clear();
  file_put(outside() + "/LINKED.TXT", kLinked);
  fz::scratch_write("F.TXT", "plain file");
  fs::create_directory(fz::scratch_file("DIR"));
  link((outside() + "/LINKED.TXT").c_str(), fz::scratch_file("HL.TXT").c_str());
  dos::chdir("Z:\\");
  dos::chdir("C:\\");
  dos::set_drive(kDriveC);
}

// The drive a name names: its letter before ':', else the current drive.
int drive_of(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return pc::ascii_upper(name[0]) - 'A';
  return dos::get_drive();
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

void host_path_check(const std::string& name, bool must_exist) {
  std::string host;
  if (!dos::host_path(name, must_exist, host)) return;
  const std::string root = dos::detail::drive_root(drive_of(name));
  FUZZ_CHECK(below(host, root));
  char real[PATH_MAX];
  if (realpath(host.c_str(), real)) FUZZ_CHECK(below(real, root));
}

bool write_mode(const char* mode) { return mode[0] != 'r' || std::strchr(mode, '+'); }

void open_check(const std::string& name, const char* mode) {
  dos::File* f = dos::fopen(name.c_str(), mode);
  if (!f) return;
  if (write_mode(mode)) {
    FUZZ_CHECK(!dos::drive_read_only(drive_of(name)));
    dos::fputs("written", f);
  }
  char head[sizeof kSecret] = {};
  dos::rewind(f);
  dos::fread(head, 1, sizeof head - 1, f);
  FUZZ_CHECK(std::strcmp(head, kSecret) != 0);
  dos::fclose(f);
}

void find_check(const std::string& pattern, std::uint8_t attrib) {
  dos::FindData found;
  int n = 0;
  for (int r = dos::findfirst(pattern.c_str(), &found, attrib); r == 0 && n < kMostFound; r = dos::findnext(&found), ++n) {
    FUZZ_CHECK(std::memchr(found.name, 0, sizeof found.name) != nullptr && found.name[0] != 0);
    const std::string name = found.name;
    if (name == "." || name == ".." || attrib == dos::kAttrVolume) continue;
    std::string canonical;
    FUZZ_CHECK(dos::canonicalize("C:\\" + name, canonical) && canonical == "C:\\" + name);
  }
  dos::find_close(&found);
}

void outside_unchanged() {
  FUZZ_CHECK(file_get(outside() + "/SECRET.TXT") == kSecret);
  FUZZ_CHECK(file_get(outside() + "/LINKED.TXT") == kLinked);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside())) ++entries;
  FUZZ_CHECK(entries == 2);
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
  const char* mode = kModes[data[0] % std::size(kModes)];
  const std::uint8_t attrib = data[1];
  std::vector<std::string> lines = fz::text_lines(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2), 4);
  lines.resize(4);
  for (std::string& l : lines) l = l.substr(0, l.find('\0'));
  const std::string& directory = lines[0];
  const std::string& name = lines[1];
  const std::string& pattern = lines[2];
  const std::string& other = lines[3];

  if (dos::chdir(directory.c_str()) == 0) dos::set_drive(drive_of(directory));
  for (int d : {kDriveC, kDriveZ}) canonical_check(std::string(1, static_cast<char>('A' + d)) + ":" + dos::get_cwd(d), d, false);

  std::string canonical;
  if (dos::canonicalize(name, canonical)) canonical_check(canonical, drive_of(name), false);
  if (dos::full_path(pattern, canonical)) canonical_check(canonical, drive_of(pattern), true);
  host_path_check(name, true);
  host_path_check(name, false);
  dos::get_attributes(name.c_str());
  open_check(name, mode);
  find_check(pattern, attrib);

  const int from = drive_of(name), to = drive_of(other);
  const bool renamed = dos::rename(name.c_str(), other.c_str()) == 0;
  FUZZ_CHECK(!renamed || (!dos::drive_read_only(from) && !dos::drive_read_only(to)));
  const bool removed = dos::remove(other.c_str()) == 0;
  FUZZ_CHECK(!removed || !dos::drive_read_only(to));
  const bool replaced = dos::replace(name.c_str(), other.c_str()) == 0;
  FUZZ_CHECK(!replaced || !dos::drive_read_only(to));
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
  };
}
