// SPDX-License-Identifier: MIT
// The namers at the size of the full database: every name unique and well formed.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sampledata/names.h"

namespace turfbook::sampledata {
namespace {

// Draws long series of names from the two namers and holds each name against a set of the earlier
// ones, so the first repeat stops the test and shows the name. Allowed is the character test both
// tests share: capitals, blank, apostrophe, hyphen and full stop pass, while digits and small
// letters fail.
bool Allowed(char c) { return c == ' ' || c == '\'' || c == '-' || c == '.' || (c >= 'A' && c <= 'Z'); }

TEST(HorseNamer, GivesUniqueRegistryStyleNamesForEveryHorseOfTheFullScale) {
  HorseNamer namer(1);
  std::set<std::string> seen;
  size_t one_word = 0, three_words = 0;
  for (int i = 0; i < 250000; ++i) {
    const std::string name = namer.Next(i % 2 == 0);
    ASSERT_TRUE(seen.insert(name).second) << name << " was given twice";
    ASSERT_FALSE(name.empty());
    ASSERT_LE(name.size(), kMaxHorseNameLength) << name;
    ASSERT_NE(name.front(), ' ') << name;
    ASSERT_NE(name.back(), ' ') << name;
    ASSERT_EQ(name.find("  "), std::string::npos) << name;
    for (char c : name) ASSERT_TRUE(Allowed(c)) << name;
    // Blanks can stand for words only because the checks above rule out leading, trailing and
    // double blanks: none means one word, two mean three words.
    const auto blanks = std::count(name.begin(), name.end(), ' ');
    ASSERT_LE(blanks, 2) << name;
    one_word += blanks == 0;
    three_words += blanks == 2;
  }
  EXPECT_GT(one_word, 10000u);
  EXPECT_GT(three_words, 10000u);
}

TEST(PersonNamer, GivesUniqueLastnameFirstnameNames) {
  for (Trade trade : {Trade::kJockey, Trade::kTrainer}) {
    PersonNamer namer(2, trade);
    // The set is new for each trade, so a jockey and a trainer may bear the same name.
    std::set<std::string> seen;
    for (int i = 0; i < 20000; ++i) {
      const std::string name = namer.Next();
      ASSERT_TRUE(seen.insert(name).second) << name << " was given twice";
      ASSERT_LE(name.size(), 48u) << name;
      ASSERT_NE(name.find(' '), std::string::npos) << name;
      for (char c : name) ASSERT_TRUE(Allowed(c)) << name;
    }
  }
}

}  // namespace
}  // namespace turfbook::sampledata
