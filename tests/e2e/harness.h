// Runs melta on a field in a scratch folder and collects what it leaves:
// the saved field, the screen dump, standard error and the exit code.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Run {
  int code = -1;
  std::string field;    // the saved field file
  std::string screen;   // the screen dump (50 lines)
  std::string err;      // melta's and the module's standard error
  std::string out;      // standard output
  std::string state;    // the host's state after the run (melta --state)
};

// A scratch folder, removed at the end of the test.
struct Scratch {
  std::string dir;
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
};

// Field text from lines (each starting with its control column).
std::string field_text(const std::vector<std::string>& lines);

// Runs `melta run FIELD.TXT <args>` in the scratch folder with the field
// written there first, the screen and the host's state dumped, and standard
// input from /dev/null.
Run run_melta(const Scratch& s, const std::vector<std::string>& field_lines, const std::vector<std::string>& args = {});
// The same with the melta of another folder of programs (a private copy).
Run run_melta_from(const std::string& bin_dir, const Scratch& s, const std::vector<std::string>& field_lines,
                   const std::vector<std::string>& args = {});
// Runs a program of the bin folder directly with arguments.
Run run_program(const Scratch& s, const std::string& program, const std::vector<std::string>& args);

// Screen row r (1-25) of a dump, and the shadow row r.
std::string screen_row(const std::string& dump, int r);
std::string shadow_row(const std::string& dump, int r);
// The screen rows that text fills when it is printed from column 1 of a row,
// `width` characters to a row, each without its trailing blanks.
std::vector<std::string> text_rows(const std::string& text, std::size_t width = 80);
// The lines of a text, without their new-line characters.
std::vector<std::string> split_lines(const std::string& text);
// Line j (from 1) of a saved plain-text field; empty past its end.
std::string field_line(const std::string& field, int j);
// The value of "name=value" in a state dump; empty when the name is absent.
std::string state_value(const std::string& state, const std::string& name);

}  // namespace e2e
