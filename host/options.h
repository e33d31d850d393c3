// melta's command line: `melta run FIELD [options]`, `melta --help`,
// `melta --version`. Options take their value as the next word or after
// '=' (--line=3).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Exit codes of melta itself; any other code is the module's own.
constexpr int kExitUsage = 2;      // bad options, field or files: nothing ran
constexpr int kExitNoKeys = 3;     // batch: the module waited for a key and none was left
constexpr int kExitAbnormal = 4;   // the module was killed by a signal or ran too long
constexpr int kExitNotSaved = 5;   // the module ran, but a file of melta's could not be saved

struct Options {
  std::string field;
  std::string out;
  int line = 0;                     // 0: the one line that names a module
  int width = 0;                    // 0: 81 for a plain field
  int lines = 0;                    // 0: the field's lines plus room for results
  std::vector<std::pair<int, std::string>> drives;  // drive (0 = A:), host folder
  std::string path;                 // data path; empty: C:'s current directory
  bool path_given = false;
  std::string data;                 // active data name
  bool data_given = false;
  std::string results;
  std::string params_file;
  std::string clock;
  std::string keys;
  bool keys_given = false;
  std::string typeahead;
  std::string screen;
  std::string state;
  std::string session;
  std::string kelmo_play, kelmo_record;
  int kelmo_delay = -1;             // -1: not given
  int kelmo_display = -1;
  bool cp437 = false;
  int timeout = -1;
  std::map<std::string, int> values;
};

// What the command line asks for.
enum class Command { kRun, kHelp, kVersion, kBad };

// Reads the command line into o. kBad after a one-line message on stderr.
Command options_parse(int argc, char** argv, Options& o);
// The help text (stdout of --help) and the version line.
std::string help_text();
std::string version_text();

}  // namespace host
