// Choosing the command line, starting its module and supervising it: keys
// for it, its screen on the terminal, its end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/field.h"

namespace host {

// melta's own folder: the modules and CONDEVAL live beside it.
std::string program_folder();
// The executable of a command word: 1 to 12 letters or digits, any case,
// naming a module beside melta. Empty when there is none.
std::string module_program(const std::string& word, const std::string& folder);
// The first command word of an edit line: after its first FEh byte, else
// from column 1, up to a blank or a comma.
std::string first_word(const std::string& line);

// The command line to run and its module. With `requested` (from 1) that
// line, whatever the case of its word; without (0), the one line whose first
// word names a module as commands are typed, in upper case. Returns false
// with a reason: a line that names no module, no candidate, or several
// (each listed with its line number and word).
bool line_choose(const EditFieldDoc& doc, int requested, const std::string& folder, int& line, std::string& program,
                 std::string& err);

// Starts the module with the table's address as its one argument and
// standard input from /dev/null; the module dies with the host and keeps
// melta's SIGXFSZ setting (ignored). Returns its process id, or -1.
pid_t module_start(const std::string& program, const std::string& argument);

struct Supervision {
  bool batch = true;                 // keys from `keys`, else from the terminal
  std::vector<std::uint16_t> keys;   // batch keys, given one per request
  int timeout = 0;                   // seconds; 0: no limit
  int doorbell = -1;                 // what the module rings at each request (pc::kbd_doorbell_create)
  std::vector<std::uint8_t> screen_at_start;  // the screen before the module started
};

// The outcome of a supervised run: the module's exit code, or melta's own
// (kExitNoKeys, kExitAbnormal), or -1 when an ending signal stopped melta
// (the module has been ended).
constexpr int kStopped = -1;
struct Ending {
  int code = 0;
  std::string why;  // melta's words for an end it made or saw (empty when the module ended by itself)
  // The screen as it was when the module was last given a key in a batch
  // run (at its start before that): what it showed since is what differs.
  std::vector<std::uint8_t> screen_at_last_key;
};
// Runs the module until it ends, giving it keys and (interactively) drawing
// its screen; sleeps between events (the module's end or requests, a signal,
// a key typed, the timeout, the next frame). Shows nothing itself.
Ending module_supervise(pid_t child, const Supervision& how);

}  // namespace host
