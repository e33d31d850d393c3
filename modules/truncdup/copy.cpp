// TRUNCDUP: the command, its usage text and the copy.
#include <cstdio>

#include "modules/truncdup/truncdup.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace truncdup {
namespace {

// The command after binding; returns the main function's result.
int run() {
  using namespace rt;
  if (command_word_count < 4) {
    message_show("\nUsage: TRUNCDUP <file>,<new_file>,N");
    message_show("\nTRUNCDUP simply makes a copy of the first N bytes in the file.");
    press_any_key();
    return 0;
  }
  const char* from = command_words[1];
  const char* to = command_words[2];
  const std::int32_t n = pc::dos_atol(command_words[3]);
  dos::OwnedFile in(dos::fopen(from, "rb"));
  if (!in) {
    message_error("\nCannot open file %s", from);
    return 0;
  }
  if (dos::same_file(in.get(), to)) {
    message_error("\nCannot copy %s onto itself!", from);
    return 0;
  }
  dos::OwnedFile out(dos::fopen(to, "wb"));
  if (!out) {
    message_error("\nCannot open output file %s", to);
    return 0;
  }
  const bool copied = copy_bytes(in.get(), out.get(), n);
  // A new file takes its name only when it was written whole, so after a
  // write error an old file of that name is still there as it was.
  const bool closed = dos::fclose(out.release()) == 0;
  if (!copied || !closed) message_error("\nWrite error on %s!", to);
  return 0;
}

}  // namespace

bool copy_bytes(dos::File* in, dos::File* out, std::int32_t n) {
  for (std::int32_t count = 0; count < n; ++count) {
    const int c = dos::fgetc(in);
    if (c == EOF) break;
    if (dos::fputc(c, out) == EOF) return false;
  }
  return true;
}

int truncdup_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalCanBeUsed)) return 0;
  return run();
}

}  // namespace truncdup
