// SPDX-License-Identifier: MIT
#include "reports/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace turfbook {
namespace {

TEST(Cp437, BoxCharactersOfThePages) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"}, {0xC2, "┬"}, {0xBF, "┐"},
      {0xC3, "├"}, {0xB4, "┤"}, {0xC0, "└"}, {0xC1, "┴"}, {0xD9, "┘"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << "byte " << std::hex << int(c.byte);
  }
}

TEST(Cp437, LowHalfStaysAndHouseSignAt127) {
  std::string low;
  // The loop stops at 126 because byte 127 does not stay as it is but becomes the house sign. Byte
  // 0 is in the string too, so the conversion has to go by length and not stop at a zero.
  for (int b = 0; b < 127; ++b) low += static_cast<char>(b);
  EXPECT_EQ(Cp437ToUtf8(low), low);
  EXPECT_EQ(Cp437ToUtf8("\x7f"), "⌂");
}

TEST(Cp437, UpperHalfTable) {
  // One row of code page 437 per line, 16 characters each.
  const char* rows[] = {
      "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
  };
  for (int row = 0; row < 8; ++row) {
    std::string bytes;
    // Row 0 starts at 0x80 and row 7 ends at 0x80 + 7 * 16 + 15 = 0xFF, the no-break space.
    for (int i = 0; i < 16; ++i) bytes += static_cast<char>(0x80 + row * 16 + i);
    EXPECT_EQ(Cp437ToUtf8(bytes), rows[row]) << "row " << std::hex << 0x80 + row * 16;
  }
}

TEST(Cp437, RoundTripOfEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Holds only while no two bytes share a character; 127 travels out as the house sign and has to
  // come back.
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437, AppendingKeepsWhatTheStringHeld) {
  std::string out = "\xE2\x94\x82 ";
  AppendCp437AsUtf8(out, "");
  AppendCp437AsUtf8(out, "a\xb3\x7f\xe1z");
  AppendCp437AsUtf8(out, "\xdb");
  EXPECT_EQ(out, "\xE2\x94\x82 a\xE2\x94\x82\xE2\x8C\x82\xC3\x9F" "z\xE2\x96\x88");
}

// Runs of plain characters are converted many at a time: every byte at every place
// of a long line comes out as it does alone.
TEST(Cp437, EveryByteAtEveryPlaceOfALine) {
  for (int b = 0; b < 256; ++b) {
    for (size_t at = 0; at < 20; ++at) {
      std::string line(20, 'x');
      line[at] = static_cast<char>(b);
      // A second byte sits at the mirrored place. 19 - at never equals at, so neither overwrites
      // the other, and at 9 they are neighbours. When b is itself 0xFF, the plain 0x7E goes there.
      line[19 - at] = static_cast<char>(b == 0xFF ? 0x7E : 0xFF);
      std::string expected;
      for (char c : line) expected += Cp437ToUtf8(std::string(1, c));
      std::string out = "<";
      AppendCp437AsUtf8(out, line);
      ASSERT_EQ(out, "<" + expected) << "byte " << b << " at " << at;
    }
  }
}

TEST(Cp437, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");
  // The euro sign is a whole character and gives one mark; two bytes of an unfinished three-byte
  // sequence give one mark each.
  EXPECT_EQ(Utf8ToCp437("a\xE2\x94"), "a??");
  EXPECT_EQ(Utf8ToCp437("\x7f"), "\x7f");
}

}  // namespace
}  // namespace turfbook
