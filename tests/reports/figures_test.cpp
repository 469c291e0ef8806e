// SPDX-License-Identifier: MIT
#include "reports/figures.h"

#include <gtest/gtest.h>

namespace turfbook {
namespace {

// Pins the small number and text conversions that the reports are built from: raw bytes to signed
// values, those values to three scales, and class, margin and distance to fixed-width text. Most
// cases sit at a limit, where a value is held or a byte above 240 means that nothing was recorded.
// The last test follows a figure from its bytes to its digits and its column on the page.
TEST(Figures, RawValues) {
  EXPECT_EQ(RawFigure(0), -120);
  EXPECT_EQ(RawFigure(240), 120);
  EXPECT_EQ(RawFigure(255), 135);
  // Plain subtraction of 120 would give 121 here; bytes above 240 share the value 135 instead,
  // while a missing par counts as 0.
  EXPECT_EQ(RawFigure(241), 135);
  EXPECT_EQ(RawPar(128), 8);
  EXPECT_EQ(RawPar(241), 0);
  EXPECT_EQ(RawPar(255), 0);
}

TEST(Figures, Scales) {
  struct Case {
    int x, s60, s120, s240;
  };
  // Scale60 is (x + 80) / 4 cut to a whole number, so 135 gives 53. The other two run the opposite
  // way: Scale240 is 160 - x, and Scale120 is about half of that, 13 for 135. Each is held at its
  // ends.
  const Case cases[] = {
      {-120, 0, 120, 240}, {-81, 0, 120, 240}, {-80, 0, 120, 240}, {-77, 0, 119, 237},
      {0, 20, 80, 160},    {12, 23, 74, 148},  {160, 60, 0, 0},    {163, 60, 0, 0},
      {200, 60, 0, 0},     {135, 53, 13, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scale60(c.x), c.s60) << c.x;
    EXPECT_EQ(Scale120(c.x), c.s120) << c.x;
    EXPECT_EQ(Scale240(c.x), c.s240) << c.x;
  }
}

TEST(Figures, TwoDigitText) {
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(0), "00");
  EXPECT_EQ(TwoDigitText(-5), "-5");
  EXPECT_EQ(TwoDigitText(52), "52");
  EXPECT_EQ(TwoDigitText(100), "100");
}

TEST(Figures, ClassCode) {
  struct Case {
    uint8_t flags;
    uint16_t price;
    const char* code;
  };
  // The number is a quarter of the price, cut with the letter to four characters: 5000 gives C1250
  // and prints C125. Flag 0x01 outranks 0x02, and the top three bits supply the digit after A or
  // S, as in 0xE8 >> 5 = 7.
  const Case cases[] = {
      {0x01, 160, "M40 "},   {0x09, 160, "MSW "},  {0x81, 0, "MSW "}, {0x03, 100, "M25 "},
      {0x02, 100, "H25 "},   {0x08, 0, "A   "},    {0x28, 0, "A1  "}, {0xE8, 0, "A7  "},
      {0x10, 400, "H   "},   {0x18, 0, "S   "},    {0x58, 0, "S2  "}, {0x00, 100, "C25 "},
      {0x00, 400, "C100"},   {0x00, 5000, "C125"}, {0x00, 0, "C0  "}, {0x04, 3, "C0  "},
      {0x02, 40000, "H100"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassCode(c.flags, c.price), c.code) << std::hex << int(c.flags) << " " << c.price;
}

TEST(Figures, MarginAmount) {
  struct Case {
    uint8_t margin;
    const char* text;
  };
  // The digit after the point counts quarters, not tenths: 14 is three wholes and two quarters, so
  // 3.2.
  const Case cases[] = {{0, " 0.0"},   {9, " 2.1"},   {14, " 3.2"}, {48, "12.0"},
                        {240, "60.0"}, {241, "  - "}, {255, "  - "}};
  for (const Case& c : cases) EXPECT_EQ(MarginAmount(c.margin), c.text) << int(c.margin);
}

TEST(Figures, FurlongsText) {
  struct Case {
    uint16_t yards;
    const char* text;
  };
  const Case cases[] = {{1320, " 6.0"}, {1430, " 6.5"}, {1760, " 8.0"},
                        {1870, " 8.5"}, {2200, "10.0"}, {1700, " 7.7"},
                        {1800, " 8.2"}, {0, " 0.0"},    {65535, "297.9"}};
  for (const Case& c : cases) EXPECT_EQ(FurlongsText(c.yards), c.text) << c.yards;
}

TEST(Figures, WrittenFurlongsAreTheRoundedTenthsRightAlignedForEveryDistance) {
  // The counter is wider than the distance, because a 16-bit one would wrap at 65535 and the loop
  // would not end.
  for (uint32_t yards = 0; yards <= 65535; ++yards) {
    const unsigned tenths = (yards * 10u + 110u) / 220u;
    std::string want = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    if (want.size() < 4) want.insert(0, 4 - want.size(), ' ');
    char out[kFurlongsChars];
    const size_t n = WriteFurlongs(static_cast<uint16_t>(yards), out);
    ASSERT_EQ(std::string(out, n), want) << yards;
  }
}

TEST(Figures, FigureOnTheScaleItsDigitsAndItsCell) {
  struct Case {
    uint8_t figure;
    uint8_t par;
    const char* digits;
    int column;  // home 46, leftmost 39, against a reference par of 30
  };
  const Case cases[] = {
      {120, 120, "20", 39},           // (0 + 80) / 4 = 20: ten left of home, held at 39
      {160, 120, "30", 46},           // the reference par stands at home
      {160, 241, "30", 46},           // a missing par counts as 0
      {241, 120, "--", 46},           // no figure: at home
      {255, 160, "--", 46},
      {0, 0, "00", 39},               // held at the left end
      {240, 240, "60", 56},           // and at the right
      {200, 130, "42", 56},
  };
  for (const Case& c : cases) {
    const std::optional<int> figure = Figure60(c.figure, c.par);
    char digits[2];
    WriteFigureDigits(figure, digits);
    EXPECT_EQ(std::string(digits, 2), c.digits) << int(c.figure) << " " << int(c.par);
    EXPECT_EQ(FigureCellColumn(46, 39, figure, 30), c.column) << int(c.figure);
    if (figure) {
      EXPECT_EQ(std::string(digits, 2), TwoDigitText(*figure));
    }
  }
  // A mile itself belongs to the longer side, so 1759 and 1760 yards are split but 1760 and 2000
  // are not.
  EXPECT_TRUE(OtherSideOfMile(1759, 1760));
  EXPECT_FALSE(OtherSideOfMile(1760, 2000));
  EXPECT_EQ(LayoffLineCount(-40), 0);
  EXPECT_EQ(LayoffLineCount(29), 0);
  EXPECT_EQ(LayoffLineCount(60), 2);
  EXPECT_EQ(LayoffLineCount(400), 3);
}

}  // namespace
}  // namespace turfbook
