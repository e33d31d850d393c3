#include "platform/process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/state.h"

namespace pc {

void dos_exit(int code) {
  dos::close_all();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void die_with_host() {
  const std::int32_t host = platform_state().host_pid;
  if (host <= 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent other than the host: the host ended before the line above.
  if (getppid() != host) {
    std::fputs("melta: the host has gone; ending\n", stderr);
    std::_Exit(3);
  }
}

}  // namespace pc
