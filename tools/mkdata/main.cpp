// mkdata: makes a data file or a matrix file from a readable table (the
// format is described in table_text.h and in the README).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "data/writer/data_file_writer.h"
#include "host/files.h"
#include "tools/mkdata/table_text.h"

namespace {

constexpr const char* kUsage =
    "usage: mkdata TABLE FILE\n"
    "\n"
    "Makes FILE from the readable table TABLE (- for standard input): a matrix\n"
    "file when FILE's name holds .M (as the modules read such a name), else a\n"
    "data file. Name a data file NAME.DSF so that a command's NAME finds it.\n"
    "\n"
    "The table:\n"
    "  # a comment                  > a text line of the file\n"
    "  NAME:S:8  AGE:2  SALES:8A-R  the header: NAME[:TYPE[:LENGTH]] a variable\n"
    "  Alfred    14     112.5       one row per observation\n"
    "  \"Ann Lee\" -      98          a quoted text; - is missing\n"
    "TYPE is the type string: storage type 1 2 4 8 or S, then activation\n"
    "letter (A), protection (-) and scale letter (blank) when given. LENGTH is\n"
    "a text variable's field length (default: its longest text). A matrix\n"
    "table's header holds the column labels, each row its label and numbers.\n"
    "\n"
    "Exit codes: 0 made, 1 the table or the file failed, 2 bad arguments.\n";

// Reads the table, from standard input for "-". False with a reason.
bool table_text_read(const std::string& path, std::string& out, std::string& err) {
  if (path != "-") return host::file_read(path, out, err);
  // istreambuf_iterator hands over blanks and line ends unchanged, and table_split needs both.
  out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Help that was asked for goes to standard output with code 0; the same text after a wrong
  // argument count goes to standard error with code 2.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string table_path = argv[1], out_path = argv[2];
  std::string text, err, bytes;
  mkdata::Table table;
  if (!table_text_read(table_path, text, err)) {
    std::fprintf(stderr, "mkdata: %s\n", err.c_str());
    return 1;
  }
  // ok carries the first failure past the later steps, with its reason in err, so bytes are built
  // only from a table that passed every check.
  bool ok = mkdata::table_split(text, table, err);
  // The name of the output alone picks the kind of file. RNG.M takes the matrix branch and
  // SALES.DSF the other, even for the same table text.
  if (ok && mkdata::names_matrix_file(out_path)) {
    da_test::MatrixFileSpec spec;
    ok = mkdata::matrix_file_from_table(table, spec, err);
    if (ok) bytes = da_test::matrix_file_bytes(spec);
  } else if (ok) {
    da_test::DataFileSpec spec;
    ok = mkdata::data_file_from_table(table, spec, err);
    if (ok) bytes = da_test::data_file_bytes(spec);
  }
  if (!ok) {
    std::fprintf(stderr, "mkdata: %s: %s\n", table_path.c_str(), err.c_str());
    return 1;
  }
  // The file takes its name only once it is complete.
  if (!host::file_replace(out_path, bytes, err)) {
    std::fprintf(stderr, "mkdata: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
