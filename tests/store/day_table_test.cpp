// SPDX-License-Identifier: MIT
// The chart map's day table must give every look-up what the halving of the whole map
// gives: the same record for every race and start in either run, the same answer for
// keys that are not there, and the same errors for a map that is short, out of order,
// or cut short while open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "store/charts.h"
#include "store/store_error.h"

namespace turfbook {
namespace {

using testing::InPlaceWriter;
using testing::RaceAt;
using testing::TempDir;

// About 1,300 races (a CHART.MAP of some 10 KB) on 60 days with gaps between them, at
// tracks below and above 64, 1 to 4 starters each; the newest 70 races form the
// second run, so that one day has races in both runs.
DatabaseImage Build(DayNumber first_day = 18000) {
  std::vector<RaceAt> races;
  const int tracks[] = {1, 9, 40, 64, 70, 127};
  for (int d = 0; d < 60; ++d)
    for (int t = 0; t < 6; ++t)
      if ((d + t) % 4 != 0)
        for (int r = 1; r <= 1 + (d * 5 + t) % 15; ++r)
          races.push_back({static_cast<DayNumber>(first_day + d * 3 + d % 2), tracks[t], r, 1 + (d + r + t) % 4});
  return DatabaseImage::Build(testing::RacesDraft(races, 70));
}

// The keys to look up: each race with every line index up to one beyond its starters,
// and keys that are not there (another race number, another track, a day between two
// days of races, days before and after all of them, the last day there can be).
std::vector<ChartKey> KeysOf(const DatabaseImage& image) {
  std::vector<ChartKey> keys;
  const std::vector<uint8_t>& map = image.files.at("CHART.MAP");
  for (size_t p = 1; p * 8 < map.size(); ++p) {
    const ChartKey race = DecodeBig32(&map[p * 8]);
    for (int line = 0; line <= 5; ++line) keys.push_back(WithLineIndex(race, line));
    keys.push_back(race ^ (1u << 8));   // race number + 8
    keys.push_back(race ^ (1u << 13));  // another track
    keys.push_back(race + (1u << 16));  // the next day
  }
  const DayNumber first = KeyDay(DecodeBig32(&map[8]));
  for (const DayNumber day : {DayNumber(first - 1), DayNumber(0), DayNumber(first + 400), DayNumber(0xFFFE)})
    keys.push_back(MakeChartKey(day, 9, 1, 1));
  return keys;
}

// What a look-up gives: the record number and the record found, or the error.
std::string Outcome(Charts& charts, ChartKey key, int kind) {
  Record32 record{};
  try {
    const int32_t got = charts.FindChartKey(key, kind, record);
    std::string s = std::to_string(got);
    if (got > 0) s.append(record.begin(), record.end());
    return s;
  } catch (const StoreError& e) {
    return std::string("error: ") + e.what();
  }
}

// Every key of `keys` looked up through the day table and through the halving alone.
void ExpectSameOutcomes(Charts& with_table, Charts& halving, const std::vector<ChartKey>& keys) {
  for (const ChartKey key : keys)
    for (const int kind : {kMatchRace, kMatchStart})
      ASSERT_EQ(Outcome(with_table, key, kind), Outcome(halving, key, kind)) << std::hex << key << " kind " << kind;
}

class DayTable : public ::testing::Test {
 protected:
  void Open() {
    with_table_.OpenChartStore(dir_.prefix());
    with_table_.BuildDayTable();
    halving_.OpenChartStore(dir_.prefix());
  }
  std::string MapPath() const { return (dir_.path() / "CHART.MAP").string(); }
  TempDir dir_;
  Charts with_table_;
  Charts halving_;
};

TEST_F(DayTable, EveryKeyOfBothRunsGivesWhatTheHalvingGives) {
  const DatabaseImage image = Build();
  image.WriteTo(dir_.path().string());
  Open();
  ASSERT_TRUE(with_table_.HasDayTable());
  ASSERT_EQ(with_table_.Runs().second, 70);
  ExpectSameOutcomes(with_table_, halving_, KeysOf(image));
  // Every race is found, at the record the writer put it.
  Record32 record;
  for (size_t i = 0; i < 1300; i += 13)
    ASSERT_EQ(with_table_.FindChartKey(image.RaceKey(i), kMatchRace, record), image.RaceHeaderRecord(i));

  // Another database written over it is looked up through a table made anew.
  const DatabaseImage other = Build(21000);
  other.WriteTo(dir_.path().string());
  with_table_.Revalidate();
  halving_.Revalidate();
  ASSERT_TRUE(with_table_.HasDayTable());
  ExpectSameOutcomes(with_table_, halving_, KeysOf(other));
  ASSERT_LT(with_table_.FindChartKey(image.RaceKey(0), kMatchRace, record), 1);
}

// A map the table cannot be trusted on gets none, and every look-up gives what the
// halving gives on it, errors included.
TEST_F(DayTable, AMapThatIsShortOrOutOfOrderGetsNoTable) {
  const DatabaseImage image = Build();
  const std::vector<uint8_t>& map = image.files.at("CHART.MAP");
  const struct {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } damages[] = {
      // The first run's count names 40 entries more than the file holds.
      {"counts beyond the file", 0, [&] {
         std::vector<uint8_t> count(4);
         EncodeLittle32(count.data(), DecodeLittle32(&map[0]) + 40);
         return count;
       }()},
      // Entries 100 and 101 of the first run swapped.
      {"two entries swapped", 100 * 8, [&] {
         std::vector<uint8_t> swapped(map.begin() + 101 * 8, map.begin() + 102 * 8);
         swapped.insert(swapped.end(), map.begin() + 100 * 8, map.begin() + 101 * 8);
         return swapped;
       }()},
      // An entry of the second run with the key of the entry before it.
      {"a race twice", map.size() - 16, std::vector<uint8_t>(map.end() - 24, map.end() - 20)},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    image.WriteTo(dir_.path().string());
    InPlaceWriter(MapPath()).Write(damage.offset, damage.bytes.data(), damage.bytes.size());
    Open();
    EXPECT_FALSE(with_table_.HasDayTable());
    ExpectSameOutcomes(with_table_, halving_, KeysOf(image));
  }
}

TEST_F(DayTable, AMapCutShortWhileOpenRaisesTheHalvingsErrors) {
  const DatabaseImage image = Build();
  image.WriteTo(dir_.path().string());
  Open();
  ASSERT_TRUE(with_table_.HasDayTable());
  ASSERT_EQ(truncate(MapPath().c_str(), 4096), 0);
  // Not yet revalidated: the table still stands, the map under it is gone.
  const std::vector<ChartKey> keys = KeysOf(image);
  ExpectSameOutcomes(with_table_, halving_, keys);
  Record32 record;
  EXPECT_THROW(with_table_.FindChartKey(image.RaceKey(1200), kMatchRace, record), StoreError);
  // Revalidated: the counts now overrun the file, so there is no table.
  with_table_.Revalidate();
  halving_.Revalidate();
  EXPECT_FALSE(with_table_.HasDayTable());
  ExpectSameOutcomes(with_table_, halving_, keys);
}

}  // namespace
}  // namespace turfbook
