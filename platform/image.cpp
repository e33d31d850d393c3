/*
 * Maps the memory image into the process and turns linear and far addresses into checked pointers
 * within it. A program either creates the image, as an inheritable sealed memory file or a private
 * mapping, or attaches to one through the descriptor number in the environment. Both ways set the
 * one base pointer that the accessors, the platform state and the shared arena work from, so one
 * of them must succeed before the state or arena is used.
 */
#include "platform/image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/state.h"

namespace pc {
namespace {

std::uint8_t* g_base = nullptr;
int g_fd = -1;  // the image's descriptor, inherited by the programs started

// The seals of a host image: its size can change no more.
constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;

// Sets only g_base: the descriptor stays the caller's, to close on failure or keep in g_fd.
bool map_fd(int fd, std::string& err) {
  void* p = mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    err = std::string("cannot map the memory image: ") + std::strerror(errno);
    return false;
  }
  g_base = static_cast<std::uint8_t*>(p);
  return true;
}

// The stamp at the head of the mapped image's state: written by its creator,
// checked by every program that attaches.
void stamp() { std::memcpy(platform_state().magic, kImageStamp, sizeof kImageStamp); }
bool stamped() { return std::memcmp(platform_state().magic, kImageStamp, sizeof kImageStamp) == 0; }

}  // namespace

bool image_create(std::string& err) {
  if (g_base) image_release();
  // Not close-on-exec: the modules and the programs they start inherit it.
  const int fd = memfd_create("melta77k-image", MFD_ALLOW_SEALING);
  if (fd < 0) {
    err = std::string("cannot create the memory image: ") + std::strerror(errno);
    return false;
  }
  // The size must be set before the seals, since F_SEAL_GROW would refuse to enlarge the empty
  // file. F_SEAL_SEAL then bars any change to the seals.
  if (ftruncate(fd, kImageSize) != 0 || fcntl(fd, F_ADD_SEALS, kSizeSeals | F_SEAL_SEAL) != 0) {
    err = std::string("cannot size the memory image: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  if (!map_fd(fd, err)) {
    close(fd);
    return false;
  }
  g_fd = fd;
  setenv(kImageEnv, std::to_string(fd).c_str(), 1);
  stamp();
  return true;
}

// Leaves g_fd at -1 and the environment untouched, so a program started by exec cannot attach to
// this image.
bool image_create_private(std::string& err) {
  if (g_base) image_release();
  void* p = mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    err = std::string("cannot map the memory image: ") + std::strerror(errno);
    return false;
  }
  g_base = static_cast<std::uint8_t*>(p);
  stamp();
  return true;
}

bool image_attach(std::string& err) {
  if (g_base) return true;
  const char* text = std::getenv(kImageEnv);
  if (!text || !*text) {
    err = "no memory image: this program must be started by melta";
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(text, &end, 10);
  // The descriptor must be an inherited image: a sealed memory file of the
  // image's size, not whatever else the number may name.
  struct stat st {};
  // errno catches a number out of range for long, and *end catches trailing text such as "12x".
  if (errno != 0 || *end != 0 || fd < 0 || fd > INT32_MAX || fstat(static_cast<int>(fd), &st) != 0 ||
      !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kImageSize) ||
      (fcntl(static_cast<int>(fd), F_GET_SEALS) & kSizeSeals) != kSizeSeals) {
    err = std::string("no memory image: descriptor '") + text + "' is not melta's image";
    return false;
  }
  if (!map_fd(static_cast<int>(fd), err)) return false;
  // The stamp lies inside the image, so it can be checked only once mapped; a mismatch undoes the
  // mapping, leaving g_base null.
  if (!stamped()) {
    munmap(g_base, kImageSize);
    g_base = nullptr;
    err = std::string("no memory image: descriptor '") + text + "' is not melta's image (it lacks the stamp " +
          std::string(kImageStamp, sizeof kImageStamp) + ")";
    return false;
  }
  g_fd = static_cast<int>(fd);
  return true;
}

void image_release() {
  if (g_base) munmap(g_base, kImageSize);
  g_base = nullptr;
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
}

std::uint8_t* image_base() { return g_base; }

std::uint8_t* image_linear(std::uint32_t lin, std::uint32_t len) {
  if (!g_base) return nullptr;
  // Subtracting instead of adding lin + len avoids 32-bit wraparound. With len 0, lin may equal
  // kImageSize, giving the one-past-the-end pointer.
  if (lin > kImageSize || len > kImageSize - lin) return nullptr;
  return g_base + lin;
}

std::uint8_t* image_far(FarPtr p, std::uint32_t offset, std::uint32_t len) {
  // Summed in 64 bits so that a large offset cannot wrap to a low address.
  std::uint64_t lin = static_cast<std::uint64_t>(far_linear(p)) + offset;
  if (lin > kImageSize) return nullptr;
  return image_linear(static_cast<std::uint32_t>(lin), len);
}

long image_strnlen(FarPtr p, std::uint32_t max) {
  std::uint8_t* s = image_far(p, 0);
  if (!s) return -1;
  // Cannot underflow: image_far has already refused addresses beyond the image. Without a NUL in
  // range, the result is the number of bytes searched.
  std::uint32_t room = kImageSize - far_linear(p);
  std::uint32_t n = max < room ? max : room;
  const void* z = std::memchr(s, 0, n);
  return z ? static_cast<const std::uint8_t*>(z) - s : static_cast<long>(n);
}

PlatformState& platform_state() {
  return *reinterpret_cast<PlatformState*>(g_base + kStateBase);
}

std::uint32_t shared_arena_alloc(std::uint32_t n) {
  PlatformState& st = platform_state();
  std::uint32_t next = st.shared_arena_next;
  if (next < kSharedArenaBase) next = kSharedArenaBase;
  // Rounds up to 16 bytes: 20 becomes 32. Near the 32-bit limit the sum wraps, 0xFFFFFFF8 giving
  // 0, which size < n catches; 0 is returned for failure.
  std::uint32_t size = (n + 15u) & ~15u;
  if (size < n || next > kSharedArenaEnd || size > kSharedArenaEnd - next) return 0;
  st.shared_arena_next = next + size;
  return next;
}

}  // namespace pc
