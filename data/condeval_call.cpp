/*
 * Sends a SELECT text through a shared buffer to a separate program and brings back the rewrite.
 * condeval_run fills the buffer before the spawn, waits, then copies the result over the caller's
 * text and reports success only if select_text_is_flat accepts it.
 */
#include "data/condeval_call.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/image.h"
#include "platform/state.h"
#include "runtime/module.h"

namespace da {
namespace {

// '*' and '+' need no test here because the calling loop stops at them first.
bool name_char(unsigned char c) { return c > ' ' && c != 0x7F && c != '(' && c != ')' && c != '!'; }

}  // namespace

int select_text_is_flat(const char* text) {
  const char* p = text;
  for (;;) {
    // Skips one '!' only; in "!!A" the second reaches name_char and is refused.
    if (*p == '!') ++p;
    const char* start = p;
    while (*p && *p != '*' && *p != '+') {
      if (!name_char(static_cast<unsigned char>(*p))) return 0;
      ++p;
    }
    if (p == start) return 0;  // an empty name
    if (*p == 0) return 1;
    ++p;
  }
}

std::int16_t condeval_run(char* select) {
  // The child reaches this buffer of the shared image and nothing else of
  // the module's memory.
  const std::uint32_t at = pc::shared_arena_alloc(CONDEVAL_BUFFER_SIZE);
  std::uint8_t* buffer = at ? pc::image_linear(at, CONDEVAL_BUFFER_SIZE) : nullptr;
  if (!buffer) return -1;
  std::memset(buffer, 0, CONDEVAL_BUFFER_SIZE);
  // Copies at most 767 characters, so the last zero byte remains as terminator.
  std::memcpy(buffer, select, strnlen(select, CONDEVAL_BUFFER_SIZE - 1));

  char directory[pc::kSystemDirectorySize];
  rt::host_text_copy(rt::host.system_directory, directory, sizeof directory);
  char program[sizeof directory + sizeof CONDEVAL_PROGRAM];
  std::snprintf(program, sizeof program, "%s%s", directory, CONDEVAL_PROGRAM);
  const pc::FarPtr address = pc::linear_far(at);
  char argument[16];
  std::snprintf(argument, sizeof argument, "%04X:%04X", pc::far_seg(address), pc::far_off(address));
  // Only a negative result returns here with select untouched; a refused expression comes back as
  // empty text and gives -2 below.
  if (dos::spawn_wait(program, {argument}) < 0) return -1;

  // What the child left is untrusted: at most 767 characters, and checked.
  const std::size_t n = strnlen(reinterpret_cast<const char*>(buffer), CONDEVAL_BUFFER_SIZE - 1);
  std::memcpy(select, buffer, n);
  select[n] = 0;
  return n > 0 && select_text_is_flat(select) ? 1 : -2;
}

}  // namespace da
