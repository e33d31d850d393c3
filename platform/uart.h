// The stand-in's 8250 UARTs at the four serial-port bases 3F8h, 2F8h, 3E8h
// and 2E8h. Only the transmit side exists: a byte written to the
// transmitter holding register (the base, with the divisor latch bit of the
// line control register clear) goes to the host file named by MELTA_UART (a
// file, or a device such as a pseudo-terminal or a FIFO), appended without
// waiting; nothing is kept when the variable is unset or the file cannot be
// opened, just as a byte sent from a port without a modem is gone. A byte
// the device does not take at once (a terminal whose output is stopped, a
// full FIFO, a FIFO that nobody reads: a port without a cable) stays in the
// holding register, and each read of the line status register (base + 5)
// offers it again; a byte written over it replaces it, as on the chip. The
// line status register reports the holding register and the transmitter
// empty (60h) when no byte is held, else 00h. Nothing here ever waits. The
// other registers read 00h and ignore writes, except the line control
// register, which keeps its value.
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint16_t kUartBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::uint16_t kUartLineControl = 3;  // register offsets from the base
constexpr std::uint16_t kUartLineStatus = 5;
constexpr std::uint8_t kUartHoldingEmpty = 0x20;      // line status bit 5
constexpr std::uint8_t kUartTransmitterEmpty = 0x40;  // line status bit 6
constexpr std::uint8_t kUartDivisorLatch = 0x80;      // line control bit 7

// Reads a UART register: true with the value when the port belongs to a
// UART, false for any other port.
bool uart_in(std::uint16_t port, std::uint8_t& value);
// Writes a UART register: true when the port belongs to a UART (the write is
// then done), false for any other port.
bool uart_out(std::uint16_t port, std::uint8_t value);
// Closes the device, drops a held byte and forgets the registers and the
// settings.
void uart_reset();

}  // namespace pc
