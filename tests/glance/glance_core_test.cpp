// SPDX-License-Identifier: MIT
// The look-up's small rules, called in process: the name as looked up, the rounding
// of the reference par and the typical distance.
#include <gtest/gtest.h>

#include "glance/glance_page.h"
#include "store/coding.h"

namespace turfbook::glance {
namespace {

// The result is 24 characters wide whatever the input: an empty name becomes 24 blanks, and the
// 26-letter alphabet loses Y and Z.
TEST(GlanceLookUpName, CutUpperCasedAndPadded) {
  EXPECT_EQ(LookUpName("sample name"), "SAMPLE NAME             ");
  EXPECT_EQ(LookUpName(""), std::string(24, ' '));
  EXPECT_EQ(LookUpName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUVWX");
  // Punctuation and inner blanks stay in place; only the letters change case.
  EXPECT_EQ(LookUpName("o'brien-smith jr."), "O'BRIEN-SMITH JR.       ");
}

TEST(GlanceRounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    int sum, count, want;
  };
  // 115.5 and 116.5 both give 116, which rounding halves up would not. The negative rows matter
  // because C++ integer division truncates toward zero: -8 / 3 is -2, yet -3 is wanted.
  for (const Case& c : std::vector<Case>{{231, 2, 116},  // 115.5
                                         {233, 2, 116},  // 116.5
                                         {-1, 2, 0},     // -0.5
                                         {-3, 2, -2},    // -1.5
                                         {-5, 2, -2},    // -2.5
                                         {7, 3, 2},      // 2.33
                                         {8, 3, 3},      // 2.67
                                         {-8, 3, -3},    // -2.67
                                         {-7, 3, -2},    // -2.33
                                         {336, 3, 112}}) {
    EXPECT_EQ(RoundHalfEven(c.sum, c.count), c.want) << c.sum << " / " << c.count;
  }
}

// Par bytes are passed raw, stored with 120 added: 232 stands for 112 and 119 for -1. 240 still
// counts as a par, 241 as missing.
StartEntry Race(uint16_t distance, std::array<uint8_t, 3> par) {
  StartEntry e;
  e.race.distance = distance;
  e.race.par = par;
  return e;
}

TEST(GlanceReferenceValues, FromTheFirstThreeEntries) {
  struct Case {
    const char* what;
    std::vector<StartEntry> entries;
    int par;
    uint16_t distance;
  };
  // The expected par is 20 plus a quarter of the rounded mean: 235 and 236 average 115.5, rounded
  // to 116, and 20 + 29 = 49. A distance of 1760 yards counts as a route, 1759 as a sprint. In the
  // fourth-entry row only the par can reveal a wrongly included entry, since sprints outnumber
  // routes either way.
  const std::vector<Case> cases = {
      {"no entries", {}, 20, 1320},
      {"every par byte missing counts as 0", {Race(1320, {241, 250, 255})}, 20, 1320},
      {"nine bytes averaged", {Race(1320, {232, 232, 232}), Race(1320, {228, 236, 232}),
                               Race(1760, {232, 240, 224})}, 48, 1320},
      {"115.5 goes to 116", {Race(1320, {235, 236, 250})}, 49, 1320},
      {"-0.5 goes to 0", {Race(1320, {119, 120, 255})}, 20, 1320},
      {"a fourth entry is left out", {Race(1320, {120, 120, 120}), Race(1320, {120, 120, 120}),
                                      Race(1320, {120, 120, 120}), Race(1760, {240, 240, 240})},
       20, 1320},
      {"more routes than sprints: a mile", {Race(1760, {120, 120, 120}), Race(1320, {120, 120, 120}),
                                            Race(2000, {120, 120, 120})}, 20, 1760},
      {"as many routes as sprints: six furlongs", {Race(1760, {120, 120, 120}), Race(1759, {120, 120, 120})},
       20, 1320},
      {"the highest par, 120, gives 50", {Race(1320, {240, 240, 240})}, 50, 1320},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as the rows share the same two checks.
    SCOPED_TRACE(c.what);
    const ReferenceValues ref = ComputeReferenceValues(c.entries);
    EXPECT_EQ(ref.par, c.par);
    EXPECT_EQ(ref.typical_distance, c.distance);
  }
}

}  // namespace
}  // namespace turfbook::glance
