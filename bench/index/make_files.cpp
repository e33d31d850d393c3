// Writes the files of the INDEX benchmark into a folder:
//
//   make_files plain N FOLDER   N text files F0000001.TXT ... of 100 to 4,000 bytes
//   make_files data N FOLDER    N data files D0000001.DSF ... made with the test
//                               fixture writer, each with the two header text
//                               lines "Panel study <i>" and "Wave <i mod 7>",
//                               which INDEX shows as the comment
//                               "Panel study <i>;Wave <i mod 7>"
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/testsupport/data_file_writer.h"

namespace {

// A data file with two variables and 20 to 39 observations (a file shorter
// than 255 bytes shows no comment).
std::string data_file(int i) {
  da_test::DataFileSpec spec;
  spec.variables = {da_test::FileVariable("X"), da_test::FileVariable("Y", "4A- ")};
  for (int j = 0; j < 20 + i % 20; ++j) spec.rows.push_back({da_test::num(i + j), da_test::num(j)});
  spec.text_lines = {"  Panel study   " + std::to_string(i), "Wave " + std::to_string(i % 7)};
  return da_test::data_file_bytes(spec);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  if (mode != "plain" && mode != "data") {
    std::fputs("usage: make_files plain|data N FOLDER\n", stderr);
    return 2;
  }
  const int n = std::atoi(argv[2]);
  const std::string folder = argv[3];
  for (int i = 1; i <= n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, mode == "data" ? "/D%07d.DSF" : "/F%07d.TXT", i);
    const std::string bytes = mode == "data" ? data_file(i) : std::string(100 + (i * 37) % 3900, 'x');
    if (!da_test::file_write(folder + name, bytes)) {
      std::fprintf(stderr, "make_files: cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
