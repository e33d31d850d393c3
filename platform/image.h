// The shared memory image: the stand-in PC's real-mode address space.
//
// One image exists per host session. The host creates it as an anonymous
// memory file, which has no name that could outlive the session; every
// module and every program a module starts inherits its open descriptor,
// whose number the environment variable MELTA_IMAGE holds, and maps the
// same image. Its size is sealed, so no program can shrink it under the
// others. All host objects live in it, so far pointers passed between
// programs mean the same bytes everywhere.
//
// The image spans 1 MiB + 64 KiB - 16 bytes (A20 on): FFFF:FFFF is its last
// byte. There is no 20-bit wrap; anything beyond the end does not resolve.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pc {

using FarPtr = std::uint32_t;  // segment in the high 16 bits, offset in the low 16

constexpr std::uint32_t kImageSize = 0x10FFF0;
constexpr const char* kImageEnv = "MELTA_IMAGE";

constexpr FarPtr far_ptr(std::uint16_t seg, std::uint16_t off) {
  return (static_cast<std::uint32_t>(seg) << 16) | off;
}
constexpr std::uint16_t far_seg(FarPtr p) { return static_cast<std::uint16_t>(p >> 16); }
constexpr std::uint16_t far_off(FarPtr p) { return static_cast<std::uint16_t>(p & 0xFFFF); }
// Linear address of a far pointer: segment * 16 + offset.
constexpr std::uint32_t far_linear(FarPtr p) {
  return static_cast<std::uint32_t>(far_seg(p)) * 16u + far_off(p);
}
// A far pointer for a linear address inside the image: normalised (offset
// below 16) under 1 MiB, segment FFFF above it.
constexpr FarPtr linear_far(std::uint32_t lin) {
  if (lin >= 0xFFFF0) return far_ptr(0xFFFF, static_cast<std::uint16_t>(lin - 0xFFFF0));
  return far_ptr(static_cast<std::uint16_t>(lin >> 4), static_cast<std::uint16_t>(lin & 0xF));
}

// Creates a new image (host side), maps it and stamps it (kImageStamp,
// platform/state.h); its descriptor stays open for the children to inherit
// and is exported in MELTA_IMAGE. Returns false with a reason in err.
bool image_create(std::string& err);
// Creates a private anonymous image for in-process tests, stamped.
bool image_create_private(std::string& err);
// Maps the image whose descriptor MELTA_IMAGE names (child side), keeping
// the descriptor open for the programs this one starts. Returns false with
// a reason in err when there is no image, it cannot be mapped, or it does
// not carry the stamp (then nothing stays mapped).
bool image_attach(std::string& err);
// Unmaps the image and closes its descriptor.
void image_release();

// Base of the mapped image, or nullptr when none is mapped.
std::uint8_t* image_base();

// Pointer to len bytes at a linear address, or nullptr when any of them lies
// outside the image (or no image is mapped). len 0 needs only lin <= size.
std::uint8_t* image_linear(std::uint32_t lin, std::uint32_t len);
// The same for a far pointer plus a byte offset added to its linear address
// (huge-pointer arithmetic, so an object may extend past 64 KiB).
std::uint8_t* image_far(FarPtr p, std::uint32_t offset, std::uint32_t len);
inline std::uint8_t* image_far(FarPtr p, std::uint32_t len) { return image_far(p, 0, len); }

// Length of the NUL-terminated text at a far pointer, bounded by max and by
// the end of the image; -1 when the pointer itself does not resolve.
long image_strnlen(FarPtr p, std::uint32_t max);

}  // namespace pc
