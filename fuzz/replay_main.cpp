// Runs a fuzz target's inputs without libFuzzer, so that any compiler can
// build it and the tests can replay what the fuzzer once found.
//
//   <target>_replay [PATH]...        every seed, then every recorded input:
//                                    the *.txt files of each folder and each
//                                    file given (readable form when it ends
//                                    in .txt, else raw bytes); a path that
//                                    does not exist holds none
//   <target>_replay --seeds FOLDER [PATH]...
//                                    writes the seeds, and the recorded inputs
//                                    of the paths, as raw files into FOLDER
//   <target>_replay --escape FILE    prints the readable form of a raw input
//
// Readable form: lines beginning with '#' are comments; every other line
// holds bytes of the input, its own line break not being one of them.
// Printable characters stand for themselves; \\ is a backslash, \n a new
// line, \r, \t and \0 what they are in C, and \xHH any byte (exactly two
// hexadecimal digits).
//
// An input that breaks an oracle or trips a sanitizer ends the program
// abnormally; otherwise it exits with 0 after saying how many inputs ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The input written in readable form; exits on a malformed escape.
std::string unescape(const std::string& text, const fs::path& from) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '#') continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\') {
        out.push_back(line[i]);
        continue;
      }
      const char e = i + 1 < line.size() ? line[i + 1] : 0;
      i += 1;
      switch (e) {
        case '\\': out.push_back('\\'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case 'x': {
          const int hi = i + 1 < line.size() ? hex_value(line[i + 1]) : -1;
          const int lo = i + 2 < line.size() ? hex_value(line[i + 2]) : -1;
          if (hi >= 0 && lo >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
            break;
          }
          [[fallthrough]];
        }
        default:
          std::fprintf(stderr, "%s: bad escape in line \"%s\"\n", from.c_str(), line.c_str());
          std::exit(2);
      }
    }
  }
  return out;
}

// The readable form of raw bytes, wrapped into lines of about 72 columns;
// a new line of the input also ends a line of the text.
std::string escape(const std::string& bytes) {
  std::string out, line;
  auto flush = [&] {
    // A blank at the end of a line or a '#' at its start would not survive.
    if (!line.empty() && line.back() == ' ') line.replace(line.size() - 1, 1, "\\x20");
    if (!line.empty() && line[0] == '#') line.replace(0, 1, "\\x23");
    out += line + "\n";
    line.clear();
  };
  for (unsigned char c : bytes) {
    char piece[8];
    if (c == '\\') std::snprintf(piece, sizeof piece, "\\\\");
    else if (c == '\n') std::snprintf(piece, sizeof piece, "\\n");
    else if (c == '\r') std::snprintf(piece, sizeof piece, "\\r");
    else if (c == '\t') std::snprintf(piece, sizeof piece, "\\t");
    else if (c == 0) std::snprintf(piece, sizeof piece, "\\0");
    else if (c < 0x20 || c >= 0x7F) std::snprintf(piece, sizeof piece, "\\x%02X", c);
    else std::snprintf(piece, sizeof piece, "%c", c);
    line += piece;
    if (c == '\n' || line.size() >= 72) flush();
  }
  if (!line.empty()) flush();
  return out;
}

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// The input a recorded file holds: readable form when it ends in .txt,
// else raw bytes.
std::string recorded_input(const fs::path& p) {
  const std::string text = file_bytes(p);
  return p.extension() == ".txt" ? unescape(text, p) : text;
}

// The recorded inputs of a path: the *.txt files of a folder in name
// order, or the file itself; none when it does not exist.
std::vector<fs::path> recorded_inputs(const fs::path& p) {
  std::vector<fs::path> files;
  if (!fs::exists(p)) {
    std::fprintf(stderr, "no recorded inputs at %s\n", p.c_str());
  } else if (!fs::is_directory(p)) {
    files.push_back(p);
  } else {
    for (const auto& e : fs::directory_iterator(p))
      if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--seeds") == 0) {
    fs::create_directories(argv[2]);
    int k = 0;
    auto put = [&](const std::string& input) {
      char name[32];
      std::snprintf(name, sizeof name, "seed-%02d", ++k);
      std::ofstream(fs::path(argv[2]) / name, std::ios::binary) << input;
    };
    for (const std::string& seed : fuzz_seeds()) put(seed);
    for (int i = 3; i < argc; ++i) {
      for (const fs::path& f : recorded_inputs(argv[i])) put(recorded_input(f));
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--escape") == 0) {
    std::fputs(escape(file_bytes(argv[2])).c_str(), stdout);
    return 0;
  }
  int seeds = 0, recorded = 0;
  for (const std::string& seed : fuzz_seeds()) {
    run(seed);
    ++seeds;
  }
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& f : recorded_inputs(argv[i])) {
      std::fprintf(stderr, "replaying %s\n", f.c_str());
      run(recorded_input(f));
      ++recorded;
    }
  }
  std::printf("%d seeds and %d recorded inputs ran without a finding\n", seeds, recorded);
  return 0;
}
