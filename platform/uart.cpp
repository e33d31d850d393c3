#include "platform/uart.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/ports.h"

namespace pc {
namespace {

constexpr int kUartCount = sizeof kUartBases / sizeof kUartBases[0];
constexpr int kNotOpened = -2;

std::uint8_t g_line_control[kUartCount] = {};
int g_log_fd = kNotOpened;

// Index of the UART whose eight registers hold the port, or -1; the
// register's offset goes to reg.
int uart_of(std::uint16_t port, std::uint16_t& reg) {
  for (int i = 0; i < kUartCount; ++i) {
    if (port >= kUartBases[i] && port < kUartBases[i] + 8) {
      reg = static_cast<std::uint16_t>(port - kUartBases[i]);
      return i;
    }
  }
  return -1;
}

// True when MELTA_UART_STUCK=1 asks for a holding register that never
// empties.
bool uart_stuck() {
  const char* v = std::getenv("MELTA_UART_STUCK");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

bool uart_in(std::uint16_t port, std::uint8_t& value) {
  std::uint16_t reg = 0;
  const int u = uart_of(port, reg);
  if (u < 0) return false;
  if (reg == kUartLineStatus) value = uart_stuck() ? 0x00 : kUartHoldingEmpty | kUartTransmitterEmpty;
  else if (reg == kUartLineControl) value = g_line_control[u];
  else value = 0x00;
  return true;
}

bool uart_out(std::uint16_t port, std::uint8_t value) {
  std::uint16_t reg = 0;
  const int u = uart_of(port, reg);
  if (u < 0) return false;
  if (reg == kUartLineControl) {
    g_line_control[u] = value;
  } else if (reg == 0 && !(g_line_control[u] & kUartDivisorLatch)) {
    if (g_log_fd == kNotOpened) g_log_fd = detail::port_log_open("MELTA_UART");
    const char byte = static_cast<char>(value);
    detail::port_log_write(g_log_fd, &byte, 1);
  }
  return true;
}

void uart_reset() {
  if (g_log_fd >= 0) close(g_log_fd);
  g_log_fd = kNotOpened;
  std::memset(g_line_control, 0, sizeof g_line_control);
}

}  // namespace pc
