#include "platform/keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

std::atomic_ref<std::uint16_t> word_at(std::uint32_t lin) {
  return std::atomic_ref<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(image_linear(lin, 2)));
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

// Raises the request count once and marks the program as waiting.
void request_key(std::uint32_t how = kKeyWaitBlocking) {
  PlatformState& st = platform_state();
  std::atomic_ref<std::uint32_t>(st.key_waiting).store(how, std::memory_order_release);
  std::atomic_ref<std::uint32_t>(st.key_requests).fetch_add(1, std::memory_order_acq_rel);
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
  const std::int32_t host = st.host_pid;
  timespec pause{0, 200000};  // 0.2 ms
  unsigned spins = 0;
  while (!pop(word)) {
    nanosleep(&pause, nullptr);
    if (++spins % 4096 == 0 && !host_alive(host)) {
      std::fputs("melta: the host has gone; ending\n", stderr);
      dos_exit(3);
    }
  }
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
  std::uint16_t head = sane(word_at(kBdaKbdHead).load(std::memory_order_acquire));
  std::uint16_t tail = sane(word_at(kBdaKbdTail).load(std::memory_order_acquire));
  return head != tail;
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
  if (!kbhit() && !kbd_no_more_keys()) request_key(kKeyWaitTimed);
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
}

int ungetch(int c) {
  if (g_pushed_back >= 0) return -1;
  g_pushed_back = c & 0xFF;
  return g_pushed_back;
}

}  // namespace pc
