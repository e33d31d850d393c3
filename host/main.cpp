// melta: the stand-in host. It loads an edit field, lays out the host table
// in a fresh memory image, starts the module named by the current line, feeds
// it keys, shows the screen and saves the field when the module ends.
//
// A run is a row of steps. Each shows its own failure on stderr and returns
// false; what a step made (the image, the temporary folder, the terminal) is
// owned by the run and given back on every way out, an ending signal
// included.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/field.h"
#include "host/files.h"
#include "host/first_screen.h"
#include "host/guards.h"
#include "host/keyspec.h"
#include "host/module_run.h"
#include "host/options.h"
#include "host/screen_dump.h"
#include "host/session.h"
#include "host/state_dump.h"
#include "host/summary.h"
#include "host/table.h"
#include "host/terminal.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/host_table.h"
#include "platform/keyboard.h"
#include "platform/state.h"
#include "platform/video.h"

namespace {

using namespace host;

// The drives the host always has.
constexpr int kDriveC = 'C' - 'A';  // the user's files: the current folder unless mapped
constexpr int kDriveT = 'T' - 'A';  // the temporary directory: a fresh folder unless mapped
constexpr int kDriveZ = 'Z' - 'A';  // the host's programs, read-only

constexpr int kBatchTimeout = 60;    // seconds a batch run may take unless told
constexpr std::size_t kTypeaheadMax = 15;
constexpr int kRoomForResults = 1000;  // empty lines after a plain field's own
constexpr std::int64_t kKelmoPositionMax = INT32_MAX;  // what the host entry holds
constexpr std::size_t kRowsTold = 6;  // screen rows a batch run's end shows at most
constexpr std::size_t kChangedLinesShown = 20;  // changed lines an interactive run shows

// Shows a failure of melta on stderr; returns false.
bool fail(const std::string& message) {
  std::fprintf(stderr, "melta: %s\n", message.c_str());
  return false;
}

// The length of an open stream, which is left at its end; -1 when it cannot
// be found.
std::int64_t stream_end(dos::File* f) { return dos::fseek(f, 0, SEEK_END) == 0 ? dos::ftell(f) : -1; }

// The most bytes a field file can take: the lines of the fullest field at
// three UTF-8 bytes a character and a CR LF each, after a byte-order mark
// (a record file is smaller). The text for a file larger than that.
std::uint64_t field_bytes_max(int shadow_capacity, std::string& too_big) {
  std::uint64_t most = 0;
  for (int w = 2; w <= kFieldWidthMax; ++w) {
    const std::uint64_t lines = static_cast<std::uint64_t>(host_line_capacity(w, shadow_capacity));
    most = std::max(most, lines * static_cast<std::uint64_t>(3 * w + 2));
  }
  most += 3;
  too_big = "a field holds at most " + std::to_string(most) + " bytes (" +
            std::to_string(host_line_capacity(kPlainWidthDefault, shadow_capacity)) + " lines at the width 81, " +
            std::to_string(host_line_capacity(kFieldWidthMax, shadow_capacity)) + " at the width 255)";
  return most;
}

// Undoes the terminal's raw mode when the run ends, however it ends.
struct TerminalGuard {
  bool open = false;
  ~TerminalGuard() {
    if (open) term_close();
  }
};

// Everything one run has and makes.
struct Run {
  explicit Run(const Options& options) : o(options) {}
  const Options& o;
  std::string folder = program_folder();
  Descriptor field_lock;  // held for the run: a second melta on the field is refused
  EditFieldDoc doc;
  std::vector<std::string> loaded_lines;  // the field as loaded, for the summary
  int line = 0;
  std::string program, module;
  std::vector<std::uint16_t> keys, typeahead;
  bool batch = true;
  SessionState session;
  HostSettings settings;
  HostLayout layout;
  ImageGuard image;
  TempFolder temp;
  TerminalGuard terminal;
  Descriptor doorbell;  // rung by the module at each request for a key
  Places places_before;  // the data path and current directory the module found
  std::string long_names;  // what melta tells of the names refused for the longest path
  SaveTarget field_target, state_target, screen_target, session_target;
  int code = 0;
  std::string saved_to;
};

bool field_step(Run& r) {
  std::string err, data, too_big;
  const int width = r.o.width > 0 ? r.o.width : kPlainWidthDefault;
  const std::uint64_t most = field_bytes_max(r.settings.shadow_capacity, too_big);
  if (!field_file_read(r.o.field, r.field_lock, data, err, most, too_big) ||
      !field_parse(data, r.o.field, width, r.doc, err, r.o.cp437))
    return fail(err);
  r.loaded_lines = r.doc.lines;
  if (!line_choose(r.doc, r.o.line, r.folder, r.line, r.program, err)) return fail(r.o.field + ": " + err);
  r.module = first_word(r.doc.lines[static_cast<std::size_t>(r.line - 1)]);
  return true;
}

bool keys_step(Run& r) {
  std::string err;
  if (!keys_parse(r.o.keys, r.keys, err) || !keys_parse(r.o.typeahead, r.typeahead, err)) return fail(err);
  if (r.typeahead.size() > kTypeaheadMax) return fail("at most 15 keys fit into the type-ahead buffer");
  r.batch = r.o.keys_given || !term_is_tty();
  return true;
}

bool session_step(Run& r) {
  std::string err;
  if (!r.o.session.empty() && !session_load(r.o.session, r.session, err)) return fail(err);
  return true;
}

// The files saved after the run, each checked now: one that cannot be
// written is refused while nothing has run.
bool targets_step(Run& r) {
  std::string err;
  const bool out = !r.o.out.empty();
  if (!save_target_prepare(out ? r.o.out : r.o.field, out ? TargetKind::kAnyOutput : TargetKind::kRegular,
                           r.field_target, err))
    return fail((out ? "--out: " : "the edit field cannot be saved: ") + err);
  if (!r.o.state.empty() && !save_target_prepare(r.o.state, TargetKind::kAnyOutput, r.state_target, err))
    return fail("--state: " + err);
  if (!r.o.screen.empty() && !save_target_prepare(r.o.screen, TargetKind::kAnyOutput, r.screen_target, err))
    return fail("--screen: " + err);
  if (!r.o.session.empty() && !save_target_prepare(r.o.session, TargetKind::kRegular, r.session_target, err))
    return fail("--session: " + err);
  return true;
}

bool image_step(Run& r) {
  std::string err;
  if (!r.image.create(err)) {
    // The image is a file of its own for a file-size limit.
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < pc::kImageSize)
      err += " (the memory image is a file of " + std::to_string(pc::kImageSize) +
             " bytes, more than the file-size limit, ulimit -f, allows)";
    return fail(err);
  }
  pc::PlatformState& st = pc::platform_state();
  st.host_pid = static_cast<std::int32_t>(getpid());
  pc::kbd_reset();
  r.doorbell = Descriptor(pc::kbd_doorbell_create());
  for (std::uint16_t k : r.typeahead) pc::kbd_push(k);
  if (!r.o.clock.empty() && !pc::clock_fix(r.o.clock)) return fail("cannot fix the clock at " + r.o.clock);
  return true;
}

// Maps the user's drives, then C:, Z: and T: unless the user mapped them,
// and puts each drive where the session left it.
bool drives_step(Run& r) {
  std::string err;
  bool mapped[pc::kDriveCount] = {};
  for (const auto& [drive, folder] : r.o.drives) {
    if (drive == kDriveZ) return fail("Z: is melta's own program drive and cannot be mapped");
    if (!dos::map_drive(drive, folder, err)) return fail(err);
    mapped[drive] = true;
  }
  if (!mapped[kDriveC] && !dos::map_drive(kDriveC, std::filesystem::current_path().string(), err)) return fail(err);
  if (!dos::map_drive(kDriveZ, r.folder, err, dos::DriveAccess::kReadOnly)) return fail(err);
  if (!dos::set_program_folder(r.folder)) return fail("cannot use the program folder " + r.folder);
  if (!mapped[kDriveT]) {
    if (!r.temp.create(err) || !dos::map_drive(kDriveT, r.temp.path, err)) return fail(err);
  }
  for (const auto& [drive, dir] : r.session.directories) {
    if (!dos::drive_mapped(drive)) continue;
    const std::string name = std::string(1, static_cast<char>('A' + drive)) + ":" + dir;
    if (dos::chdir(name.c_str()) != 0)
      std::fprintf(stderr, "melta: %s of the session is gone; %c: starts at its root\n", name.c_str(), 'A' + drive);
  }
  const int drive = r.session.current_drive >= 0 && dos::drive_mapped(r.session.current_drive) ? r.session.current_drive
                                                                                                 : kDriveC;
  dos::set_drive(drive);
  return true;
}

// A kelmo file is a regular file: a folder, or a name that the drive leaves
// out (a FIFO, a device, a link out of the drive), is refused with a word.
// False after the message.
bool kelmo_file_kind_check(const std::string& name) {
  std::string host_name;
  struct stat st {};
  if (dos::host_path(name, true, host_name)) {
    if (stat(host_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail("the kelmo file " + name + " is a folder");
    return true;
  }
  const std::size_t slash = name.rfind('\\');
  const std::string folder = name.substr(0, slash == 2 ? 3 : slash);
  if (dos::host_path(folder, true, host_name) && !dos::host_path(name, false, host_name))
    return fail("the kelmo file " + name + " is not a regular file of the drive");
  return true;
}

// The kelmo named by the options (a new playback from the start, or a
// recording after what the file holds), else the session's.
bool kelmo_step(Run& r) {
  HostSettings& s = r.settings;
  const auto text = [&](const char* name) {
    auto it = r.session.texts.find(name);
    return it == r.session.texts.end() ? std::string() : it->second;
  };
  s.kelmo_file_name = text("kelmo_file_name");
  for (const char* name : kSessionValues) {
    auto it = r.session.values.find(name);
    if (it != r.session.values.end()) s.values[name] = it->second;
  }
  const bool play = !r.o.kelmo_play.empty();
  if (play || !r.o.kelmo_record.empty()) {
    const std::string& given = play ? r.o.kelmo_play : r.o.kelmo_record;
    std::string name;
    if (!dos::canonicalize(given, name)) return fail("the kelmo file " + given + " is not a DOS name on a mapped drive");
    if (!kelmo_file_kind_check(name)) return false;
    if (!play && dos::drive_read_only(name[0] - 'A')) return fail("cannot record into " + name + ": the drive is read-only");
    dos::OwnedFile f(play ? dos::fopen(name.c_str(), "rb") : nullptr);
    if (!play) {
      if (dos::File* made = dos::fopen(name.c_str(), "ab")) dos::fclose(made);  // a missing file is made
      f.reset(dos::fopen(name.c_str(), "r+b"));
    }
    if (!f) return fail(play ? "cannot read the kelmo file " + name : "cannot record into " + name + " (is it read-only?)");
    const std::int64_t position = play ? 0 : stream_end(f.get());
    f.reset();
    if (position < 0) return fail("cannot find the end of " + name);
    if (position > kKelmoPositionMax)
      return fail("cannot record into " + name + ": it holds " + std::to_string(position) +
                  " bytes, and a kelmo position goes up to " + std::to_string(kKelmoPositionMax));
    s.kelmo_file_name = name;
    s.values["kelmo_mode"] = play ? 2 : 1;
    s.values["kelmo_file_position"] = static_cast<std::int32_t>(position);
    s.values["kelmo_status"] = 0;
  }
  if (r.o.kelmo_delay >= 0) s.values["kelmo_delay"] = r.o.kelmo_delay;
  if (r.o.kelmo_display >= 0) s.values["kelmo_display_mode"] = r.o.kelmo_display;
  return true;
}

bool table_step(Run& r) {
  HostSettings& s = r.settings;
  std::string err;
  const int capacity = host_line_capacity(r.doc.line_width, s.shadow_capacity);
  if (r.o.lines > 0) {
    s.edit_lines = r.o.lines;
    const int most = r.doc.record_format ? std::min(capacity, record_line_limit(r.doc.line_width)) : capacity;
    if (r.o.lines > most) return fail("--lines: a field of width " + std::to_string(r.doc.line_width) + " holds at most " +
                                      std::to_string(most) + " lines");
  } else {
    const int own = static_cast<int>(r.doc.lines.size());
    s.edit_lines = r.doc.record_format ? own : std::max(own, std::min(own + kRoomForResults, capacity));
  }
  s.current_line = r.line;
  const auto text = [&](const char* name) {
    auto it = r.session.texts.find(name);
    return it == r.session.texts.end() ? std::string() : it->second;
  };
  s.data_path = r.o.path_given ? r.o.path : text("data_path");
  if (s.data_path.empty()) s.data_path = "C:" + dos::get_cwd(kDriveC);
  if (s.data_path.back() != '\\') s.data_path += '\\';
  s.active_data_name = r.o.data_given ? r.o.data : text("active_data_name");
  s.results_name = r.o.results;
  s.temp_directory = "T:\\";
  s.system_directory = "Z:\\";
  const std::uint64_t params_max = pc::kSystemParametersSize - 1;
  if (!r.o.params_file.empty() &&
      !file_read(r.o.params_file, s.system_parameters, err, params_max,
                 "the system parameters hold at most " + std::to_string(params_max) + " characters"))
    return fail("--params: " + err);
  for (const auto& [name, v] : r.o.values) s.values[name] = v;
  if (!host_table_build(r.doc, s, r.layout, err)) return fail(err);
  host_draw_screen(r.layout, " " + s.editor_title + "   " + r.o.field);
  return true;
}

// Opens the terminal of an interactive run; a terminal smaller than the PC
// screen gets a warning first, which a key takes away.
bool terminal_step(Run& r) {
  if (r.batch) return true;
  if (!term_open()) return fail("cannot use the terminal");
  r.terminal.open = true;
  int rows = 0, cols = 0;
  if (term_size(rows, cols) && (rows < kTermRows || cols < kTermCols)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "melta: this terminal is %d x %d;\r\n"
                  "the PC screen is 80 x 25\r\n"
                  "and will be cut.\r\n"
                  "Enlarge the window,\r\n"
                  "then press a key.\r\n",
                  cols, rows);
    term_write(text, std::strlen(text));
    std::uint16_t key;
    while (term_read_keys(&key, 1, 100) == 0 && !stop_signal()) {
    }
    term_invalidate();
  }
  return true;
}

// Tells on stderr how melta ended the module, or saw it end, and in a batch
// run what its screen showed that it had not shown when it last got a key:
// the message or prompt it was at.
void ending_tell(const Run& r, const Ending& end) {
  if (end.why.empty()) return;
  std::string text = "melta: " + end.why;
  if (r.batch) {
    std::uint8_t row, col;
    pc::bios_get_cursor(row, col);
    const std::vector<std::string> rows =
        screen_rows_new(end.screen_at_last_key.data(), pc::screen_cells(), row, kRowsTold);
    if (!rows.empty()) text += ". The screen shows:";
    for (const std::string& shown : rows) text += "\n    " + shown;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

// The data path and the current directory as the host holds them now, for
// the terminal (each byte as its glyph).
Places places_now(const Run& r) {
  const std::uint8_t* path = pc::image_linear(r.layout.data_path, pc::kDataPathSize);
  const std::size_t n = path ? strnlen(reinterpret_cast<const char*>(path), pc::kDataPathSize) : 0;
  const int drive = dos::get_drive();
  return {pc::cp437_to_utf8(std::string_view(reinterpret_cast<const char*>(path), n)),
          pc::cp437_to_utf8(std::string(1, static_cast<char>('A' + drive)) + ":" + dos::get_cwd(drive))};
}

bool module_step(Run& r) {
  r.places_before = places_now(r);
  Supervision how;
  how.screen_at_start.assign(pc::screen_cells(), pc::screen_cells() + pc::kScreenBytes);
  const std::string argument = std::to_string(r.layout.table);
  dos::long_names_clear();  // the module's own refusals are told
  const pid_t child = module_start(r.program, argument);
  if (child < 0) return fail("cannot start " + r.program + ": " + std::strerror(errno));
  how.batch = r.batch;
  how.keys = r.keys;
  how.timeout = r.o.timeout >= 0 ? r.o.timeout : (r.batch ? kBatchTimeout : 0);
  how.doorbell = r.doorbell.fd;
  const Ending end = module_supervise(child, how);
  r.code = end.code;
  ending_tell(r, end);
  std::string first;
  const std::uint32_t refused = dos::long_names_refused(&first);
  r.long_names = long_names_summary(refused, pc::cp437_to_utf8(first));
  if (r.batch && !r.long_names.empty()) std::fprintf(stderr, "%s\n", r.long_names.c_str());
  dos::remove_partial_files();
  return r.code != kStopped;
}

// Interactively the module's last screen stays, with melta's note on the
// status line, until a key is pressed.
void end_screen_step(Run& r) {
  if (r.batch) return;
  std::vector<std::uint8_t> cells(pc::screen_cells(), pc::screen_cells() + pc::kScreenBytes);
  char note[pc::kScreenCols + 1];
  std::snprintf(note, sizeof note, " %s ended (code %d). Press a key to return.", r.module.c_str(), r.code);
  const std::uint8_t attr = pc::image_linear(r.layout.shadow_attributes, 256)['8'];
  for (int c = 0; c < pc::kScreenCols; ++c) {
    cells[static_cast<std::size_t>(c) * 2] = static_cast<std::uint8_t>(c < static_cast<int>(std::strlen(note)) ? note[c] : ' ');
    cells[static_cast<std::size_t>(c) * 2 + 1] = attr;
  }
  term_draw(cells.data(), 0, static_cast<int>(std::strlen(note)), false);
  std::uint16_t key;
  while (term_read_keys(&key, 1, 100) == 0 && !stop_signal()) {
  }
  term_close();
  r.terminal.open = false;
}

// Saves the field and writes what was asked for; a failure sets melta's
// exit code but does not stop the others.
void outputs_step(Run& r) {
  std::string err;
  host_field_read_back(r.layout, r.doc);
  const std::string target = r.o.out.empty() ? r.o.field : r.o.out;
  if (!r.doc.record_format && r.doc.lines[0].compare(0, 9, "MELTA77ED") == 0 && r.doc.line_width >= kRecordWidthMin) {
    // Plain text that begins so would read as records next time: keep the
    // lines in the form that name marks.
    r.doc.record_format = true;
    std::fprintf(stderr, "melta: line 1 now begins with MELTA77ED; %s is saved as an edit-field file\n", target.c_str());
  }
  std::string text;
  if (!field_text(r.doc, text, err)) {
    fail("the edit field " + target + " is not saved: " + err);
    r.code = kExitNotSaved;
  } else if (save_target_holds(r.field_target, text) || save_target_write(r.field_target, text, err)) {
    r.saved_to = target;
  } else {
    fail("the edit field is not saved: " + err);
    r.code = kExitNotSaved;
  }
  if (!r.o.screen.empty() &&
      !save_target_write(r.screen_target,
                         screen_dump_text(pc::screen_cells(), pc::image_linear(r.layout.shadow_attributes, 256)), err)) {
    fail("--screen: " + err);
    r.code = kExitNotSaved;
  }
  if (!r.o.state.empty() && !save_target_write(r.state_target, host_state_text(r.layout), err)) {
    fail("--state: " + err);
    r.code = kExitNotSaved;
  }
  if (!r.o.session.empty() && !session_save(r.session_target, r.layout, err)) {
    fail("--session: " + err);
    r.code = kExitNotSaved;
  }
  if (!r.batch) {
    // Interactively the module's screen is gone by now: what it left in the
    // field, and where it left the data path, are told here.
    std::string told = run_summary(r.module, r.code, r.saved_to, changed_lines(r.loaded_lines, r.doc.lines)) + "\n";
    for (const std::string& line : changed_line_texts(r.loaded_lines, r.doc.lines, kChangedLinesShown, r.o.cp437))
      told += line + "\n";
    const std::string places = places_summary(r.places_before, places_now(r), r.o.session);
    if (!places.empty()) told += places + "\n";
    if (!r.long_names.empty()) told += r.long_names + "\n";
    std::fputs(told.c_str(), stderr);
  }
}

// The whole run; returns the exit code.
int run(const Options& o) {
  Run r(o);
  using Step = bool (*)(Run&);
  for (Step step : {field_step, keys_step, session_step, targets_step, image_step, drives_step, kelmo_step,
                    table_step, terminal_step, module_step}) {
    if (stop_signal()) return kStopped;
    if (!step(r)) return stop_signal() ? kStopped : kExitUsage;
  }
  end_screen_step(r);
  if (stop_signal()) return kStopped;
  outputs_step(r);
  return r.code;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  switch (options_parse(argc, argv, o)) {
    case Command::kHelp: std::fputs(help_text().c_str(), stdout); return 0;
    case Command::kVersion: std::fputs(version_text().c_str(), stdout); return 0;
    case Command::kBad: return kExitUsage;
    case Command::kRun: break;
  }
  stop_signals_catch();
  // A file-size limit is a write error like a full disk, here and in the
  // modules, which keep the setting; a reader of an output FIFO that goes
  // away is one too.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  const int code = run(o);
  if (code == kStopped) stop_by_signal(stop_signal());
  return code;
}
