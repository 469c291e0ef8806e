// SPDX-License-Identifier: MIT
#include "reports/figures.h"

#include <algorithm>

#include "store/coding.h"
#include "store/text.h"

namespace turfbook {

int RawFigure(uint8_t b) { return DecodeExcess120(IsExcessMissing(b) ? 255 : b); }

int RawPar(uint8_t b) { return IsExcessMissing(b) ? 0 : DecodeExcess120(b); }

int Scale60(int x) {
  if (x + 80 < 0) return 0;
  return std::min((x + 80) / 4, 60);
}

int Scale120(int a) { return 120 - std::min(120, std::max(0, (a + 80) / 2)); }

int Scale240(int a) { return 240 - std::min(240, std::max(0, a + 80)); }

std::string TwoDigitText(int v) {
  std::string s = std::to_string(v);
  return s.size() == 1 ? "0" + s : s;
}

std::string ClassCode(uint8_t class_flags, uint16_t price) {
  const std::string shown_price = std::to_string(price / 4);
  const int kind = (class_flags >> 3) & 3;
  const int digit = class_flags >> 5;
  std::string code;
  if (class_flags & 0x01) {
    code = (class_flags & 0xF8) ? "MSW" : "M" + shown_price;
  } else if (class_flags & 0x02) {
    code = "H" + shown_price;
  } else if (kind == 1) {
    code = digit ? "A" + std::to_string(digit) : "A";
  } else if (kind == 2) {
    code = "H";
  } else if (kind == 3) {
    code = digit ? "S" + std::to_string(digit) : "S";
  } else {
    code = "C" + shown_price;
  }
  return PadText(code, 4);
}

std::string MarginAmount(uint8_t margin) {
  if (margin > 240) return "  - ";
  // The digit after the point counts quarter lengths, not tenths.
  return RightAligned(margin / 4, 2) + "." + std::to_string(margin % 4);
}

std::string FurlongsText(uint16_t yards) {
  // Tenths of a furlong, rounded to the nearest (a half goes up).
  const unsigned tenths = (static_cast<unsigned>(yards) * 10u + 110u) / 220u;
  return RightAlignedText(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), 4);
}

}  // namespace turfbook
