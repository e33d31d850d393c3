#include "platform/uart.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/ports.h"

namespace pc {
namespace {

constexpr int kUartCount = sizeof kUartBases / sizeof kUartBases[0];
constexpr int kNotOpened = -2;

// The registers a UART keeps.
struct UartState {
  std::uint8_t line_control = 0;
  std::uint8_t holding = 0;  // the byte in the transmitter holding register
  bool held = false;         // the device has not taken it yet
};

UartState g_uarts[kUartCount];
int g_device_fd = kNotOpened;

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

// Offers the held byte to the device, without waiting. Returns true when
// the holding register is empty afterwards: nothing was held, the device
// took the byte, or there is no device and the byte is gone.
bool holding_empties(UartState& u) {
  if (!u.held) return true;
  if (g_device_fd == kNotOpened) g_device_fd = detail::port_log_open("MELTA_UART", detail::LogWrites::kNonBlocking);
  if (g_device_fd < 0 || write(g_device_fd, &u.holding, 1) == 1) u.held = false;
  return !u.held;
}

}  // namespace

bool uart_in(std::uint16_t port, std::uint8_t& value) {
  std::uint16_t reg = 0;
  const int u = uart_of(port, reg);
  if (u < 0) return false;
  if (reg == kUartLineStatus) {
    const bool empty = !uart_stuck() && holding_empties(g_uarts[u]);
    value = empty ? kUartHoldingEmpty | kUartTransmitterEmpty : 0x00;
  } else if (reg == kUartLineControl) {
    value = g_uarts[u].line_control;
  } else {
    value = 0x00;
  }
  return true;
}

bool uart_out(std::uint16_t port, std::uint8_t value) {
  std::uint16_t reg = 0;
  const int u = uart_of(port, reg);
  if (u < 0) return false;
  UartState& uart = g_uarts[u];
  if (reg == kUartLineControl) {
    uart.line_control = value;
  } else if (reg == 0 && !(uart.line_control & kUartDivisorLatch)) {
    // As on the chip, a byte written over one still held replaces it.
    uart.holding = value;
    uart.held = true;
    holding_empties(uart);
  }
  return true;
}

void uart_reset() {
  if (g_device_fd >= 0) close(g_device_fd);
  g_device_fd = kNotOpened;
  for (UartState& u : g_uarts) u = UartState{};
}

}  // namespace pc
