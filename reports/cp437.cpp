// SPDX-License-Identifier: MIT
#include "reports/cp437.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "store/text.h"

namespace turfbook {

namespace {

// Converts page text between code-page-437 bytes and UTF-8. Both directions rest on kUpperHalf,
// indexed by byte minus 0x80, and on kHouse for byte 0x7F, so a changed entry alters both. Going
// out, a table of ready-made UTF-8 sequences is built from them on first use and copied from byte
// by byte; coming back, each sequence is decoded to a code point and looked up in kUpperHalf.
// Input that cannot be mapped turns into a question mark instead of an error.
constexpr char16_t kHouse = 0x2302;

// Bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

int ByteOf(char32_t c) {
  if (c < 0x7F) return static_cast<int>(c);
  if (c == 0x7F || c == kHouse) return 0x7F;
  // The position found is the byte's distance from 0x80: U+2502 stands at index 0x33 and gives
  // 0xB3.
  for (size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == c) return static_cast<int>(0x80 + i);
  return '?';
}

// The UTF-8 of bytes 127..255, at most three bytes each, with its length.
struct Utf8Sequence {
  std::array<char, 3> bytes{};
  uint8_t length = 0;
};

// Entry 0 is byte 0x7F and entry i is byte 0x7F + i, which is why kUpperHalf is read at i - 1 and
// why the reader subtracts 0x7F.
std::array<Utf8Sequence, 129> MakeUpperSequences() {
  std::array<Utf8Sequence, 129> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    std::string utf8;
    AppendUtf8(utf8, i == 0 ? kHouse : kUpperHalf[i - 1]);
    std::copy(utf8.begin(), utf8.end(), table[i].bytes.begin());
    table[i].length = static_cast<uint8_t>(utf8.size());
  }
  return table;
}

}  // namespace

void AppendCp437AsUtf8(std::string& out, std::string_view cp437) {
  static const std::array<Utf8Sequence, 129> kUpper = MakeUpperSequences();
  // Room for three bytes each, written in place and cut to what was written.
  const size_t start = out.size();
  out.resize(start + 3 * cp437.size());
  char* to = out.data() + start;
  const char* from = cp437.data();
  const char* const end = from + cp437.size();
  while (from != end) {
    // Eight bytes at a time: those below 0x7F are their own UTF-8. A byte of 0x7F or
    // more sets its top bit either alone or once 1 is added to it; a carry out of a
    // byte of 0xFF can flag only the bytes after it, so the first flagged byte is
    // always one of them. The plain bytes before it go at once (all eight are copied,
    // and the output has room for three bytes for each byte still to come).
    if (end - from >= 8) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      const uint64_t flagged = (word | (word + 0x0101010101010101u)) & 0x8080808080808080u;
      std::memcpy(to, from, 8);
      // (The first byte is the lowest only in a little-endian word; elsewhere a
      // flagged word goes byte by byte.)
      const size_t plain = flagged == 0                                ? 8
                           : std::endian::native == std::endian::little ? static_cast<size_t>(std::countr_zero(flagged)) / 8
                                                                        : 0;
      to += plain;
      from += plain;
      if (plain == 8) continue;
    }
    const auto b = static_cast<uint8_t>(*from++);
    if (b < 0x7F) {
      *to++ = static_cast<char>(b);
      continue;
    }
    const Utf8Sequence& sequence = kUpper[b - 0x7F];
    to[0] = sequence.bytes[0];
    to[1] = sequence.bytes[1];
    to[2] = sequence.bytes[2];
    to += sequence.length;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 3);
  AppendCp437AsUtf8(out, cp437);
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    if (const std::optional<char32_t> c = NextUtf8(utf8, i)) {
      out += static_cast<char>(ByteOf(*c));
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

}  // namespace turfbook
