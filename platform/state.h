// Fixed places in the image and the stand-in's own shared state.
//
// Memory map of the image (linear addresses):
//   00000-003FF  interrupt vectors (unused)
//   00400-004FF  BIOS data area: keyboard buffer, cursor, screen columns
//   00500-0FFFF  PlatformState: what DOS and the machine keep for all programs
//   10000-9FFFF  host arena: the host table and every object it points to
//   B8000-B8F9F  colour text screen, 80 x 25 cells of (character, attribute)
//   C0000-10FFEF shared arena: blocks a module hands to a program it starts
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image.h"

namespace pc {

// BIOS data area (segment 0040h).
constexpr std::uint32_t kBdaBase = 0x400;
constexpr std::uint32_t kBdaScreenColumns = kBdaBase + 0x4A;  // word
constexpr std::uint32_t kBdaKbdHead = kBdaBase + 0x1A;        // word, offset in segment 0040
constexpr std::uint32_t kBdaKbdTail = kBdaBase + 0x1C;        // word, offset in segment 0040
constexpr std::uint16_t kKbdBufferStart = 0x1E;               // 16 words, 1E..3D
constexpr std::uint16_t kKbdBufferEnd = 0x3E;
constexpr std::uint32_t kBdaCursorPos = kBdaBase + 0x50;      // column byte, row byte (page 0)
constexpr std::uint32_t kBdaCursorShape = kBdaBase + 0x60;    // end line byte, start line byte

constexpr std::uint32_t kScreenBase = 0xB8000;
constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr std::uint32_t kScreenBytes = kScreenCols * kScreenRows * 2;

constexpr std::uint32_t kStateBase = 0x500;
constexpr std::uint32_t kHostArenaBase = 0x10000;
constexpr std::uint32_t kHostArenaEnd = 0xA0000;
constexpr std::uint32_t kSharedArenaBase = 0xC0000;
constexpr std::uint32_t kSharedArenaEnd = kImageSize;

// DOS state shared by every program of the session: drive mapping, the
// current drive and each drive's current directory.
constexpr int kDriveCount = 26;
constexpr int kHostRootMax = 1024;   // host folder of a drive, NUL-terminated
constexpr int kDosDirMax = 68;       // "\DIR\SUB" without the drive, NUL-terminated
constexpr int kLongNameMax = 256;    // a refused name as told, NUL-terminated

struct DosDrive {
  char host_root[kHostRootMax];  // empty: drive not mapped
  char cwd[kDosDirMax];          // current directory, "\" for the root
  std::uint8_t read_only;        // nonzero: no create, write, rename or delete
  std::uint8_t reserved[3];
};

// A file being written beside its final name (see dos::fopen). The slot is
// taken before the file is made and freed once it has its name or is gone,
// so the host can remove what a module that was killed left.
constexpr int kPendingMax = 16;

struct DosPending {
  std::uint8_t used;
  std::uint8_t drive;
  std::uint8_t reserved[2];
  char rel[kHostRootMax];  // its host path below the drive's folder
};

struct DosState {
  std::uint8_t current_drive;  // 0 = A:
  std::uint8_t reserved[7];
  DosDrive drives[kDriveCount];
  // The host folder of the platform's programs and its identity (device and
  // inode, both 0 when unset): programs are started from it alone, and no
  // drive may change it.
  char program_folder[kHostRootMax];
  std::uint64_t program_folder_dev;
  std::uint64_t program_folder_ino;
  DosPending pending[kPendingMax];
  // Names refused during a run because their DOS paths would pass the
  // longest path: how many, the first of them (cut to fit), and a hash of
  // the last, so that a name asked for again at once counts once. The host
  // clears them before each module run and tells them after it.
  std::uint32_t long_names;
  std::uint32_t long_name_last_hash;
  char long_name_first[kLongNameMax];
};

// The stamp the image's creator writes at the head of PlatformState and
// every program checks when it attaches: the image is the stand-in PC's, laid
// out as this build lays it out.
constexpr char kImageStamp[8] = {'M', 'E', 'L', 'T', 'A', 'P', 'C', '1'};

struct PlatformState {
  char magic[8];                 // kImageStamp
  std::int32_t host_pid;         // the host process, for children to notice it is gone
  // Keyboard: a program that finds the buffer empty and must wait raises
  // key_requests and rings the host's doorbell; a host that feeds the keys
  // (batch use) answers each request with one key, or with no_more_keys for
  // a timed wait, and then sets key_answered to the request's number.
  std::uint32_t key_requests;
  std::uint32_t key_waiting;     // nonzero while a program waits for a key (kKeyWait...)
  std::uint32_t no_more_keys;    // nonzero once the host has no key left to give
  std::uint32_t key_answered;    // the number of the last request answered
  std::uint32_t keys_fed;        // nonzero: the host answers every request
  // Raised by the host at every key it gives and every answer; programs that
  // wait for either sleep on it (a futex word).
  std::uint32_t key_events;
  // The descriptor of the host's doorbell (an event counter every program
  // inherits) plus one, 0 for none: a program rings it after raising
  // key_requests, so that the host wakes at once.
  std::int32_t key_doorbell;
  // Clock: fixed_clock_ms == 0 means the real clock; otherwise the current
  // instant in milliseconds since the epoch, advanced by clock_step_ms on
  // every reading.
  std::int64_t fixed_clock_ms;
  std::uint32_t clock_step_ms;
  // Next free linear address of the shared arena (bump allocation; the host
  // resets it before each module run).
  std::uint32_t shared_arena_next;
  std::uint32_t reserved[3];
  DosState dos;
};

static_assert(sizeof(PlatformState) <= kHostArenaBase - kStateBase, "state must fit below the host arena");

// The state inside the mapped image. The image must be mapped.
PlatformState& platform_state();

// Takes n bytes (rounded up to 16) of the shared arena; returns the linear
// address, or 0 when the arena is full.
std::uint32_t shared_arena_alloc(std::uint32_t n);

}  // namespace pc
