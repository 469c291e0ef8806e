// SPDX-License-Identifier: MIT
#include "logic/history_list.h"

#include <gtest/gtest.h>

#include <string>

#include "store/text.h"

namespace turfbook {
namespace {

// Repeats one character three times and pads it to 24, so Name('A') is "AAA" and 21 spaces.
std::string Name(char c) { return PadText(std::string(3, c), 24); }

// Items 0..29 hold names A.. (30 letters from 'A').
HistoryList FullList() {
  HistoryList list;
  // 'A' + 29 is '^', so the last four names use the characters after 'Z'. The thirty names differ,
  // none starts with '@', and lower-case 'z' is free to serve as a new name.
  for (int i = 0; i < HistoryList::kItems; ++i) list.SetItem(i, Name(static_cast<char>('A' + i)));
  // A selection other than 0 lets the tests tell a reset from a selection left alone.
  list.Select(7);
  return list;
}

TEST(HistoryList, StartsWithThirtyPlaceholders) {
  HistoryList list;
  EXPECT_EQ(list.Size(), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(list.Item(i), "@@@@@@@@@@@@@@@@@@@@") << i;
    EXPECT_TRUE(HistoryList::IsEmptyItem(list.Item(i)));
  }
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_FALSE(HistoryList::IsEmptyItem(Name('A')));
  EXPECT_FALSE(HistoryList::IsEmptyItem(""));
  // One leading '@' is enough to make an item a placeholder, while the empty string above is not
  // one.
  EXPECT_TRUE(HistoryList::IsEmptyItem("@X"));
}

TEST(HistoryList, NameAlreadyFirstChangesNothing) {
  HistoryList list = FullList();
  list.MoveToTop(Name('A'));
  HistoryList before = FullList();
  for (int i = 0; i < 30; ++i) EXPECT_EQ(list.Item(i), before.Item(i)) << i;
  EXPECT_EQ(list.Selected(), 7);
}

TEST(HistoryList, NameFoundAtFiveMovesToTheTop) {
  HistoryList list = FullList();
  // Items 0 to 4 move down one place into the gap at 5, and items from 6 on stay put.
  list.MoveToTop(Name('F'));  // item 5
  EXPECT_EQ(list.Item(0), Name('F'));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(list.Item(i), Name(static_cast<char>('A' + i - 1))) << i;
  for (int i = 6; i < 30; ++i) EXPECT_EQ(list.Item(i), Name(static_cast<char>('A' + i))) << i;
  EXPECT_EQ(list.Selected(), 0);
}

TEST(HistoryList, NewNamePushesTheThirtiethOut) {
  HistoryList list = FullList();
  list.MoveToTop(Name('z'));
  EXPECT_EQ(list.Item(0), Name('z'));
  for (int i = 1; i < 30; ++i) EXPECT_EQ(list.Item(i), Name(static_cast<char>('A' + i - 1))) << i;
  EXPECT_EQ(list.Selected(), 0);
}

TEST(HistoryList, NameFoundLastMovesUpWithoutLoss) {
  HistoryList list = FullList();
  const std::string last = list.Item(29);
  list.MoveToTop(last);
  EXPECT_EQ(list.Item(0), last);
  for (int i = 1; i < 30; ++i) EXPECT_EQ(list.Item(i), Name(static_cast<char>('A' + i - 1))) << i;
}

TEST(HistoryList, OnlyWholeNamesMatch) {
  HistoryList list = FullList();
  list.MoveToTop("CCC");  // item 2 holds "CCC" padded to 24
  // The unpadded name matches nothing and goes in as a new item, which pushes the padded one from
  // 2 to 3.
  EXPECT_EQ(list.Item(0), "CCC");
  EXPECT_EQ(list.Item(3), Name('C'));
}

TEST(HistoryList, PlaceholdersMoveDownLikeNames) {
  HistoryList list;
  list.MoveToTop(Name('A'));
  list.MoveToTop(Name('B'));
  EXPECT_EQ(list.Item(0), Name('B'));
  EXPECT_EQ(list.Item(1), Name('A'));
  for (int i = 2; i < 30; ++i) EXPECT_EQ(list.Item(i), "@@@@@@@@@@@@@@@@@@@@") << i;
}

}  // namespace
}  // namespace turfbook
