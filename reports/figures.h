// SPDX-License-Identifier: MIT
// Figure conversions, the class code and the margin amount shared by the start
// line, the race chart page and the console look-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store/text.h"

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
inline constexpr uint16_t kMileYards = 1760;

// A figure byte on the 0-60 scale, floated by the race's par byte (a missing par
// counts as 0); nothing when the figure byte is missing.
std::optional<int> Figure60(uint8_t figure, uint8_t par);
// The two digits of a figure on the 0-60 scale ("07"), or "--" for none, into
// out[0..1].
void WriteFigureDigits(std::optional<int> figure, char* out);
// The first column of a figure's 4-character cell in the box: home + (figure -
// reference par), held within leftmost..56 so that the cell ends by column 59. A
// missing figure stands where the reference par would.
int FigureCellColumn(int home, int leftmost, std::optional<int> figure, int reference_par);
// Whether a distance lies on the other side of the mile from the reference distance:
// its cell carries a "~".
bool OtherSideOfMile(uint16_t distance, uint16_t reference_distance);
// Four characters from the trailer's class flags and price word.
std::string ClassCode(uint8_t class_flags, uint16_t price);
// The 4-character margin amount of a margin byte: " 2.1" for 9, "  - " above 240.
std::string MarginAmount(uint8_t margin);
// Furlongs of a distance in yards, one decimal, right-aligned in 4: " 6.0", "10.0".
std::string FurlongsText(uint16_t yards);
// The same into out (room for kFurlongsChars); gives the number of characters (4 or 5).
inline constexpr size_t kFurlongsChars = 5;
size_t WriteFurlongs(uint16_t yards, char* out);

// Layoff lines wanted for a day count: one per 30 days, at most 3, none below 30.
int LayoffLineCount(int days);

}  // namespace turfbook
