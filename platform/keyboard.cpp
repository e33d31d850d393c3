#include "platform/keyboard.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/image.h"
#include "platform/process.h"
#include "platform/state.h"

namespace pc {
namespace {

int g_pushed_back = -1;    // ungetch's character
int g_pending_scan = -1;   // scan code owed after getch returned 0

// A word of the BIOS data area (lin lies in it, inside every image).
std::atomic_ref<std::uint16_t> word_at(std::uint32_t lin) {
  return std::atomic_ref<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(image_base() + lin));
}

std::uint16_t next_slot(std::uint16_t off) {
  off = static_cast<std::uint16_t>(off + 2);
  return off >= kKbdBufferEnd ? kKbdBufferStart : off;
}

// Keeps the head and tail offsets inside the buffer whatever a program wrote.
std::uint16_t sane(std::uint16_t off) {
  if (off < kKbdBufferStart || off >= kKbdBufferEnd || (off & 1)) return kKbdBufferStart;
  return off;
}

// Takes the key at the head of the buffer; false when it is empty.
bool pop(std::uint16_t& word) {
  std::uint16_t head = sane(word_at(kBdaKbdHead).load(std::memory_order_acquire));
  std::uint16_t tail = sane(word_at(kBdaKbdTail).load(std::memory_order_acquire));
  if (head == tail) return false;
  word = word_at(kBdaBase + head).load(std::memory_order_acquire);
  word_at(kBdaKbdHead).store(next_slot(head), std::memory_order_release);
  return true;
}

// True while the host process still runs (a program never waits for keys
// from a host that has gone).
bool host_alive(std::int32_t pid) { return pid <= 0 || kill(pid, 0) == 0 || errno == EPERM; }

// How long a program sleeps at most between its looks at whether the host
// is still there.
constexpr int kHostCheckMs = 500;

std::atomic_ref<std::uint32_t> events() { return std::atomic_ref<std::uint32_t>(platform_state().key_events); }

// Sleeps on the events word while it still holds seen, at most ms
// milliseconds (the image is a shared mapping: a process-wide futex).
void events_sleep(std::uint32_t seen, int ms) {
  timespec limit{ms / 1000, (ms % 1000) * 1000000L};
  syscall(SYS_futex, &platform_state().key_events, FUTEX_WAIT, seen, &limit, nullptr, 0);
}

// Raises the events word and wakes every program sleeping on it.
void events_raise() {
  events().fetch_add(1, std::memory_order_acq_rel);
  syscall(SYS_futex, &platform_state().key_events, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Rings the host's doorbell. The descriptor is the host's event counter,
// inherited; it is used only when it is an anonymous kernel object of that
// kind, so a number that names some file of this program is never written.
void doorbell_ring() {
  static int checked_fd = -2;  // the descriptor found usable, -1 none
  const std::int32_t fd = platform_state().key_doorbell - 1;
  if (fd < 0) return;
  if (checked_fd != fd) {
    struct stat st {};
    checked_fd = fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == 0 ? fd : -1;
    if (checked_fd < 0) return;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

// Raises the request count once, marks the program as waiting and rings
// the host. Returns the request's number.
std::uint32_t request_key(std::uint32_t how = kKeyWaitBlocking) {
  PlatformState& st = platform_state();
  std::atomic_ref<std::uint32_t>(st.key_waiting).store(how, std::memory_order_release);
  const std::uint32_t n = std::atomic_ref<std::uint32_t>(st.key_requests).fetch_add(1, std::memory_order_acq_rel) + 1;
  doorbell_ring();
  return n;
}

// Sleeps until done() holds, woken by each key the host gives and each
// answer; ends the program when the host has gone meanwhile.
template <typename Done>
void host_await(Done done) {
  const std::int32_t host = platform_state().host_pid;
  for (;;) {
    const std::uint32_t seen = events().load(std::memory_order_acquire);
    if (done()) return;
    events_sleep(seen, kHostCheckMs);
    if (events().load(std::memory_order_acquire) == seen && !host_alive(host)) {
      std::fputs("melta: the host has gone; ending\n", stderr);
      dos_exit(3);
    }
  }
}

// Waits until the buffer holds a key and takes it. Each wait raises the
// request count once, so a host feeding keys one by one gives exactly one.
std::uint16_t wait_key() {
  std::uint16_t word;
  PlatformState& st = platform_state();
  std::atomic_ref<std::uint32_t> waiting(st.key_waiting);
  if (pop(word)) {
    waiting.store(0, std::memory_order_release);
    return word;
  }
  request_key();
  host_await([&] { return pop(word); });
  waiting.store(0, std::memory_order_release);
  return word;
}

}  // namespace

bool kbd_push(std::uint16_t word) {
  std::uint16_t head = sane(word_at(kBdaKbdHead).load(std::memory_order_acquire));
  std::uint16_t tail = sane(word_at(kBdaKbdTail).load(std::memory_order_acquire));
  std::uint16_t after = next_slot(tail);
  if (after == head) return false;
  word_at(kBdaBase + tail).store(word, std::memory_order_release);
  word_at(kBdaKbdTail).store(after, std::memory_order_release);
  events_raise();
  return true;
}

int kbd_count() {
  int head = sane(word_at(kBdaKbdHead).load(std::memory_order_acquire));
  int tail = sane(word_at(kBdaKbdTail).load(std::memory_order_acquire));
  int n = (tail - head) / 2;
  return n < 0 ? n + (kKbdBufferEnd - kKbdBufferStart) / 2 : n;
}

void kbd_reset() {
  word_at(kBdaKbdHead).store(kKbdBufferStart, std::memory_order_release);
  word_at(kBdaKbdTail).store(kKbdBufferStart, std::memory_order_release);
}

int kbhit() {
  if (g_pushed_back >= 0 || g_pending_scan >= 0) return 1;
  const std::uint16_t head = word_at(kBdaKbdHead).load(std::memory_order_acquire);
  const std::uint16_t tail = word_at(kBdaKbdTail).load(std::memory_order_acquire);
  // Equal offsets are an empty buffer whatever they hold.
  return head != tail && sane(head) != sane(tail);
}

int getch() {
  if (g_pushed_back >= 0) {
    int c = g_pushed_back;
    g_pushed_back = -1;
    return c;
  }
  if (g_pending_scan >= 0) {
    int c = g_pending_scan;
    g_pending_scan = -1;
    return c;
  }
  std::uint16_t word = wait_key();
  int ascii = word & 0xFF;
  if (ascii == 0) g_pending_scan = word >> 8;
  return ascii;
}

void kbd_request_key() {
  if (!kbhit()) request_key();
}

void kbd_request_key_timed() {
  if (kbhit() || kbd_no_more_keys()) return;
  PlatformState& st = platform_state();
  const std::uint32_t n = request_key(kKeyWaitTimed);
  if (std::atomic_ref<std::uint32_t>(st.keys_fed).load(std::memory_order_acquire) == 0) return;
  // A host that feeds the keys answers before the wait may end by its time,
  // so how the wait ends never hangs on how soon the host looked: a fixed
  // clock runs out at once, the real one within a few microseconds.
  std::atomic_ref<std::uint32_t> answered(st.key_answered);
  host_await([&] { return static_cast<std::int32_t>(answered.load(std::memory_order_acquire) - n) >= 0; });
}

void kbd_wait_event(int ms) {
  // The count before the look: a key given after it changes the count, and
  // the sleep does not begin.
  const std::uint32_t seen = events().load(std::memory_order_acquire);
  if (kbhit() || ms <= 0) return;
  events_sleep(seen, ms);
}

void kbd_timed_wait_over() {
  std::uint32_t timed = kKeyWaitTimed;
  std::atomic_ref<std::uint32_t>(platform_state().key_waiting)
      .compare_exchange_strong(timed, kKeyWaitNone, std::memory_order_acq_rel);
}

bool kbd_no_more_keys() {
  return std::atomic_ref<std::uint32_t>(platform_state().no_more_keys).load(std::memory_order_acquire) != 0;
}

void kbd_set_no_more_keys() {
  std::atomic_ref<std::uint32_t>(platform_state().no_more_keys).store(1, std::memory_order_release);
  events_raise();
}

void kbd_feed_keys() { std::atomic_ref<std::uint32_t>(platform_state().keys_fed).store(1, std::memory_order_release); }

void kbd_answered(std::uint32_t request) {
  std::atomic_ref<std::uint32_t>(platform_state().key_answered).store(request, std::memory_order_release);
  events_raise();
}

int kbd_doorbell_create() {
  const int fd = eventfd(0, EFD_NONBLOCK);  // inherited by every program
  if (fd >= 0) platform_state().key_doorbell = fd + 1;
  return fd;
}

int ungetch(int c) {
  if (g_pushed_back >= 0) return -1;
  g_pushed_back = c & 0xFF;
  return g_pushed_back;
}

}  // namespace pc
