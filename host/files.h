// melta's own files: what it reads (the field, --params, --session) and
// what it saves after a run (the field, --out, --state, --session).
//
// Inputs are regular files only: a folder, a FIFO or a device is refused by
// its name before anything is read, and nothing is opened in a way that can
// block. A file larger than its reader takes is refused by its size before
// it is read.
//
// Saves are made as careful editors make them. A save target is prepared
// before the module starts, so that one that cannot be written is refused
// while nothing has run yet: a link is followed to the file it leads to
// (which is replaced; the link stays a link), a read-only file (owner write
// bit clear: refused for root too) or a folder that cannot be written is
// refused, and a target that is no regular file (a device, a FIFO, a
// terminal) is opened then and later written in place, never replaced. The
// save writes the new contents under a name made fresh for it in the
// target's folder, created exclusively (never an existing name, never
// through a link), with the old file's mode, owner (where allowed), group
// and DOS attributes, and renames it over the target. A save that fails
// leaves the old file as it was and keeps the new contents under a name
// that the reason gives: beside the target, or in $TMPDIR when the target's
// folder cannot take them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/dos.h"

namespace host {

constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// Owns a file descriptor.
using Descriptor = dos::Fd;

// Reads a regular file whole. False with a reason naming the file: it
// cannot be read, "is a folder", "is not a regular file", or it holds more
// than max bytes ("NAME is N bytes; " and too_big).
bool file_read(const std::string& path, std::string& data, std::string& err, std::uint64_t max = kNoSizeLimit,
               const std::string& too_big = {});

// The field file, open and locked for the run: a second melta on the same
// file is refused while the lock is held (as long as the Descriptor lives).
// Reads it as file_read does; in addition false with "NAME is being run by
// another melta".
bool field_file_read(const std::string& path, Descriptor& lock, std::string& data, std::string& err,
                     std::uint64_t max, const std::string& too_big);

// A file melta saves after the run, prepared before it.
struct SaveTarget {
  std::string name;      // as given, for messages
  std::string folder;    // host path of the folder that holds the file, links followed
  std::string leaf;      // the file's name in that folder
  Descriptor dir;        // that folder (O_PATH)
  Descriptor in_place;   // a target that is no regular file, open for writing
  bool exists = false;   // a regular file of that name was there when prepared
};

// What a target may be besides a regular file.
enum class TargetKind {
  kRegular,     // a regular file, existing or to be made (the field, --session)
  kAnyOutput,   // also a device, a FIFO or a terminal, written in place (--out, --state)
};

// Prepares path as a save target: follows its links, checks that its file
// can be replaced (or made) and, for a target that is no regular file
// (kAnyOutput only), opens it for writing. False with a reason naming the
// file: "is a folder", "is not a regular file", "is read-only", the folder
// cannot be written or does not exist, a FIFO nobody reads.
bool save_target_prepare(const std::string& path, TargetKind kind, SaveTarget& t, std::string& err);
// True when the prepared target is a regular file that a save could still
// replace (as save_target_write checks) and already holds exactly text: a
// save would change nothing, so it need not be made.
bool save_target_holds(const SaveTarget& t, const std::string& text);
// Saves text into a prepared target (see above). False with a reason that
// tells what happened to the old file and where the new contents are.
bool save_target_write(SaveTarget& t, const std::string& text, std::string& err);
// Both steps at once, for a file written right after its contents are made.
bool file_replace(const std::string& path, const std::string& text, std::string& err);

}  // namespace host
