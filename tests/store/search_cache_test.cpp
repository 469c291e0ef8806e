// SPDX-License-Identifier: MIT
// The searches read a mapped file in place and keep what their first probes meet. A
// file cut short under a search must raise the store's error, not kill the program,
// and a file rewritten while open must be searched anew once revalidated, never
// through what was kept of the old one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "store/charts.h"
#include "store/horses.h"
#include "store/registries.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::RaceAt;
using testing::TempDir;

// 1,000 races of 3 starters: 3,000 horses (HORSE.IDX of 94 KB), CHART.MAP of 8 KB,
// CHART.IDX of 160 KB. The stem and the first day make another database of the same
// shape.
DatabaseImage Build(const std::string& stem = "H ", DayNumber first_day = 20000,
                    const std::string& trainer = "TRAINER ONE") {
  std::vector<RaceAt> races;
  for (int i = 0; i < 1000; ++i)
    races.push_back({static_cast<DayNumber>(first_day + i / 10), 2 + i % 10 / 5, 1 + i % 5, 3});
  DatabaseDraft draft = testing::RacesDraft(races, 20);
  for (HorseDraft& h : draft.horses) h.name = testing::NameFor(stem, h.number);
  draft.trainers[0].name = trainer;
  return DatabaseImage::Build(draft);
}

std::string NameOf(const DatabaseImage& image, int64_t record) {
  const std::vector<uint8_t>& idx = image.files.at("HORSE.IDX");
  return UnpackName(std::span<const uint8_t>(idx.data() + record * 32, 16), 24);
}

TEST(SearchInPlace, AFileCutShortUnderASearchRaisesTheErrorNotACrash) {
  TempDir dir;
  const DatabaseImage image = Build();
  image.WriteTo(dir.path().string());
  Horses horses;
  horses.OpenHorseIndex(dir.prefix());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  HorseRecord horse;
  Record32 record;
  // Warm the kept probes, then cut both files to their first page.
  const std::string late_name = NameOf(image, 2900);
  ASSERT_EQ(horses.FindHorseName(late_name, horse), 2900);
  const ChartKey late_key = image.RaceKey(900);
  ASSERT_EQ(charts.FindChartKey(late_key, kMatchRace, record), image.RaceHeaderRecord(900));
  ASSERT_EQ(truncate((dir.path() / "HORSE.IDX").c_str(), 4096), 0);
  ASSERT_EQ(truncate((dir.path() / "CHART.MAP").c_str(), 4096), 0);
  EXPECT_THROW(horses.FindHorseName(late_name, horse), StoreError);
  EXPECT_THROW(horses.FindHorseName(NameOf(image, 1500), horse), StoreError);
  EXPECT_THROW(charts.FindChartKey(late_key, kMatchRace, record), StoreError);
  EXPECT_THROW(charts.FindChartKey(image.RaceKey(600), kMatchRace, record), StoreError);
}

TEST(SearchInPlace, ARewrittenFileIsSearchedAnewAfterRevalidating) {
  TempDir dir;
  const DatabaseImage before = Build();
  before.WriteTo(dir.path().string());
  Horses horses;
  horses.OpenHorseIndex(dir.prefix());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  Trainers trainers;
  trainers.OpenTrainerRegistry(dir.prefix());
  HorseRecord horse;
  Record32 record;
  for (int64_t r = 1; r < 3000; r += 37) ASSERT_EQ(horses.FindHorseName(NameOf(before, r), horse), r);
  for (size_t race = 0; race < 1000; race += 7)
    ASSERT_EQ(charts.FindChartKey(before.RaceKey(race), kMatchRace, record), before.RaceHeaderRecord(race));
  ASSERT_EQ(trainers.PersonName(1), PadText("TRAINER ONE", 48));

  // The same shape with other names, other days and another trainer's name.
  const DatabaseImage after = Build("Q ", 30000, "SOMEONE ELSE");
  after.WriteTo(dir.path().string());
  horses.Revalidate();
  charts.Revalidate();
  trainers.Revalidate();
  for (int64_t r = 1; r < 3000; r += 37) {
    ASSERT_LT(horses.FindHorseName(NameOf(before, r), horse), 1) << r;
    ASSERT_EQ(horses.FindHorseName(NameOf(after, r), horse), r);
  }
  for (size_t race = 0; race < 1000; race += 7) {
    ASSERT_LT(charts.FindChartKey(before.RaceKey(race), kMatchRace, record), 1) << race;
    ASSERT_EQ(charts.FindChartKey(after.RaceKey(race), kMatchRace, record), after.RaceHeaderRecord(race));
  }
  EXPECT_EQ(trainers.PersonName(1), PadText("SOMEONE ELSE", 48));
  EXPECT_EQ(trainers.PersonNameByNumber(1), PadText("SOMEONE ELSE", 48));
}

TEST(SearchInPlace, CachesReadInOnePassGiveWhatTheSearchesGive) {
  TempDir dir;
  const DatabaseImage image = Build();
  image.WriteTo(dir.path().string());
  Horses filled_horses, horses;
  Charts filled_charts, charts;
  filled_horses.OpenHorseIndex(dir.prefix());
  filled_charts.OpenChartStore(dir.prefix());
  horses.OpenHorseIndex(dir.prefix());
  charts.OpenChartStore(dir.prefix());
  filled_horses.FillNameCache();
  filled_charts.FillMapCache();
  HorseRecord horse;
  Record32 record;
  for (int64_t r = 1; r < 3000; ++r) {
    ASSERT_EQ(filled_horses.FindHorseName(NameOf(image, r), horse), r);
    // A name that is not there stops where the search that filled its cache itself stops.
    const std::string missing = NameOf(image, r).substr(0, 20) + "ZZZZ";
    ASSERT_EQ(filled_horses.FindHorseName(missing, horse), horses.FindHorseName(missing, horse)) << r;
  }
  for (size_t race = 0; race < 1000; ++race) {
    ASSERT_EQ(filled_charts.FindChartKey(image.RaceKey(race), kMatchRace, record), image.RaceHeaderRecord(race));
    const ChartKey other_track = image.RaceKey(race) ^ (1u << 12);
    ASSERT_EQ(filled_charts.FindChartKey(other_track, kMatchRace, record),
              charts.FindChartKey(other_track, kMatchRace, record))
        << race;
  }
}

}  // namespace
}  // namespace turfbook
