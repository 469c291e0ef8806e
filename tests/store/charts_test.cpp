// SPDX-License-Identifier: MIT
#include "store/charts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "fixture.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::MapPositionOf;
using testing::RaceAt;
using testing::RacesDraft;
using testing::TempDir;

// Races on 40 days at five tracks (one of them 64 and above), 1 to 3 starters each;
// the newest 25 races form the second run.
std::vector<RaceAt> SpreadOfRaces() {
  std::vector<RaceAt> races;
  // 66 and 2 have the same low six bits (66 & 63 = 2). They are three places apart in this array,
  // so the d + t test below lets both race on the same days, and a search by those bits meets two
  // tracks at once.
  const int tracks[] = {2, 5, 38, 66, 127};
  // Days run from 17000 to 17078 in steps of two, which leaves every odd day without a race, and
  // each track misses every third race day. For d = 1 and t = 0 there are 1 + 7 % 9 = 8 races, the
  // first with 1 + 2 % 3 = 3 starters. The loops add the races in rising order of day, track and
  // race.
  for (int d = 0; d < 40; ++d)
    for (int t = 0; t < 5; ++t)
      if ((d + t) % 3 != 0)
        for (int r = 1; r <= 1 + (d * 7 + t) % 9; ++r)
          races.push_back({static_cast<DayNumber>(17000 + d * 2), tracks[t], r, 1 + (d + r) % 3});
  return races;
}

// Writes a fresh database folder for each test and opens the store on it. Race i of the list and
// race i of the image are the same race, so the image supplies the record number and key expected
// for any index.
class ChartSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    races_ = SpreadOfRaces();
    image_ = DatabaseImage::Build(RacesDraft(races_, 25));
    // The files have to be on disk before the store is opened on their folder.
    image_.WriteTo(dir_.path().string());
    charts_.OpenChartStore(dir_.prefix());
  }
  // Declared first and so destroyed last: the folder outlasts the store that works on its files.
  TempDir dir_;
  std::vector<RaceAt> races_;
  DatabaseImage image_;
  Charts charts_;
};

TEST_F(ChartSearch, EveryRaceAndStartIsFoundInEitherRun) {
  // With 25 races in the second run, the loop below is sure to look up keys in both.
  ASSERT_EQ(charts_.Runs().second, 25);
  for (size_t i = 0; i < races_.size(); ++i) {
    ChartKey key = image_.RaceKey(i);
    Record32 rec;
    ASSERT_EQ(charts_.FindChartKey(key, kMatchRace, rec), image_.RaceHeaderRecord(i)) << i;
    // The record number and the record read are checked separately: the search returns the one and
    // fills in the other.
    EXPECT_EQ(DecodeRaceHeader(rec).key, key);
    for (int line = 1; line <= races_[i].starters; ++line) {
      int32_t got = charts_.FindChartKey(WithLineIndex(key, line), kMatchStart, rec);
      ASSERT_EQ(got, image_.StarterRecordNumber(i, line));
      EXPECT_EQ(DecodeStarterRecord(rec).key, WithLineIndex(key, line));
    }
    // Kind 5 ignores the line index.
    EXPECT_EQ(charts_.FindChartKey(WithLineIndex(key, 3), kMatchRace, rec), image_.RaceHeaderRecord(i));
  }
}

TEST_F(ChartSearch, MatchesTheSortedModelForEveryKindAndMissingKey) {
  // The model: the set of race keys, and of (day) and (day, low six track bits).
  std::set<ChartKey> keys;
  std::set<DayNumber> days;
  std::set<std::pair<DayNumber, int>> day_tracks;
  for (size_t i = 0; i < races_.size(); ++i) {
    keys.insert(image_.RaceKey(i));
    days.insert(races_[i].day);
    day_tracks.insert({races_[i].day, races_[i].track & 63});
  }
  // Leads from a header's record number back to its race. A search by day or track may return any
  // race of the group, so the tests look at which race it found and do not expect one fixed
  // record.
  std::map<int64_t, ChartKey> header_keys;
  for (size_t i = 0; i < races_.size(); ++i) header_keys[image_.RaceHeaderRecord(i)] = image_.RaceKey(i);

  // The days start five before the first race day, end six after the last and include the empty
  // days between. Track 102 holds no race, but 102 & 63 = 38, so a track search for it must find
  // track 38; races 0 and 15 are never in the data.
  for (DayNumber day = 16995; day < 17085; ++day)
    for (int track : {0, 2, 5, 38, 66, 102, 127})
      for (int race : {0, 1, 5, 9, 15}) {
        ChartKey key = MakeChartKey(day, track, race, 0);
        Record32 rec;
        int32_t got = charts_.FindChartKey(key, kMatchRace, rec);
        // Any result below 1 means not found, so the test asks for at least 1 and not for one
        // particular value.
        EXPECT_EQ(got >= 1, keys.count(key) == 1) << day << " " << track << " " << race;
        got = charts_.FindChartKey(key, kMatchTrack, rec);
        EXPECT_EQ(got >= 1, day_tracks.count({day, track & 63}) == 1);
        if (got >= 1) {
          // The lookup throws if the record found is not a race header, so this line also checks
          // that the search stops at the head of a race.
          ChartKey found = header_keys.at(got);
          EXPECT_EQ(KeyDay(found), day);
          EXPECT_EQ(SplitKeyWord(KeyLowWord(found)).track & 63, track & 63);
        }
        got = charts_.FindChartKey(key, kMatchDay, rec);
        EXPECT_EQ(got >= 1, days.count(day) == 1);
        if (got >= 1) {
          EXPECT_EQ(KeyDay(header_keys.at(got)), day);
        }
      }
}

TEST_F(ChartSearch, NoKeyAndUnknownKindsReadNothing) {
  // Both files are emptied under the open store, so any read of either raises the
  // store's error: these searches must answer without one.
  std::filesystem::resize_file(dir_.path() / "CHART.MAP", 0);
  std::filesystem::resize_file(dir_.path() / "CHART.IDX", 0);
  Record32 rec;
  // The low word is that of a real race, so it is the day word 0xFFFF alone that makes this a key
  // for no race. The next two searches take the no-start key and a kind, 3, that is not one of the
  // known ones.
  EXPECT_EQ(charts_.FindChartKey(0xFFFF0000u | KeyLowWord(image_.RaceKey(0)), kMatchRace, rec),
            kChartNotFound);
  EXPECT_EQ(charts_.FindChartKey(kNoStart, kMatchStart, rec), kChartNotFound);
  EXPECT_EQ(charts_.FindChartKey(image_.RaceKey(0), 3, rec), kChartNotFound);
  EXPECT_THROW(charts_.FindChartKey(image_.RaceKey(0), kMatchRace, rec), StoreError)
      << "a search that does read meets the emptied file";
}

TEST(ChartStore, SecondRunOnlyAndAbsentKeys) {
  TempDir dir;
  std::vector<RaceAt> races = {{100, 2, 1, 1}, {100, 2, 2, 1}, {101, 2, 1, 2}};
  // The second run holds one entry, the race of day 101.
  DatabaseImage image = DatabaseImage::Build(RacesDraft(races, 1));
  image.WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  Record32 rec;
  EXPECT_EQ(charts.FindChartKey(image.RaceKey(2), kMatchRace, rec), image.RaceHeaderRecord(2));
  // The missing keys lie on each side of the data: race 2 of day 101 comes after the last key, day
  // 99 before the first, and day 102 after every day.
  EXPECT_LT(charts.FindChartKey(MakeChartKey(101, 2, 2, 0), kMatchRace, rec), 1);
  EXPECT_LT(charts.FindChartKey(MakeChartKey(99, 2, 1, 0), kMatchRace, rec), 1);
  EXPECT_LT(charts.FindChartKey(MakeChartKey(102, 2, 1, 0), kMatchRace, rec), 1);
}

TEST(ChartStore, WithoutASecondRunAMissingKeyIsNotFound) {
  TempDir dir;
  // The missing race 2 falls between the two entries of the first run, and there is no second run
  // to go on to.
  DatabaseImage image = DatabaseImage::Build(RacesDraft({{100, 2, 1, 1}, {100, 2, 3, 1}}, 0));
  image.WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  Record32 rec;
  EXPECT_EQ(charts.Runs().second, 0);
  EXPECT_LT(charts.FindChartKey(MakeChartKey(100, 2, 2, 0), kMatchRace, rec), 1);
}

TEST(ChartStore, ARecordNumberBeyondTheFormatsRangeIsNotFound) {
  TempDir dir;
  DatabaseImage image = DatabaseImage::Build(RacesDraft({{100, 2, 1, 4}, {100, 2, 2, 1}}, 0));
  int64_t at = MapPositionOf(image, image.RaceKey(0));
  // Record number 4194301: with line index 3 the start would be record 2^22.
  const uint32_t record = kChartRecordLimit - 3;
  // The record number takes bytes 4 to 7 of a map entry, after the key, low byte first: 4194301 is
  // 0x3FFFFD and is written as FD FF 3F 00.
  for (int b = 0; b < 4; ++b)
    image.SetByte("CHART.MAP", at, kChartMapEntrySize, 4 + b, static_cast<uint8_t>(record >> (8 * b)));
  image.WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  Record32 rec;
  EXPECT_EQ(charts.FindChartKey(WithLineIndex(image.RaceKey(0), 3), kMatchStart, rec), kChartNotFound);
  // Line 2 gives record 4194303, which is in range: the store reads it and the file is too short.
  EXPECT_THROW(charts.FindChartKey(WithLineIndex(image.RaceKey(0), 2), kMatchStart, rec), StoreError);
}

TEST(ChartStore, ACacheSlotWhoseEntryBeginsWithZeroIsReadAtEveryUse) {
  // Days below 256 give keys whose first byte is 0; map position 128 falls in one.
  // Between two searches for its key, the entry at 128 is pointed at another race in
  // the file itself: a search that reads the entry again finds that race, one that is
  // served from the map cache finds the first one again.
  auto build = [](DayNumber first_day) {
    // Ten races a day on tracks 2 and 3, five each, in rising key order. Position 128 is therefore
    // race 4 on track 3, twelve days after the first day.
    std::vector<RaceAt> races;
    for (int i = 0; i < 300; ++i)
      races.push_back({static_cast<DayNumber>(first_day + i / 10), 2 + i % 10 / 5, 1 + i % 5, 1});
    return DatabaseImage::Build(RacesDraft(races, 0));
  };
  // The first round has days 10 to 39, all below 256, and the second has days from 20000 on, where
  // the same steps must give the opposite result.
  for (DayNumber first_day : {DayNumber{10}, DayNumber{20000}}) {
    TempDir dir;
    DatabaseImage image = build(first_day);
    image.WriteTo(dir.path().string());
    Charts charts;
    charts.OpenChartStore(dir.prefix());
    ChartKey at128 = charts.ReadChartMapEntry(128).key;
    Record32 rec;
    // This search fills the cache wherever the entry may be kept, so it must come before the
    // change to the file.
    const int32_t first = charts.FindChartKey(at128, kMatchRace, rec);
    ASSERT_EQ(DecodeRaceHeader(rec).key, at128);
    const int32_t other = static_cast<int32_t>(image.RaceHeaderRecord(0));
    ASSERT_NE(other, first);
    uint8_t record_number[4];
    EncodeLittle32(record_number, static_cast<uint32_t>(other));
    // Only the record number changes. The key in front of it stays, so the second search still
    // ends at position 128, and the store stays open throughout.
    testing::InPlaceWriter(dir.path() / "CHART.MAP").Write(128 * kChartMapEntrySize + 4, record_number, 4);

    const int32_t second = charts.FindChartKey(at128, kMatchRace, rec);
    if (first_day < 256) {
      EXPECT_EQ(second, other) << "an entry beginning with 0 is never served from the cache";
      EXPECT_EQ(DecodeRaceHeader(rec).key, image.RaceKey(0));
    } else {
      EXPECT_EQ(second, first) << "a filled slot is served from the cache";
      EXPECT_EQ(DecodeRaceHeader(rec).key, at128);
    }
  }
}

TEST(ChartStore, DateRangeAndCalendar) {
  TempDir dir;
  // Three days, two tracks, one of them 64 and above; the newest day in the second run.
  std::vector<RaceAt> races = {{200, 5, 1, 1}, {200, 70, 1, 1}, {201, 70, 1, 1}, {201, 70, 2, 1},
                               {203, 5, 1, 1}, {203, 5, 2, 1}};
  DatabaseImage::Build(RacesDraft(races, 2)).WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  // The range spans both runs: day 200 comes from the first and day 203 from the second.
  ChartDateRange range = charts.ReadChartDateRange();
  EXPECT_EQ(range.first, 200);
  EXPECT_EQ(range.latest, 203);
  RaceCalendar cal = charts.BuildRaceCalendar();
  ASSERT_EQ(cal.Count(), 3u);
  struct Row {
    DayNumber day;
    std::vector<int> tracks;
  };
  // Newest day first, with no row for day 202, which has no race. A mark is 1 however many races a
  // track has: track 70 runs two races on day 201 and is still marked once.
  std::vector<Row> want = {{203, {5}}, {201, {70}}, {200, {5, 70}}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cal.rows[i].day, want[i].day);
    for (int t = 0; t < 128; ++t)
      EXPECT_EQ(cal.rows[i].marks[t], std::count(want[i].tracks.begin(), want[i].tracks.end(), t)) << t;
  }
}

TEST(ChartStore, CalendarOfAMapBeyondSixteenBitsHoldsEveryDay) {
  TempDir dir;
  // 700 days of ten tracks with ten races each make 70000 map entries. The races have no starters,
  // which keeps the chart file small.
  std::vector<RaceAt> races;
  for (int d = 0; d < 700; ++d)
    for (int t : {1, 2, 3, 4, 5, 64, 65, 66, 67, 68})
      for (int r = 1; r <= 10; ++r) races.push_back({static_cast<DayNumber>(18000 + d), t, r, 0});
  ASSERT_GT(races.size(), 65535u);
  DatabaseImage::Build(RacesDraft(races, 1000)).WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  RaceCalendar cal = charts.BuildRaceCalendar();
  ASSERT_EQ(cal.Count(), 700u);
  // The last day is 18000 + 699 = 18699, and it lies in the second run, which takes the newest
  // 1000 races, or ten days.
  EXPECT_EQ(cal.rows.front().day, 18699);
  EXPECT_EQ(cal.rows.back().day, 18000);
  EXPECT_EQ(cal.rows.back().marks[68], 1);
  EXPECT_EQ(cal.rows.back().marks[6], 0);
}

TEST(ChartStore, AMapBeyondTheCacheRangeIsSearchedWhole) {
  TempDir dir;
  std::vector<RaceAt> races;
  // A hundred races a day: ten tracks with races 0 to 9 on each, over 6000 days, in rising key
  // order.
  for (int i = 0; i < 600000; ++i)
    races.push_back({static_cast<DayNumber>(10000 + i / 100), 1 + (i / 10) % 10, i % 10, 0});
  DatabaseImage image = DatabaseImage::Build(RacesDraft(races, 30000));
  image.WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  ASSERT_EQ(charts.Runs().first, 570000);
  Record32 rec;
  // The positions stand on both sides of two borders: 524287 and 524288 around 2^19, and 569999
  // and 570000 where the first run ends and the second begins.
  for (size_t i : {size_t{0}, size_t{524287}, size_t{524288}, size_t{550001}, size_t{569999},
                   size_t{570000}, size_t{599999}}) {
    EXPECT_EQ(charts.FindChartKey(image.RaceKey(i), kMatchRace, rec), image.RaceHeaderRecord(i)) << i;
    // Twice: the second time through the filled cache.
    EXPECT_EQ(charts.FindChartKey(image.RaceKey(i), kMatchRace, rec), image.RaceHeaderRecord(i)) << i;
  }
  // The last day and the highest track, with a race number above the 9 in use, give a key that
  // sorts after every entry.
  EXPECT_LT(charts.FindChartKey(MakeChartKey(10000 + 5999, 10, 11, 0), kMatchRace, rec), 1);
}

TEST(ChartStore, ReopeningForgetsTheEarlierFiles) {
  TempDir a, b;
  std::vector<RaceAt> one, two;
  // Both lists use the same days, track and race, so their keys are equal, but two starters
  // instead of one move the record numbers apart. An entry left over from the first folder would
  // match the key and give a wrong record.
  for (int i = 0; i < 400; ++i) {
    one.push_back({static_cast<DayNumber>(15000 + i), 2, 1, 1});
    two.push_back({static_cast<DayNumber>(15000 + i), 2, 1, 2});
  }
  two.insert(two.begin(), {14000, 2, 1, 1});  // shifts every map position by one
  DatabaseImage image_a = DatabaseImage::Build(RacesDraft(one));
  DatabaseImage image_b = DatabaseImage::Build(RacesDraft(two));
  image_a.WriteTo(a.path().string());
  image_b.WriteTo(b.path().string());
  Charts charts;
  charts.OpenChartStore(a.prefix());
  Record32 rec;
  // Fills the caches with entries of the first folder; the results do not matter here.
  for (size_t i = 0; i < one.size(); i += 7) charts.FindChartKey(image_a.RaceKey(i), kMatchRace, rec);
  charts.OpenChartStore(b.prefix());
  // Looks up every race of the second folder. Race i + 1 here has the key that race i had in the
  // first folder.
  for (size_t i = 0; i < two.size(); ++i)
    ASSERT_EQ(charts.FindChartKey(image_b.RaceKey(i), kMatchRace, rec), image_b.RaceHeaderRecord(i)) << i;
}

}  // namespace
}  // namespace turfbook
