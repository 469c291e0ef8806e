// SPDX-License-Identifier: MIT
#include "reports/figures.h"

#include <algorithm>

#include "store/coding.h"
#include "store/text.h"

namespace turfbook {

// Converts the byte and word values of race records into scaled figures, cell columns and short
// fixed-width text. Figure60 adds what RawFigure and RawPar give and scales the sum, and
// WriteFigureDigits turns such a result into two characters. The functions share no state, so they
// can be called in any order.
int RawFigure(uint8_t b) { return DecodeExcess120(IsExcessMissing(b) ? 255 : b); }

int RawPar(uint8_t b) { return IsExcessMissing(b) ? 0 : DecodeExcess120(b); }

int Scale60(int x) {
  // Integer division rounds toward zero, so a sum of -4 or less would give a negative figure
  // without this test. With x = 30 the result is 110 / 4 = 27.
  if (x + 80 < 0) return 0;
  return std::min((x + 80) / 4, 60);
}

// Runs downward: a = -80 gives 120, a = 0 gives 80, and 160 or more gives 0.
int Scale120(int a) { return 120 - std::min(120, std::max(0, (a + 80) / 2)); }

int Scale240(int a) { return 240 - std::min(240, std::max(0, a + 80)); }

std::optional<int> Figure60(uint8_t figure, uint8_t par) {
  // Tested before RawFigure, which would turn a missing byte into 135 and so into a high figure.
  if (IsExcessMissing(figure)) return std::nullopt;
  return Scale60(RawFigure(figure) + RawPar(par));
}

void WriteFigureDigits(std::optional<int> figure, char* out) {
  if (!figure) {
    out[0] = out[1] = '-';
    return;
  }
  // The 0-60 scale keeps to two digits.
  out[0] = static_cast<char>('0' + *figure / 10);
  out[1] = static_cast<char>('0' + *figure % 10);
}

int FigureCellColumn(int home, int leftmost, std::optional<int> figure, int reference_par) {
  constexpr int kCellLastStart = 56;
  const int offset = figure ? *figure - reference_par : 0;
  // std::clamp needs leftmost to be at most 56. With home 30, figure 27 and reference par 20 the
  // cell starts at column 37.
  return std::clamp(home + offset, leftmost, kCellLastStart);
}

bool OtherSideOfMile(uint16_t distance, uint16_t reference_distance) {
  return (distance < kMileYards) != (reference_distance < kMileYards);
}

int LayoffLineCount(int days) { return std::clamp(days / 30, 0, 3); }

std::string ClassCode(uint8_t class_flags, uint16_t price) {
  const std::string shown_price = std::to_string(price / 4);
  const ClassOfRace c = DecodeClassFlags(class_flags);
  const std::string digit = c.digit ? std::to_string(c.digit) : "";
  std::string code;
  switch (c.kind) {
    case RaceClass::kMaidenSpecial: code = "MSW"; break;
    case RaceClass::kMaidenClaiming: code = "M" + shown_price; break;
    case RaceClass::kStarter: code = "H" + shown_price; break;
    case RaceClass::kAllowance:
    case RaceClass::kOptionalClaiming: code = "A" + digit; break;
    case RaceClass::kHandicap: code = "H"; break;
    case RaceClass::kStakes: code = "S" + digit; break;
    case RaceClass::kClaiming: code = "C" + shown_price; break;
  }
  return PadText(code, 4);
}

std::string MarginAmount(uint8_t margin) {
  if (margin > 240) return "  - ";
  // The digit after the point counts quarter lengths, not tenths.
  return RightAligned(margin / 4, 2) + "." + std::to_string(margin % 4);
}

std::string FurlongsText(uint16_t yards) {
  char text[kFurlongsChars];
  return std::string(text, WriteFurlongs(yards, text));
}

size_t WriteFurlongs(uint16_t yards, char* out) {
  // Tenths of a furlong, rounded to the nearest (a half goes up): at most 297.9.
  const unsigned tenths = (static_cast<unsigned>(yards) * 10u + 110u) / 220u;
  // 1320 yards give 13310 / 220 = 60 tenths, so whole is 6 and the decimal 0.
  const unsigned whole = tenths / 10;
  char digits[kFurlongsChars];
  size_t n = 0;
  if (whole >= 100) digits[n++] = static_cast<char>('0' + whole / 100);
  if (whole >= 10) digits[n++] = static_cast<char>('0' + whole / 10 % 10);
  digits[n++] = static_cast<char>('0' + whole % 10);
  digits[n++] = '.';
  digits[n++] = static_cast<char>('0' + tenths % 10);
  size_t at = 0;
  // No terminating zero is written, so callers need the returned length.
  for (; at + n < 4; ++at) out[at] = ' ';
  for (size_t i = 0; i < n; ++i) out[at++] = digits[i];
  return at;
}

}  // namespace turfbook
