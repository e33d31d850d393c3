// What every fuzz target shares: a memory image of its own (which the
// programs it starts inherit, as under melta), a scratch folder mapped as
// drive C:, a fixed clock, keys for every wait, and a host table
// built for each input the way melta builds it. All host and image set-up
// lives in harness.cpp, so a change of the host table builder is met there.
//
// A target defines LLVMFuzzerTestOneInput and fuzz_seeds (its small seed
// corpus, built by the project's own writers). libFuzzer drives the first
// under clang; replay_main.cpp replays the seeds and the recorded crashes
// through it under any compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// The target's seed inputs.
std::vector<std::string> fuzz_seeds();

namespace fz {

// Where the scratch folder of this process lies on the host; C: is its
// folder "c". Made (with the image) on first use and removed at exit.
const std::string& scratch_root();
// Host path of a file name below C:'s folder ("SUB/X.TXT").
std::string scratch_file(std::string_view name);
// Writes bytes to a file below C:'s folder. Returns false when it cannot.
bool scratch_write(std::string_view name, std::string_view bytes);
// Reads a whole file below C:'s folder (empty when it cannot be read).
std::string scratch_read(std::string_view name);
// Removes everything below C:'s folder.
void scratch_clear();

// The host one input runs against.
struct HostOptions {
  int width = 0;          // characters a line; 0: the longest line, at least 81
  int edit_lines = 0;     // 0: the lines given and 20 blank ones
  int current_line = 1;
  std::map<std::string, int> values;  // value entries by name (kelmo_mode, spec_max, ...)
  std::string data_path = "C:\\";
  std::string system_directory;  // where CONDEVAL is started from ("Z:\\")
  std::string kelmo_file_name;
  rt::ModuleSettings settings;
  // The type-ahead buffer starts full of answer keys, so that a reader's
  // waits for a key take none of the fuzzer's time; off where a waiting key
  // changes what the reader does (kelmo playback).
  bool keys_ahead = true;
};

// Starts one input: closes what the last one left open, frees its
// specification blocks, empties the screen, fills or empties the key
// buffer, puts the clock back, makes C:\ current, builds the host table for
// the lines
// (control column first; cut to the width) and binds the module runtime to
// it (rt::module_start). Returns false when the host cannot hold the lines.
bool host_bind(const std::vector<std::string>& lines, const HostOptions& options = {});

// Maps drive Z: read-only to the host folder that holds the project's
// CONDEVAL program and makes that folder the program folder, as melta does
// (once per process; aborts when the folder is not there). A host bound with
// system_directory "Z:\\" then starts CONDEVAL for a SELECT with
// parentheses.
void program_drive_map(const std::string& host_dir);

// Splits text at '\n' (a '\r' before it dropped) into at most max_lines
// lines.
std::vector<std::string> text_lines(std::string_view text, std::size_t max_lines = 400);
// The key every wait for a key is answered with (a BIOS word, ASCII in the
// low byte); 'x' unless a target changes it. The keys ahead are this key.
void answer_key_set(std::uint16_t word);

// Ends the process with the oracle's complaint (libFuzzer saves the input).
[[noreturn]] void oracle_failed(const char* file, int line, const char* what);

// A buffer of exactly `size` bytes followed by guard bytes that must still
// hold their pattern when it goes (and that AddressSanitizer watches).
struct GuardedBuffer {
  explicit GuardedBuffer(std::size_t size);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  char* data() { return bytes; }
  // True when the guard bytes are untouched and a NUL lies within the size.
  bool holds_text() const;
  // True when the guard bytes are untouched.
  bool guard_intact() const;

  char* bytes;
  std::size_t size;
};

}  // namespace fz

#define FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : ::fz::oracle_failed(__FILE__, __LINE__, #cond))
