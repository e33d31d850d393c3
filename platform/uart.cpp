#include "platform/uart.h"

#include <unistd.h>

#include <cerrno>

#include "platform/ports.h"

namespace pc {
namespace {

constexpr int kUartCount = sizeof kUartBases / sizeof kUartBases[0];
constexpr int kNotOpened = -2;
constexpr int kNoReader = -3;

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

// Opens the device of MELTA_UART: its descriptor, kNoReader for a FIFO that
// nobody reads (or a device node without its device), or -1 when there is
// none to keep the bytes.
int device_open() {
  errno = 0;
  const int fd = detail::port_log_open("MELTA_UART", detail::LogWrites::kNonBlocking);
  return fd < 0 && errno == ENXIO ? kNoReader : fd;
}

// True when the device took the byte. A reader of the FIFO that has gone
// leaves it without one: it is opened anew at the next offer.
bool device_take(std::uint8_t byte) {
  if (detail::port_write(g_device_fd, &byte, 1) == 1) return true;
  if (errno == EPIPE) {
    close(g_device_fd);
    g_device_fd = kNoReader;
  }
  return false;
}

// Offers the held byte to the device, without waiting. Returns true when
// the holding register is empty afterwards: nothing was held, the device
// took the byte, or there is no device and the byte is gone. A FIFO without
// a reader is a port without a cable: the byte stays, and the FIFO is asked
// again at the next offer, so a reader that comes takes it.
bool holding_empties(UartState& u) {
  if (!u.held) return true;
  if (g_device_fd == kNotOpened || g_device_fd == kNoReader) g_device_fd = device_open();
  if (g_device_fd == kNoReader) return false;
  if (g_device_fd < 0 || device_take(u.holding)) u.held = false;
  return !u.held;
}

}  // namespace

bool uart_in(std::uint16_t port, std::uint8_t& value) {
  std::uint16_t reg = 0;
  const int u = uart_of(port, reg);
  if (u < 0) return false;
  if (reg == kUartLineStatus) {
    const bool empty = holding_empties(g_uarts[u]);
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
