// I/O ports of the stand-in PC: the colour status register, the UARTs
// (platform/uart.h) and the timer channel and gate of the speaker
// (platform/speaker.h).
//
// Setting MELTA_PORT_TRACE to a host path appends one line per port access
// to that file: "in 2FD" for a read, "out 2F8 41" for a write (port and
// value in upper-case hexadecimal, the value in two digits).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr std::uint16_t kPortColourStatus = 0x3DA;

// Reads a port. The colour status register alternates between "display
// enabled" and "retrace" (bits 0 and 3) on successive reads, so loops that
// wait for a retrace end; unknown ports read as FFh.
std::uint8_t port_in(std::uint16_t port);
// Writes a port; ports without a device ignore the write.
void port_out(std::uint16_t port, std::uint8_t value);
// Ends a sounding tone (logged), closes the logs and forgets the devices'
// state and settings, so the next access reads the environment again.
void ports_reset();

namespace detail {

// How writes to a log wait for a device that is not ready: kBlocking waits
// until it takes the bytes, kNonBlocking fails at once with EAGAIN.
enum class LogWrites { kBlocking, kNonBlocking };

// Opens the host file named by the environment variable for appending
// (created when missing; a device such as a pseudo-terminal is opened as it
// is). The open itself never waits: a FIFO without a reader cannot be
// opened (errno ENXIO). Returns the descriptor, or -1 when the variable is
// unset or empty (errno untouched) or the file cannot be opened.
int port_log_open(const char* variable, LogWrites writes = LogWrites::kBlocking);
// One write(2) to the descriptor, as it returns; a reader of a pipe or FIFO
// that has gone fails it with EPIPE and never raises SIGPIPE.
ssize_t port_write(int fd, const void* bytes, std::size_t n);
// Writes all n bytes to the descriptor (nothing when it is negative).
// Returns false when they could not all be written.
bool port_log_write(int fd, const char* bytes, std::size_t n);

}  // namespace detail

}  // namespace pc
