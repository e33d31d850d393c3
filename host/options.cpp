#include "host/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "host/keyspec.h"
#include "host/table.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/numconv.h"

namespace host {
namespace {

// The codes start at 256, above every character, so they cannot be mistaken for the '?' and ':'
// that getopt_long returns for errors.
enum Opt : int {
  kOut = 256, kLine, kWidth, kLines, kDrive, kPath, kData, kResults, kParams, kClock, kKeys, kTypeahead, kScreen,
  kState, kSession, kKelmoPlay, kKelmoRecord, kKelmoDelay, kKelmoDisplay, kCp437, kTimeout, kHost, kHelp, kVersion,
};

// A null flag pointer makes getopt_long return the entry's code. The entry of zeros ends the table
// and must stay last. An option that takes a value also needs its case in one.
constexpr option kLong[] = {
    {"out", required_argument, nullptr, kOut},
    {"line", required_argument, nullptr, kLine},
    {"width", required_argument, nullptr, kWidth},
    {"lines", required_argument, nullptr, kLines},
    {"drive", required_argument, nullptr, kDrive},
    {"path", required_argument, nullptr, kPath},
    {"data", required_argument, nullptr, kData},
    {"results", required_argument, nullptr, kResults},
    {"params", required_argument, nullptr, kParams},
    {"clock", required_argument, nullptr, kClock},
    {"keys", required_argument, nullptr, kKeys},
    {"typeahead", required_argument, nullptr, kTypeahead},
    {"screen", required_argument, nullptr, kScreen},
    {"state", required_argument, nullptr, kState},
    {"session", required_argument, nullptr, kSession},
    {"kelmo-play", required_argument, nullptr, kKelmoPlay},
    {"kelmo-record", required_argument, nullptr, kKelmoRecord},
    {"kelmo-delay", required_argument, nullptr, kKelmoDelay},
    {"kelmo-display", required_argument, nullptr, kKelmoDisplay},
    {"cp437", no_argument, nullptr, kCp437},
    {"timeout", required_argument, nullptr, kTimeout},
    {"host", required_argument, nullptr, kHost},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option's name as the user wrote it, for messages.
std::string name_of(int opt) {
  for (const option& o : kLong)
    if (o.val == opt) return std::string("--") + o.name;
  return "?";
}

// Returns false every time, so a caller can report and fail in one statement.
bool bad(const std::string& message) {
  std::fprintf(stderr, "melta: %s (melta --help tells the options)\n", message.c_str());
  return false;
}

// A whole number from lo to hi, optionally negative.
bool number(int opt, const char* text, int lo, int hi, int& out) {
  // The sign is taken off first because parse_u32 reads an unsigned number.
  std::string_view v = text;
  const bool negative = !v.empty() && v[0] == '-';
  if (negative) v.remove_prefix(1);
  std::uint32_t n = 0;
  const bool read = pc::parse_u32(v, n);
  // The wider type keeps large input from wrapping before the range test: 4294967295 stays that
  // number and is refused, where an int could turn it into -1.
  const long long value = negative ? -static_cast<long long>(n) : static_cast<long long>(n);
  if (!read || value < lo || value > hi)
    return bad(name_of(opt) + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
               text + "'");
  // Written only after the range test, so a refused value leaves the target as it was.
  out = static_cast<int>(value);
  return true;
}

// A --clock of the form and the range the fixed clock takes.
bool clock_checked(const std::string& text) {
  const std::string range = std::string(pc::kClockFirst) + " to " + pc::kClockLast;
  std::time_t t = 0;
  switch (pc::clock_parse(text, t)) {
    case pc::ClockText::kTime: return true;
    case pc::ClockText::kNotTheForm:
      return bad("--clock wants \"YYYY-MM-DD HH:MM:SS\", a local time from " + range + ", not '" + text + "'");
    case pc::ClockText::kNoSuchDay: return bad("--clock: the day of '" + text + "' is not in its month");
    case pc::ClockText::kOutOfRange:
      return bad("--clock takes a local time from " + range + ", the range of the DOS clock; '" + text +
                 "' is outside it");
  }
  return false;
}

bool one(int opt, const char* v, Options& o) {
  switch (opt) {
    case kOut: o.out = v; return true;
    case kLine: return number(opt, v, 1, 32000, o.line);
    case kWidth: return number(opt, v, 2, 255, o.width);
    case kLines: return number(opt, v, 1, 32000, o.lines);
    case kDrive: {
      const std::string s = v;
      const char letter = s.empty() ? 0 : pc::ascii_upper(s[0]);
      if (s.size() < 3 || s[1] != '=' || letter < 'A' || letter > 'Z') return bad("--drive wants X=FOLDER, not '" + s + "'");
      o.drives.emplace_back(letter - 'A', s.substr(2));
      return true;
    }
    case kPath: o.path = v; o.path_given = true; return true;
    case kData: o.data = v; o.data_given = true; return true;
    case kResults: o.results = v; return true;
    case kParams: o.params_file = v; return true;
    case kClock: o.clock = v; return clock_checked(v);
    case kKeys: o.keys = v; o.keys_given = true; return true;
    case kTypeahead: o.typeahead = v; return true;
    case kScreen: o.screen = v; return true;
    case kState: o.state = v; return true;
    case kSession: o.session = v; return true;
    case kKelmoPlay: o.kelmo_play = v; return true;
    case kKelmoRecord: o.kelmo_record = v; return true;
    case kKelmoDelay: return number(opt, v, 0, 20, o.kelmo_delay);
    case kKelmoDisplay: return number(opt, v, 0, 2, o.kelmo_display);
    case kCp437: o.cp437 = true; return true;
    case kTimeout: return number(opt, v, 0, 86400, o.timeout);
    case kHost: {
      const std::string s = v;
      const std::size_t eq = s.find('=');
      if (eq == std::string::npos) return bad("--host wants NAME=VALUE, not '" + s + "'");
      int n = 0;
      if (!number(opt, s.c_str() + eq + 1, -32768, 32767, n)) return false;
      o.values[s.substr(0, eq)] = n;
      return true;
    }
  }
  return false;
}

}  // namespace

Command options_parse(int argc, char** argv, Options& o) {
  opterr = 0;  // the messages are melta's own
  // Starts the scan at the first argument even if getopt has been used before in this process.
  optind = 1;
  bool help = false, version = false;
  for (;;) {
    // The option string holds no letters, so there are no short options. Its leading colon makes a
    // missing value come back as ':' instead of '?', which gives it a message of its own.
    const int opt = getopt_long(argc, argv, ":", kLong, nullptr);
    if (opt == -1) break;
    if (opt == '?') {
      // For an unknown short option optopt holds the letter. For an unknown long one it is 0, and
      // the word is the argument just passed; cutting it at '=' reports "--foo=3" as "--foo".
      std::string word = optopt ? "-" + std::string(1, static_cast<char>(optopt)) : argv[optind - 1];
      word = word.substr(0, word.find('='));
      bad("unknown option " + word);
      return Command::kBad;
    }
    if (opt == ':') {
      // Here optopt holds the code from kLong, which name_of turns back into the option's name.
      bad("option " + name_of(optopt) + " needs a value");
      return Command::kBad;
    }
    // Help and version are only noted, so a bad option after --help still gives kBad. After the
    // scan help wins over version, and neither needs a field name.
    if (opt == kHelp) help = true;
    else if (opt == kVersion) version = true;
    else if (!one(opt, optarg, o)) return Command::kBad;
  }
  if (help) return Command::kHelp;
  if (version) return Command::kVersion;
  std::vector<std::string> words(argv + optind, argv + argc);
  if (words.empty()) {
    bad("usage: melta run FIELD [options]");
    return Command::kBad;
  }
  if (words[0] != "run") {
    bad("unknown command '" + words[0] + "' (the command is run)");
    return Command::kBad;
  }
  if (words.size() != 2) {
    // The third word is read only in the branch where more than two exist.
    bad(words.size() < 2 ? "run wants the name of a field file" : "run takes one field file, not '" + words[2] + "'");
    return Command::kBad;
  }
  o.field = words[1];
  // Tested after the whole scan, so the order of the two options does not matter. An empty file
  // name counts as not given.
  if (!o.kelmo_play.empty() && !o.kelmo_record.empty()) {
    bad("--kelmo-play and --kelmo-record exclude each other");
    return Command::kBad;
  }
  return Command::kRun;
}

std::string version_text() { return "melta (MELTA 77K stand-in host) 1.0\n"; }

std::string help_text() {
  std::string h =
      "usage: melta run FIELD [options]\n"
      "       melta --help | --version\n"
      "\n"
      "Loads the edit field FIELD, starts the module named by the command on its\n"
      "current line, gives it keys, shows its screen, and saves the field when\n"
      "the module ends. Options take a value as the next word or after '='.\n"
      "\n"
      "The field:\n"
      "  --line N          run line N (default: the one line whose first word names\n"
      "                    a module in upper case; with several such lines melta\n"
      "                    lists them and runs none)\n"
      "  --out FILE        save the field to FILE instead of FIELD\n"
      "  --width W         a plain field's line width, control column included\n"
      "                    (2-255, default 81; a longer line widens it)\n"
      "  --lines N         edit lines (default: a plain field's lines plus 1,000\n"
      "                    for results, a record field's own lines)\n"
      "  --cp437           a plain field's bytes are CP437 as they are (default:\n"
      "                    UTF-8 text, converted to and from CP437)\n"
      "\n"
      "The stand-in PC:\n"
      "  --drive X=FOLDER  map drive X: to a host folder (repeatable; C: defaults\n"
      "                    to the current folder, Z: to melta's own read-only\n"
      "                    folder, T: to a fresh temporary folder under $TMPDIR)\n"
      "  --path DOSPATH    the data path (default: C:'s current directory)\n"
      "  --data NAME       the active data name (\"*\" in a command means it)\n"
      "  --results DOSNAME the results file or device (default: none)\n"
      "  --params FILE     system parameters, name=value lines (alarm, edisk, ...)\n"
      "  --clock \"YYYY-MM-DD HH:MM:SS\"  a fixed clock that steps on each reading, a\n"
      "                    local time from 1980-01-01 00:00:00 to 2107-12-31\n"
      "                    23:59:59 (the DOS clock's range)\n"
      "  --host NAME=N     set a value entry of the host table (names below)\n"
      "\n"
      "Keys and kelmos:\n"
      "  --keys TEXT       batch run: give these keys, one each time the module\n"
      "                    waits for a key; with none left the run ends (code 3)\n"
      "  --typeahead TEXT  keys in the keyboard buffer before the module starts\n"
      "                    (at most 15)\n"
      "  --kelmo-play FILE      play the kelmo FILE (a DOS name) from its start\n"
      "  --kelmo-record FILE    record the keys read into FILE (a DOS name),\n"
      "                         after what it holds (a missing file is made)\n"
      "  --kelmo-delay N        playback delay step, 0-20 (default 0: no waits)\n"
      "  --kelmo-display N      0 keys not shown, 1 shown, 2 step mode\n"
      "\n"
      "State and output:\n"
      "  --session FILE    load the host's state (data path, active data name,\n"
      "                    kelmo, current drive and directories) from FILE before\n"
      "                    the run and save it there after; a missing FILE starts\n"
      "                    a new session. Options given win over the session.\n"
      "  --state FILE      write the host's state after the run (name=value lines)\n"
      "  --screen FILE     write the final screen: 25 rows of text (UTF-8), then\n"
      "                    25 rows of each cell's shadow character (a shadow byte\n"
      "                    from 128 up as its CP437 glyph, # for no shadow's colour)\n"
      "  --timeout S       end a module that runs longer than S seconds (code 4;\n"
      "                    default 60 in batch runs, none interactively)\n"
      "  --help, --version\n"
      "\n"
      "A run is a batch run when --keys is given or standard input or output is\n"
      "not a terminal; it never waits for a person, and when melta ends its module\n"
      "it says why on stderr and what the screen showed then. Interactively the\n"
      "module's screen is drawn on the terminal (80 x 25), its final screen stays\n"
      "until a key is pressed, and a summary follows on stderr: the lines the\n"
      "module changed, and where it left the data path and current directory.\n"
      "\n"
      "Modules: MOMENTL MOMFREQ SERIESCHK DATE RETEXT INDEX SEARCH CHPATH CHARTAB\n"
      "         CALENDAR TRUNCDUP (a command with too few words, or ? as its\n"
      "         argument, shows the module's help; CHARTAB has none)\n"
      "\n"
      "Key notation (--keys, --typeahead):\n";
  h += kKeyNotationHelp;
  h += "\n--host names:\n";
  std::string line = " ";
  std::string names = value_entry_names() + " ";
  for (std::size_t start = 0, sp; (sp = names.find(' ', start)) != std::string::npos; start = sp + 1) {
    const std::string name = names.substr(start, sp - start);
    if (line.size() + name.size() + 1 > 78) {
      h += line + "\n";
      line = " ";
    }
    line += " " + name;
  }
  h += line + "\n";
  char capacity[256];
  std::snprintf(capacity, sizeof capacity,
                "\nCapacity: a field holds up to %d lines at width 81 and %d at width 255\n"
                "(what the host's memory takes beside 32 shadow lines; never more than 32,000).\n",
                host_line_capacity(81, 32), host_line_capacity(255, 32));
  h += capacity;
  h +=
      "\nExit codes: the module's own (0-255; -1 shows as 255), or melta's:\n"
      "  2  bad options, or a field or file that cannot be read or saved: nothing ran\n"
      "  3  batch run: the module waited for a key and none was left\n"
      "  4  the module was killed by a signal or ran longer than --timeout\n"
      "  5  the module ran, but the field or another file of melta's could not be\n"
      "     saved (the old file is kept; the message says where the new one is)\n";
  return h;
}

}  // namespace host
