// SPDX-License-Identifier: MIT
// The horse lists: newest first by the latest start's key or by its day (one day's
// horses by number), and the two ways of cutting lists that would not fit the file.
#include "store/horse_lists.h"

#include <gtest/gtest.h>

namespace turfbook {
namespace {

std::vector<PersonDraft> People(uint16_t count) {
  std::vector<PersonDraft> people;
  for (uint16_t n = 1; n <= count; ++n) people.push_back({n, "PERSON", {}});
  return people;
}

TEST(HorseLists, NewestFirstByKeyOrByDay) {
  // Trainer 1: horse 7 on day 10 race 5, horse 3 on day 10 race 2, horse 7 again on
  // day 8 (not its latest), horse 9 on day 9.
  HorseListStarts starts(10);
  starts.Add(1, 2, 7, MakeChartKey(8, 4, 1, 1));
  starts.Add(1, 2, 9, MakeChartKey(9, 4, 1, 1));
  starts.Add(1, 2, 3, MakeChartKey(10, 4, 2, 1));
  starts.Add(1, 2, 7, MakeChartKey(10, 4, 5, 1));
  std::vector<PersonDraft> trainers = People(2), jockeys = People(2);
  EXPECT_EQ(starts.MakeLists(true, trainers, HorseListPolicy{}), 0);
  EXPECT_EQ(trainers[0].horses, (std::vector<int32_t>{7, 3, 9}));
  EXPECT_TRUE(trainers[1].horses.empty());
  HorseListPolicy by_day;
  by_day.order = HorseListPolicy::Order::kByDay;
  by_day.fit = HorseListPolicy::Fit::kRecentDays;
  by_day.first_day = 8;
  by_day.last_day = 10;
  EXPECT_EQ(starts.MakeLists(false, jockeys, by_day), 3);
  EXPECT_EQ(jockeys[1].horses, (std::vector<int32_t>{3, 7, 9}));
}

TEST(HorseLists, ListsBeyondTheFileAreCutToOneLengthOrToRecentDays) {
  // 300 trainers of 255 horses each, one horse a day from day 1 on: 76,801 positions.
  constexpr uint16_t kPeople = 300;
  HorseListStarts starts(300 * 255);
  for (uint16_t p = 1; p <= kPeople; ++p)
    for (uint32_t h = 1; h <= 255; ++h)
      starts.Add(p, p, (p - 1) * 255 + h, MakeChartKey(static_cast<DayNumber>(h), 1, 1, 1));
  std::vector<PersonDraft> trainers = People(kPeople), jockeys = People(kPeople);
  starts.MakeLists(true, trainers, HorseListPolicy{});
  // The largest length under which 1 + 300 * (1 + length) positions fit.
  const size_t length = (kHorseListPositions - 1) / kPeople - 1;
  for (const PersonDraft& t : trainers) {
    ASSERT_EQ(t.horses.size(), length);
    EXPECT_EQ(t.horses.front(), (t.number - 1) * 255 + 255);  // the newest kept
  }
  HorseListPolicy recent;
  recent.order = HorseListPolicy::Order::kByDay;
  recent.fit = HorseListPolicy::Fit::kRecentDays;
  recent.first_day = 1;
  recent.last_day = 255;
  EXPECT_EQ(starts.MakeLists(false, jockeys, recent), 180);
  for (const PersonDraft& j : jockeys) EXPECT_EQ(j.horses.size(), 180u);
}

}  // namespace
}  // namespace turfbook
