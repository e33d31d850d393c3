// The stand-in UARTs, the speaker and the port trace, through port_in and
// port_out as programs use them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/image.h"
#include "platform/ports.h"
#include "platform/speaker.h"
#include "platform/uart.h"

namespace {

const char* const kVariables[] = {"MELTA_UART", "MELTA_SPEAKER", "MELTA_SPEAKER_BELL", "MELTA_PORT_TRACE"};

struct Ports : ::testing::Test {
  std::string dir;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(pc::image_create_private(err)) << err;
    // With a fixed clock each reading moves time by 1 ms, so the tests can work out tone times by
    // counting readings.
    ASSERT_TRUE(pc::clock_fix("2024-03-01 12:00:00"));
    char tmpl[] = "/tmp/portsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    for (const char* v : kVariables) unsetenv(v);
    pc::ports_reset();
  }
  void TearDown() override {
    // The reset comes before the folder is removed, because it still logs a tone that is sounding.
    pc::ports_reset();
    for (const char* v : kVariables) unsetenv(v);
    std::filesystem::remove_all(dir);
    pc::image_release();
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  void set(const char* variable, const std::string& value) {
    setenv(variable, value.c_str(), 1);
    // The settings take effect at a reset, so changing the variable alone would do nothing.
    pc::ports_reset();
  }
  std::string read(const char* name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  // Sets channel 2 to the divisor as a program does.
  static void divisor(std::uint16_t d) {
    // 0xB6 selects channel 2 with low byte first, then high, so the two writes to 0x42 form one
    // divisor: 1193 is 0x04A9 and goes out as A9, 04.
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, static_cast<std::uint8_t>(d & 0xFF));
    pc::port_out(0x42, static_cast<std::uint8_t>(d >> 8));
  }
  static std::string tone(std::uint32_t hz, std::int64_t start, std::int64_t duration) {
    return "tone " + std::to_string(hz) + " " + std::to_string(start) + " " + std::to_string(duration) + "\n";
  }
};

TEST_F(Ports, UartsSendTheirBytesToTheLogAtOnce) {
  {
    std::ofstream f(path("uart.log"));
    // Text already in the log must survive: the UART appends.
    f << "before:";
  }
  set("MELTA_UART", path("uart.log"));
  for (std::uint16_t base : pc::kUartBases) {
    // Base + 5 is the line status register; 0x60 means both the holding and the shift register are
    // empty.
    EXPECT_EQ(pc::port_in(static_cast<std::uint16_t>(base + 5)), 0x60) << std::hex << base;
    // The letter comes from the port's high byte: 0x3F8 gives 'd' and 0x2F8 gives 'c', so "dcdc"
    // also shows the order of the bases.
    pc::port_out(base, static_cast<std::uint8_t>('a' + (base >> 8)));
  }
  pc::port_out(0x3E8, 0x00);
  pc::port_out(0x3E8, 0xFF);
  // The file is read while the UART is still in use, so each byte has to be written without
  // waiting for a close. The NUL is added as a char because a string literal would end at it.
  EXPECT_EQ(read("uart.log"), std::string("before:dcdc") + '\0' + '\xFF');
  // Ports next to a UART are not part of it.
  EXPECT_EQ(pc::port_in(0x2F0), 0xFF);
  EXPECT_EQ(pc::port_in(0x300), 0xFF);
}

TEST_F(Ports, DivisorLatchBytesAreNotSent) {
  set("MELTA_UART", path("uart.log"));
  pc::port_out(0x2FB, 0x83);  // divisor latch on, 8 bits
  // While bit 7 of the line control register is set, base and base + 1 are the divisor latch and
  // not the data and interrupt registers.
  pc::port_out(0x2F8, 0x0C);
  pc::port_out(0x2F9, 0x00);
  EXPECT_EQ(pc::port_in(0x2FB), 0x83);
  // Clearing bit 7 turns 0x2F8 back into the data port, so the Z is sent.
  pc::port_out(0x2FB, 0x03);
  pc::port_out(0x2F8, 'Z');
  EXPECT_EQ(read("uart.log"), "Z");
}

TEST_F(Ports, WithoutASettingTheUartKeepsNothing) {
  pc::port_out(0x3F8, 'x');
  // Still ready: a program that waits before sending goes on although its bytes are dropped.
  EXPECT_EQ(pc::port_in(0x3FD), 0x60);
  set("MELTA_UART", path("missing/uart.log"));  // a folder that is not there
  pc::port_out(0x3F8, 'x');
  // Neither the log nor its missing folder has been created.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A FIFO that nobody reads is a port without a cable: the byte stays in the
// holding register until a reader comes, also when the reader it had has
// gone (which raises no SIGPIPE).
TEST_F(Ports, AFifoWithoutAReaderHoldsTheByte) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  set("MELTA_UART", fifo);
  pc::port_out(0x3E8, 'A');
  EXPECT_EQ(pc::port_in(0x3ED), 0x00);
  EXPECT_EQ(pc::port_in(0x3ED), 0x00);
  char got[4] = {};
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(pc::port_in(0x3ED), 0x60);
  EXPECT_EQ(::read(reader, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'A');
  close(reader);
  pc::port_out(0x3E8, 'B');
  EXPECT_EQ(pc::port_in(0x3ED), 0x00);
  reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(pc::port_in(0x3ED), 0x60);
  EXPECT_EQ(::read(reader, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'B');
  close(reader);
}

// A full FIFO takes no byte: the byte stays in the holding register, a
// second one replaces it, and it leaves once the reader has made room.
TEST_F(Ports, AByteTheDeviceDoesNotTakeStaysInTheHoldingRegister) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader is opened first, since a non-blocking open for writing fails on a FIFO that has no
  // reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  const char block[4096] = {};
  while (write(filler, block, sizeof block) > 0) {
  }
  // A block of 4096 is refused whole when less room is left, so single bytes fill what remains.
  while (write(filler, block, 1) > 0) {
  }
  set("MELTA_UART", fifo);
  pc::port_out(0x2F8, 'A');
  pc::port_out(0x2F8, 'B');
  EXPECT_EQ(pc::port_in(0x2FD), 0x00);
  // Asking again while the FIFO is still full must not lose the held byte.
  EXPECT_EQ(pc::port_in(0x2FD), 0x00);
  char drained[sizeof block];
  while (::read(reader, drained, sizeof drained) > 0) {
  }
  // Nothing else touches the UART after the draining, so this status reading itself passes the
  // held byte on before it reports empty.
  EXPECT_EQ(pc::port_in(0x2FD), 0x60);
  char sent[4] = {};
  // Exactly one byte arrives: B had overwritten A in the holding register.
  EXPECT_EQ(::read(reader, sent, sizeof sent), 1);
  EXPECT_EQ(sent[0], 'B');
  close(filler);
  close(reader);
}

TEST_F(Ports, TonesAreLoggedWithFrequencyStartAndDuration) {
  set("MELTA_SPEAKER", path("tones.log"));
  const std::int64_t t = pc::clock_now_ms();  // each reading advances by 1 ms
  divisor(1193);
  EXPECT_EQ(pc::port_in(0x61), 0x00);
  pc::port_out(0x61, 0x03);  // reads t + 1
  EXPECT_EQ(pc::port_in(0x61), 0x03);
  // Eight readings, t + 2 to t + 9, so the tone that began at t + 1 stops at t + 10 and lasts 9
  // ms.
  for (int i = 0; i < 8; ++i) pc::clock_now_ms();
  pc::port_out(0x61, 0x00);  // reads t + 10
  // One bit alone does not sound; setting bits other than 0 and 1 keeps the
  // tone going.
  pc::port_out(0x61, 0x01);
  // Neither single-bit write reads the clock, which is why the next tone starts at t + 11.
  pc::port_out(0x61, 0x02);
  divisor(2711);
  pc::port_out(0x61, 0x33);  // t + 11
  // Bits 0 and 1 stay set from 0x33 to 0x13, so this neither ends the tone nor reads the clock.
  pc::port_out(0x61, 0x13);
  pc::port_out(0x61, 0x10);  // t + 12
  EXPECT_EQ(read("tones.log"), tone(1000, t + 1, 9) + tone(440, t + 11, 1));
}

TEST_F(Ports, FrequenciesFollowTheDivisor) {
  struct Case {
    std::uint16_t divisor;
    std::uint32_t hz;
  };
  // The frequency is 1193180 divided by the divisor, rounded down: 1193180 / 3000 is 397, and
  // 1193180 / 397 gives 3005. A divisor of 0 counts as 65536, hence 18.
  const Case cases[] = {{1193180 / 1091, 1091}, {1193180 / 3000, 3005}, {1, 1193180}, {0xFFFF, 18}, {0, 18}};
  set("MELTA_SPEAKER", path("tones.log"));
  std::string expected;
  for (const Case& c : cases) {
    divisor(c.divisor);
    const std::int64_t t = pc::clock_now_ms();
    pc::port_out(0x61, 0x03);
    pc::port_out(0x61, 0x00);
    expected += tone(c.hz, t + 1, 1);
  }
  EXPECT_EQ(read("tones.log"), expected);
}

TEST_F(Ports, ANewDivisorWhileSoundingStartsANewTone) {
  set("MELTA_SPEAKER", path("tones.log"));
  divisor(1193);
  const std::int64_t t = pc::clock_now_ms();
  pc::port_out(0x61, 0x03);  // t + 1
  divisor(1193);             // the same frequency goes on
  // The old tone ends with one reading and the new one starts with the next. The change counts
  // after the second byte only, so the half-written divisor makes no tone of its own.
  divisor(2386);             // t + 2 and t + 3
  pc::ports_reset();         // a tone that still sounds is logged: t + 4
  EXPECT_EQ(read("tones.log"), tone(1000, t + 1, 1) + tone(500, t + 3, 1));
}

TEST_F(Ports, TheBellRingsOnlyWhenAsked) {
  const std::string err_path = path("stderr");
  // Text still buffered must go to the real stderr before the descriptor is swapped.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  dup2(fd, STDERR_FILENO);
  close(fd);
  divisor(1193);
  // This first tone sounds with the bell variable unset and must write nothing.
  pc::port_out(0x61, 0x03);
  pc::port_out(0x61, 0x00);
  set("MELTA_SPEAKER_BELL", "1");
  pc::port_out(0x61, 0x03);
  pc::port_out(0x61, 0x00);
  // Restored before the checks, so that their failure messages reach the real stderr.
  dup2(saved, STDERR_FILENO);
  close(saved);
  // Two tones but one bell, from the tone after the setting.
  EXPECT_EQ(read("stderr"), "\a");
  // No MELTA_SPEAKER: no log file anywhere.
  EXPECT_FALSE(std::filesystem::exists(path("tones.log")));
}

TEST_F(Ports, TheTraceNamesEveryPortTouched) {
  set("MELTA_PORT_TRACE", path("trace"));
  pc::port_in(0x2FD);
  pc::port_out(0x2F8, 0x41);
  pc::port_out(0x61, 0x03);
  pc::port_in(0x300);
  // Ports are upper-case hex without padding, written values have two digits, and reads show no
  // value. Port 300 is traced although no device answers there.
  EXPECT_EQ(read("trace"), "in 2FD\nout 2F8 41\nout 61 03\nin 300\n");
}

}  // namespace
