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

#include "platform/state.h"

namespace pc {
namespace {

std::uint8_t* g_base = nullptr;
std::string g_owned_name;  // set when this process created a named image

bool map_fd(int fd, std::string& err) {
  void* p = mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    err = std::string("cannot map the memory image: ") + std::strerror(errno);
    return false;
  }
  g_base = static_cast<std::uint8_t*>(p);
  return true;
}

}  // namespace

bool image_create(std::string& err) {
  if (g_base) image_release();
  static std::atomic<unsigned> serial{0};
  char name[64];
  std::snprintf(name, sizeof name, "/melta77k-%d-%u", static_cast<int>(getpid()), serial++);
  int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    err = std::string("cannot create the memory image: ") + std::strerror(errno);
    return false;
  }
  if (ftruncate(fd, kImageSize) != 0) {
    err = std::string("cannot size the memory image: ") + std::strerror(errno);
    close(fd);
    shm_unlink(name);
    return false;
  }
  bool ok = map_fd(fd, err);
  close(fd);
  if (!ok) {
    shm_unlink(name);
    return false;
  }
  g_owned_name = name;
  setenv(kImageEnv, name, 1);
  return true;
}

bool image_create_private(std::string& err) {
  if (g_base) image_release();
  void* p = mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    err = std::string("cannot map the memory image: ") + std::strerror(errno);
    return false;
  }
  g_base = static_cast<std::uint8_t*>(p);
  return true;
}

bool image_attach(std::string& err) {
  if (g_base) return true;
  const char* name = std::getenv(kImageEnv);
  if (!name || !*name) {
    err = "no memory image: this program must be started by melta";
    return false;
  }
  int fd = shm_open(name, O_RDWR, 0);
  if (fd < 0) {
    err = std::string("cannot open the memory image ") + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kImageSize)) {
    err = std::string("the memory image ") + name + " is too small";
    close(fd);
    return false;
  }
  bool ok = map_fd(fd, err);
  close(fd);
  return ok;
}

void image_release() {
  if (g_base) munmap(g_base, kImageSize);
  g_base = nullptr;
  if (!g_owned_name.empty()) {
    shm_unlink(g_owned_name.c_str());
    g_owned_name.clear();
  }
}

std::uint8_t* image_base() { return g_base; }

std::uint8_t* image_linear(std::uint32_t lin, std::uint32_t len) {
  if (!g_base) return nullptr;
  if (lin > kImageSize || len > kImageSize - lin) return nullptr;
  return g_base + lin;
}

std::uint8_t* image_far(FarPtr p, std::uint32_t offset, std::uint32_t len) {
  std::uint64_t lin = static_cast<std::uint64_t>(far_linear(p)) + offset;
  if (lin > kImageSize) return nullptr;
  return image_linear(static_cast<std::uint32_t>(lin), len);
}

long image_strnlen(FarPtr p, std::uint32_t max) {
  std::uint8_t* s = image_far(p, 0);
  if (!s) return -1;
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
  std::uint32_t size = (n + 15u) & ~15u;
  if (size < n || next > kSharedArenaEnd || size > kSharedArenaEnd - next) return 0;
  st.shared_arena_next = next + size;
  return next;
}

}  // namespace pc
