#include "platform/ports.h"

namespace pc {
namespace {
unsigned g_status_reads = 0;
}

std::uint8_t port_in(std::uint16_t port) {
  if (port == kPortColourStatus) return (g_status_reads++ & 1) ? 0x09 : 0x00;
  return 0xFF;
}

void port_out(std::uint16_t, std::uint8_t) {}

}  // namespace pc
