// SPDX-License-Identifier: MIT
// Byte-order helpers for every on-disk field. Chart keys and the day numbers inside
// them are big-endian (so that comparing key bytes in order sorts by date); every
// other number in the data files is little-endian. No struct is ever cast over bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace turfbook {

inline uint16_t DecodeLittle16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t DecodeLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t DecodeLittleSigned32(const uint8_t* p) {
  return static_cast<int32_t>(DecodeLittle32(p));
}
inline uint32_t DecodeBig32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Eight bytes as one big-endian number, in one load.
inline uint64_t DecodeBig64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

inline void EncodeLittle16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void EncodeLittle32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void EncodeBig32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Excess-120 bytes: stored 0..240 decode to -120..+120; 241..255 mean "no value".
inline constexpr uint8_t kExcessMissingFrom = 241;
inline bool IsExcessMissing(uint8_t b) { return b >= kExcessMissingFrom; }
// The raw value b - 120. A missing byte is passed on as 255 - 120, a number the
// figure scales take as it is; callers that show figures test IsExcessMissing first.
inline int DecodeExcess120(uint8_t b) { return static_cast<int>(b) - 120; }
inline uint8_t EncodeExcess120(int v) { return static_cast<uint8_t>(v + 120); }

}  // namespace turfbook
