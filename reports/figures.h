// SPDX-License-Identifier: MIT
// Figure conversions, the class code and the margin amount shared by the start
// line, the race chart page and the console look-up.
#pragma once

#include <cstdint>
#include <string>

namespace turfbook {

// Raw value of an excess-120 figure or par byte: b - 120. A byte above 240 (no value)
// is passed on as 255 - 120, and the scales take that number as it is.
int RawFigure(uint8_t b);
// A par byte counts as 0 when missing, wherever it is added to a figure or taken as
// the reference par.
int RawPar(uint8_t b);
// The 0-60 scale: (x + 80) / 4, 0 below, 60 above.
int Scale60(int x);
// View mode 2: 120 - min(120, max(0, (a + 80) / 2)); view mode 3: 240 - min(240, max(0, a + 80)).
int Scale120(int a);
int Scale240(int a);
// "07" for 7; -5 and 52 stay as they are.
std::string TwoDigitText(int v);
// Four characters from the trailer's class flags and price word.
std::string ClassCode(uint8_t class_flags, uint16_t price);
// The 4-character margin amount of a margin byte: " 2.1" for 9, "  - " above 240.
std::string MarginAmount(uint8_t margin);
// Furlongs of a distance in yards, one decimal, right-aligned in 4: " 6.0", "10.0".
std::string FurlongsText(uint16_t yards);

}  // namespace turfbook
