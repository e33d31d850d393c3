/*
 * Routes port reads and writes to the UART or the speaker and answers the colour status register
 * itself, after adding each access to an optional trace. The trace descriptor is opened at the
 * first access and kept until ports_reset. Log output, including the speaker's tone lines, goes
 * through port_write, so a vanished reader gives an error instead of a signal.
 */
#include "platform/ports.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/speaker.h"
#include "platform/uart.h"

namespace pc {
namespace {

unsigned g_status_reads = 0;

// Differs from the -1 of a failed or unwanted open, so the environment is consulted once, not at
// every access.
constexpr int kNotOpened = -2;
int g_trace_fd = kNotOpened;

// Appends one trace line when MELTA_PORT_TRACE names a file.
void trace(const char* direction, std::uint16_t port, int value) {
  if (g_trace_fd == kNotOpened) g_trace_fd = detail::port_log_open("MELTA_PORT_TRACE");
  if (g_trace_fd < 0) return;
  char line[32];
  const int n = value < 0 ? std::snprintf(line, sizeof line, "%s %X\n", direction, port)
                          : std::snprintf(line, sizeof line, "%s %X %02X\n", direction, port, value);
  if (n > 0) detail::port_log_write(g_trace_fd, line, static_cast<std::size_t>(n));
}

}  // namespace

namespace detail {

int port_log_open(const char* variable, LogWrites writes) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return -1;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
  // The flag served only the open; without it, later writes wait instead of failing with EAGAIN.
  if (fd >= 0 && writes == LogWrites::kBlocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

ssize_t port_write(int fd, const void* bytes, std::size_t n) {
  sigset_t pipe_signal, old;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
  const ssize_t w = write(fd, bytes, n);
  const int error = errno;
  // When the caller already had SIGPIPE blocked, a pending one may be its own, so it is left
  // alone.
  if (w < 0 && error == EPIPE && !sigismember(&old, SIGPIPE)) {
    // The signal this write raised waits, blocked: take it.
    const timespec now{};
    sigtimedwait(&pipe_signal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return w;
}

bool port_log_write(int fd, const char* bytes, std::size_t n) {
  if (fd < 0) return false;
  while (n > 0) {
    const ssize_t w = port_write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace detail

std::uint8_t port_in(std::uint16_t port) {
  trace("in", port, -1);
  // The old count's low bit decides: reads after a reset give 00h, 09h, 00h and so on.
  if (port == kPortColourStatus) return (g_status_reads++ & 1) ? 0x09 : 0x00;
  std::uint8_t value = 0xFF;
  if (uart_in(port, value) || speaker_in(port, value)) return value;
  return 0xFF;
}

void port_out(std::uint16_t port, std::uint8_t value) {
  trace("out", port, value);
  if (!uart_out(port, value)) speaker_out(port, value);
}

void ports_reset() {
  uart_reset();
  speaker_reset();
  if (g_trace_fd >= 0) close(g_trace_fd);
  g_trace_fd = kNotOpened;
  g_status_reads = 0;
}

}  // namespace pc
