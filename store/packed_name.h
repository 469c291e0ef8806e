// SPDX-License-Identifier: MIT
// The packed names of the index files: 5 bits a character, most significant bit of
// the first byte first, padded with code 0. The codes run in the order of the
// characters they stand for, so packed names sort as their decoded texts do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace turfbook {

// Characters by 5-bit code: blank ' - . @, A..Z, and the character 127.
inline constexpr std::array<char, 32> kPackedNameChars = {
    ' ', '\'', '-', '.', '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
    'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 127};

inline constexpr std::array<int8_t, 256> MakePackedNameCodes() {
  std::array<int8_t, 256> codes{};
  for (auto& c : codes) c = -1;
  for (int code = 0; code < 32; ++code)
    codes[static_cast<unsigned char>(kPackedNameChars[static_cast<size_t>(code)])] =
        static_cast<int8_t>(code);
  return codes;
}
// The code of each character, -1 for one that no packed name holds.
inline constexpr std::array<int8_t, 256> kPackedNameCodes = MakePackedNameCodes();

inline char PackedNameChar(unsigned code) { return kPackedNameChars[code & 31]; }
inline int PackedNameCode(unsigned char ch) { return kPackedNameCodes[ch]; }

// How many characters `bytes` bytes of packed name hold.
inline constexpr size_t PackedNameCapacity(size_t bytes) { return bytes * 8 / 5; }

// Decodes n characters (at most 48) of a packed name; missing bytes count as zero.
inline constexpr int kMaxUnpackChars = 48;
std::string UnpackName(std::span<const uint8_t> bytes, int n);

// Fills `out` with the codes of `name` and zero padding. Gives name.size() when every
// character was packed, else the place of the first character left out: one that no
// packed name holds, or the first beyond PackedNameCapacity(out.size()). The codes
// before that place are in `out`.
size_t PackNameInto(std::string_view name, std::span<uint8_t> out);

}  // namespace turfbook
