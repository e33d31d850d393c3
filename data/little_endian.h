// Little-endian numbers in file bytes, whatever the machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace da {

// The unsigned number of sizeof(T) little-endian bytes at p.
template <typename T>
inline T get_le(const std::uint8_t* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Copying bytes lets p have any alignment, which reading through a cast pointer would not.
    std::memcpy(&v, p, sizeof v);
  } else {
    // Starts at the highest byte: 34 12 gives 0x12 first, then 0x1200 | 0x34 = 0x1234.
    for (int i = static_cast<int>(sizeof v) - 1; i >= 0; --i) v = static_cast<T>((v << 8) | p[i]);
  }
  return v;
}

// The numbers of 16, 32 and 64 bits at p, and writing them there.
inline std::int16_t get_le16(const std::uint8_t* p) { return static_cast<std::int16_t>(get_le<std::uint16_t>(p)); }

inline std::int32_t get_le32(const std::uint8_t* p) { return static_cast<std::int32_t>(get_le<std::uint32_t>(p)); }

inline std::uint64_t get_le64(const std::uint8_t* p) { return get_le<std::uint64_t>(p); }

inline void put_le16(std::uint8_t* p, std::int16_t v) {
  // The unsigned copy gives the two's complement bits: -2 is 0xFFFE, stored as FE FF.
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

inline void put_le32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline void put_le64(std::uint8_t* p, std::uint64_t v) {
  // The last shift is 56, still inside the 64-bit width.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace da
