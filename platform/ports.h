// I/O ports of the stand-in PC.
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint16_t kPortColourStatus = 0x3DA;

// Reads a port. The colour status register alternates between "display
// enabled" and "retrace" (bits 0 and 3) on successive reads, so loops that
// wait for a retrace end; unknown ports read as FFh.
std::uint8_t port_in(std::uint16_t port);
// Writes a port; ports without a device ignore the write.
void port_out(std::uint16_t port, std::uint8_t value);

}  // namespace pc
