// SPDX-License-Identifier: MIT
#include "packed_name.h"

#include <algorithm>

namespace turfbook {

// Converts between text and 5-bit codes with a small bit accumulator in each direction: unpacking
// pulls in a byte whenever fewer than 5 unread bits are held, packing emits one as soon as 8 are
// pending.
std::string UnpackName(std::span<const uint8_t> bytes, int n) {
  n = std::clamp(n, 0, kMaxUnpackChars);
  std::string out(static_cast<size_t>(n), ' ');
  // Bits are taken from a window that holds at least 5 unread bits; bytes beyond the
  // given ones count as zero.
  uint64_t window = 0;
  int held = 0;
  size_t next = 0;
  for (int c = 0; c < n; ++c) {
    while (held < 5) {
      window = (window << 8) | (next < bytes.size() ? bytes[next] : 0);
      ++next;
      held += 8;
    }
    held -= 5;
    // PackedNameChar masks to 5 bits, so characters already taken may stay in the window above
    // them.
    out[static_cast<size_t>(c)] = PackedNameChar(static_cast<unsigned>(window >> held));
  }
  return out;
}

size_t PackNameInto(std::string_view name, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  const size_t n = std::min(name.size(), PackedNameCapacity(out.size()));
  uint32_t acc = 0;
  int pending = 0;
  size_t o = 0;
  size_t i = 0;
  for (; i < n; ++i) {
    const int code = PackedNameCode(static_cast<unsigned char>(name[i]));
    if (code < 0) break;
    acc = (acc << 5) | static_cast<uint32_t>(code);
    pending += 5;
    if (pending >= 8) {
      pending -= 8;
      out[o++] = static_cast<uint8_t>(acc >> pending);
      acc &= (1u << pending) - 1;
    }
  }
  // Left-aligns the leftover bits over zero padding: a single character of code 1 leaves 5 bits
  // pending and gives the byte 0x08.
  if (pending > 0) out[o] = static_cast<uint8_t>(acc << (8 - pending));
  return i;
}

}  // namespace turfbook
