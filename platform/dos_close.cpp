// Descriptors closed later, a batch at a time: a walk that reads one file
// after another hands each file's descriptor here when its stream is
// closed, and the batch goes in as few calls as its numbers allow (one for
// each run of consecutive numbers, which a walk's files mostly are).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos.h"

namespace dos {
namespace detail {

namespace {

constexpr int kBatchMost = 32;
// A batch never holds more than this share of the descriptor limit.
constexpr rlim_t kBatchShare = 16;

int g_batch[kBatchMost];
int g_count = 0;
int g_room = 0;  // the size of the batch under way, decided when it starts

// How many descriptors the next batch may hold (1: close at once).
int batch_room() {
  struct rlimit lim {};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1;
  if (lim.rlim_cur == RLIM_INFINITY) return kBatchMost;
  return static_cast<int>(std::clamp<rlim_t>(lim.rlim_cur / kBatchShare, 1, kBatchMost));
}

// Closes fds [first, last], one call for the run when the kernel has it.
void run_close(int first, int last) {
  if (first == last || ::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) != 0)
    for (int fd = first; fd <= last; ++fd) ::close(fd);
}

}  // namespace

void close_later(int fd) {
  if (fd < 0) return;
  if (g_count == 0) g_room = batch_room();
  if (g_room <= 1) {
    ::close(fd);
    return;
  }
  g_batch[g_count++] = fd;
  if (g_count >= g_room) closes_finish();
}

bool closes_finish() {
  if (g_count == 0) return false;
  const int saved = errno;
  std::sort(g_batch, g_batch + g_count);
  for (int i = 0; i < g_count;) {
    int j = i;
    while (j + 1 < g_count && g_batch[j + 1] == g_batch[j] + 1) ++j;
    run_close(g_batch[i], g_batch[j]);
    i = j + 1;
  }
  g_count = 0;
  errno = saved;
  return true;
}

}  // namespace detail
}  // namespace dos
