/*
 * Closes DOS streams and flushes host output before std::exit runs exit handlers.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"

namespace pc {

void dos_exit(int code) {
  dos::close_all();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace pc
