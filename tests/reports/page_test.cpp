// SPDX-License-Identifier: MIT
#include "reports/page.h"

#include <gtest/gtest.h>

#include <string>

namespace turfbook {
namespace {

// Pins down how a Page stores text: a write at the cursor or at a given position only overwrites
// characters that a row already has, while SetRow replaces the row outright. Cases that write
// lines therefore call StartPage first, because it gives rows 1 to 25 the 80 blanks to write over.
// Row 0 and the rows past 25 lie outside that preset and keep what they held until ClearPage
// empties them.
const std::string kBlank(80, ' ');

TEST(Page, StartPresetsRowsOneToTwentyFive) {
  Page page;
  page.SetRow(0, "welcome");
  page.SetRow(30, "old");
  page.StartPage();
  EXPECT_EQ(page.Row(0), "welcome");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(page.Row(r), kBlank) << r;
  EXPECT_EQ(page.Row(26), "");
  EXPECT_EQ(page.Row(30), "old");
  EXPECT_EQ(page.CursorRow(), 1);
  EXPECT_EQ(page.CursorColumn(), 1);

  page.ClearPage();
  for (int r = 0; r < kPageRows; ++r) EXPECT_EQ(page.Row(r), "") << r;
}

TEST(Page, PutLineWritesAtTheCursorAndMovesToTheNextRow) {
  Page page;
  page.StartPage();
  page.PutLine("abc");
  page.PutLine("");
  page.PutLine(std::string(90, 'x'));
  EXPECT_EQ(page.Row(1), "abc" + std::string(77, ' '));
  EXPECT_EQ(page.Row(2), kBlank);
  EXPECT_EQ(page.Row(3), std::string(80, 'x'));  // cut at the row's length
  EXPECT_EQ(page.CursorRow(), 4);
  EXPECT_EQ(page.CursorColumn(), 1);
}

TEST(Page, PutAtNeverChangesARowsLength) {
  Page page;
  page.StartPage();
  // Columns count from 1, so four characters at column 78 fill 78, 79 and 80, and the Z is
  // dropped.
  page.PutAt(5, 78, "WXYZ");
  page.PutAt(6, 1, "ab");
  page.PutAt(7, 81, "lost");
  page.PutAt(26, 1, "lost");  // rows past 25 are empty
  page.PutAt(64, 1, "lost");  // no such row
  page.PutAt(-1, 1, "lost");
  EXPECT_EQ(page.Row(5), std::string(77, ' ') + "WXY");
  EXPECT_EQ(page.Row(6), "ab" + std::string(78, ' '));
  EXPECT_EQ(page.Row(7), kBlank);
  EXPECT_EQ(page.Row(26), "");
  EXPECT_EQ(page.Row(64), "");
  EXPECT_EQ(page.CursorRow(), 1);
}

TEST(Page, LinesPastTheLastRowAreLost) {
  Page page;
  page.StartPage();
  // Seventy moves from row 1 would reach row 71, but the cursor stops at kPageRows and the surplus
  // lines vanish.
  for (int i = 0; i < 70; ++i) page.PutLine("line");
  EXPECT_EQ(page.Row(25), "line" + std::string(76, ' '));
  EXPECT_EQ(page.Row(26), "");
  EXPECT_EQ(page.Row(63), "");
  EXPECT_EQ(page.CursorRow(), kPageRows);
}

TEST(Page, SetRowKeepsAtMost127Characters) {
  Page page;
  page.SetRow(3, std::string(130, 'q'));
  EXPECT_EQ(page.Row(3), std::string(127, 'q'));
  // Columns 120 to 127 take eight of the ten characters; the 8 and 9 fall off the end.
  page.PutAt(3, 120, "0123456789");
  EXPECT_EQ(page.Row(3), std::string(119, 'q') + "01234567");
}

}  // namespace
}  // namespace turfbook
