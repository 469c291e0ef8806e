// SPDX-License-Identifier: MIT
#include "reports/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace turfbook {
namespace {

// A negative amount reads "$0" rather than carrying a sign, and the comma first appears at 1000,
// not at 999.
TEST(PageText, DollarsHaveACommaBeforeEachGroupOfThreeDigits) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "$0"},           {7, "$7"},           {999, "$999"},           {1000, "$1,000"},
      {40000, "$40,000"},  {123456, "$123,456"}, {1234567, "$1,234,567"}, {-5, "$0"}};
  for (const auto& [dollars, text] : cases) EXPECT_EQ(DollarsText(dollars), text) << dollars;
}

// Leading and trailing blanks yield no empty words, so a text of blanks alone gives an empty list.
TEST(PageText, WordsAreSplitAtAnyRunOfBlanks) {
  EXPECT_EQ(Words("  ONE  TWO THREE "), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_TRUE(Words("   ").empty());
}

// The lead counts toward the 12 columns. "> AAAA BBBB" takes 11, so CCCC moves to the next row,
// and the 30 D's are cut to the 10 that fit after the two-blank indent.
TEST(PageText, ItemsWrapAfterTheLeadAndAreCutToARowOrMarkedWhenLeftOut) {
  const std::vector<std::string> items = {"AAAA", "BBBB", "CCCC", std::string(30, 'D')};
  EXPECT_EQ(WrappedItems(items, 12, " ", "> ", "  ", 10),
            (std::vector<std::string>{"> AAAA BBBB", "  CCCC", "  DDDDDDDDDD"}));
  // Two rows at the most: what is left is marked on the last, which makes room for it.
  EXPECT_EQ(WrappedItems(items, 12, " ", "> ", "  ", 2), (std::vector<std::string>{"> AAAA BBBB", "  CCCC ..."}));
  // BBBBBBBB would need 13 columns. CC would still fit behind AAAA but is not pulled forward, so
  // the order of the items holds.
  EXPECT_EQ(WrappedItems({"AAAA", "BBBBBBBB", "CC"}, 12, " ", "", "", 1), (std::vector<std::string>{"AAAA ..."}));
}

}  // namespace
}  // namespace turfbook
