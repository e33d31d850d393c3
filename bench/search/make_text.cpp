// Writes the text of the SEARCH and RETEXT benchmarks: lines of 20 to 150
// characters made of a few words, with the word "needle" in about one line
// of a thousand, and "kurtosis" in about a third of the lines. A fixed
// generator makes every run write the same bytes. File and folder names
// are upper-case 8.3 names, as the DOS side shows them.
//
//   make_text file PATH BYTES                  one file of about BYTES
//   make_text folder DIR FILES BYTES           DIR/F0000001.TXT ...
//   make_text tree DIR FOLDERS FILES BYTES     DIR/D01/F0000001.TXT ... (FILES in all)
//   make_text deep DIR FILES BYTES             1,555 folders three deep (DIR/A1/B01/C01),
//                                              FILES spread over all of them
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr const char* kWords[] = {"alpha", "beta",  "gamma", "delta", "kappa", "sigma", "omega", "theta",
                                  "lambda", "data", "file", "value", "mean", "series", "test", "index",
                                  "edit", "field", "line", "text", "search", "melta", "report", "path"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

struct Numbers {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

Numbers numbers;

// One line with its newline.
std::string line_make() {
  const std::size_t length = 20 + numbers.next() % 131;
  std::string line;
  const bool needle = numbers.next() % 1000 == 0;
  std::size_t needle_at = needle ? numbers.next() % length : length + 1;
  std::size_t kurtosis_at = numbers.next() % 3 == 0 ? numbers.next() % length : length + 1;
  while (line.size() < length) {
    if (!line.empty()) line += ' ';
    if (line.size() >= needle_at) {
      line += "needle";
      needle_at = length + 1;
      continue;
    }
    if (line.size() >= kurtosis_at) {
      line += "kurtosis";
      kurtosis_at = length + 1;
      continue;
    }
    line += kWords[numbers.next() % kWordCount];
  }
  return line + "\n";
}

// Writes a file of about `bytes` (whole lines). False when it cannot.
bool file_write(const std::string& path, std::size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string text;
  while (text.size() < bytes) text += line_make();
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Writes files first .. first + count - 1 into dir.
bool files_write(const std::string& dir, int first, int count, std::size_t bytes) {
  mkdir(dir.c_str(), 0755);
  for (int i = first; i < first + count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07d.TXT", i);
    if (!file_write(dir + name, bytes)) return false;
  }
  return true;
}

// Writes files 1 .. files into the 1,555 folders of a tree three deep: 5
// folders, 10 in each, 30 in each of those; file i goes to folder i % 1555.
bool deep_write(const std::string& dir, int files, std::size_t bytes) {
  std::vector<std::string> folders;
  mkdir(dir.c_str(), 0755);
  for (int a = 1; a <= 5; ++a) {
    const std::string da = dir + "/A" + std::to_string(a);
    folders.push_back(da);
    for (int b = 1; b <= 10; ++b) {
      char nb[8];
      std::snprintf(nb, sizeof nb, "/B%02d", b);
      const std::string db = da + nb;
      folders.push_back(db);
      for (int c = 1; c <= 30; ++c) {
        char nc[8];
        std::snprintf(nc, sizeof nc, "/C%02d", c);
        folders.push_back(db + nc);
      }
    }
  }
  for (const std::string& f : folders) mkdir(f.c_str(), 0755);
  for (int i = 1; i <= files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07d.TXT", i);
    if (!file_write(folders[static_cast<std::size_t>(i) % folders.size()] + name, bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  bool ok = false;
  if (mode == "file" && argc == 4) {
    ok = file_write(argv[2], std::strtoul(argv[3], nullptr, 10));
  } else if (mode == "folder" && argc == 5) {
    ok = files_write(argv[2], 1, std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
  } else if (mode == "tree" && argc == 6) {
    const std::string dir = argv[2];
    const int folders = std::atoi(argv[3]), files = std::atoi(argv[4]);
    const std::size_t bytes = std::strtoul(argv[5], nullptr, 10);
    mkdir(dir.c_str(), 0755);
    ok = folders > 0;
    for (int d = 0; ok && d < folders; ++d) {
      char name[16];
      std::snprintf(name, sizeof name, "/D%02d", d + 1);
      const int first = d * files / folders + 1, last = (d + 1) * files / folders;
      ok = files_write(dir + name, first, last - first + 1, bytes);
    }
  } else if (mode == "deep" && argc == 5) {
    ok = deep_write(argv[2], std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
  } else {
    std::fputs("usage: make_text file PATH BYTES | folder DIR FILES BYTES | tree DIR FOLDERS FILES BYTES"
               " | deep DIR FILES BYTES\n",
               stderr);
    return 2;
  }
  if (!ok) std::fputs("make_text: cannot write the files\n", stderr);
  return ok ? 0 : 1;
}
