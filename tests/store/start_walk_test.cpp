// SPDX-License-Identifier: MIT
#include "store/start_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "store/coding.h"

namespace turfbook {
namespace {

using testing::TempDir;

// Builds a database in which one horse has five linked starts, then checks which of them
// WalkStarts visits, in what order, and what ends the walk. Walk passes a visitor that notes each
// start and answers with the key of the start before it, taken from the starter record, so the
// links in CHART.IDX drive the walk. Tests that alter a link edit image_ and then call Write,
// which rewrites the files and reopens the store; without it the walk would still follow the old
// chain.
constexpr uint32_t kRunner = 1;
// The ten-day gaps leave room for days without a race, such as 17005, and for cut-off dates
// between two starts, such as 17015.
constexpr DayNumber kDays[] = {17000, 17010, 17020, 17030, 17040};

// Horse 1 runs once on each of five days (third of three starters); horses 2 and 3
// run beside it. Races on other days and tracks keep its races apart in the map.
DatabaseDraft FiveStartsDraft() {
  DatabaseDraft draft;
  draft.trainers.push_back({1, "TRAINER ONE", {}});
  draft.jockeys.push_back({1, "JOCKEY ONE", {}});
  for (uint32_t n = 1; n <= 3; ++n) draft.horses.push_back({n, testing::NameFor("H ", n), 1, 1, 0, {}});
  for (DayNumber day : kDays) {
    // Each day adds two races, track 2 first, so the runner's race on kDays[i] has index 2 * i in
    // the draft. The race at track 9 has no starters.
    for (int track : {2, 9}) {
      RaceDraft race;
      race.day = day;
      race.track = track;
      race.race = 4;
      if (track == 2)
        for (uint32_t h : {2u, 3u, kRunner}) race.starters.push_back({h, 1, 1, {}, 0, {}, 120});
      draft.races.push_back(race);
    }
  }
  draft.second_run_races = 3;
  return draft;
}

class StartWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = DatabaseImage::Build(FiveStartsDraft());
    Write();
  }
  void Write() {
    // Close before the files are replaced, then open again on the new ones. SetUp gets here before
    // any store is open, so closing has to work then too.
    charts_.CloseChartStore();
    image_.WriteTo(dir_.path().string());
    charts_.OpenChartStore(dir_.prefix());
  }
  // The runner's start on day kDays[i]: race 2 * i of the draft, line 3.
  ChartKey StartKey(size_t i) const { return WithLineIndex(image_.RaceKey(2 * i), 3); }
  ChartKey Latest() const { return StartKey(4); }

  struct Walked {
    std::vector<ChartKey> keys;
    std::vector<int32_t> found;
    int visited = 0;
  };
  Walked Walk(ChartKey latest, DayNumber first, int limit, int kind,
              ChainGuard guard = ChainGuard::kLimit, int stop_after = -1) {
    Walked w;
    w.visited = WalkStarts(
        charts_, latest, first, limit, kind,
        [&](const WalkedStart& start) {
          EXPECT_EQ(start.index, static_cast<int>(w.keys.size()));
          w.keys.push_back(start.key);
          w.found.push_back(start.found);
          // Checked after the start is noted, so the start that ends the walk still counts:
          // stop_after = 2 gives two visits. The default of -1 never equals a size.
          if (static_cast<int>(w.keys.size()) == stop_after) return kNoStart;
          // For a race match the starter record is the caller's to read.
          const Record32 starter =
              kind == kMatchStart ? start.record
                                  : charts_.ReadChartRecord(start.found + KeyLineIndex(start.key));
          return DecodeStarterRecord(starter).previous;
        },
        guard);
    return w;
  }

  TempDir dir_;
  DatabaseImage image_;
  Charts charts_;
};

TEST_F(StartWalk, VisitsTheChainNewestFirstWithTheRecordsFound) {
  const Walked starts = Walk(Latest(), 0, 30, kMatchStart);
  ASSERT_EQ(starts.visited, 5);
  const Walked races = Walk(Latest(), 0, 30, kMatchRace);
  ASSERT_EQ(races.visited, 5);
  for (size_t i = 0; i < 5; ++i) {
    const size_t race = 2 * (4 - i);
    EXPECT_EQ(starts.keys[i], StartKey(4 - i));
    EXPECT_EQ(starts.found[i], image_.StarterRecordNumber(race, 3));
    EXPECT_EQ(races.keys[i], StartKey(4 - i));
    EXPECT_EQ(races.found[i], image_.RaceHeaderRecord(race));
  }
}

TEST_F(StartWalk, EndsAtTheLimitTheFirstChartDateTheVisitorOrAMissingStart) {
  struct Case {
    const char* what;
    ChartKey latest;
    DayNumber first;
    int limit;
    int stop_after;
    int visited;
  };
  const ChartKey unknown = WithLineIndex(MakeChartKey(17005, 2, 4, 0), 3);
  // The first chart date is inclusive: 17010 keeps the start on that day and gives four visits,
  // while 17015 leaves 17020, 17030 and 17040. Both match kinds must give the same count for each
  // case.
  const Case cases[] = {
      {"limit", Latest(), 0, 3, -1, 3},
      {"limit of none", Latest(), 0, 0, -1, 0},
      {"first chart date", Latest(), 17015, 30, -1, 3},
      {"first chart date on a start's day", Latest(), 17010, 30, -1, 4},
      {"first chart date after the latest start", Latest(), 17041, 30, -1, 0},
      {"visitor gives the end marker", Latest(), 0, 30, 2, 2},
      {"no latest start", kNoStart, 0, 30, -1, 0},
      {"a day of 0xFFFF", 0xFFFF0063u, 0, 30, -1, 0},
      {"a race the map does not hold", unknown, 0, 30, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.latest, c.first, c.limit, kMatchStart, ChainGuard::kLimit, c.stop_after).visited,
              c.visited)
        << c.what;
    EXPECT_EQ(Walk(c.latest, c.first, c.limit, kMatchRace, ChainGuard::kLimit, c.stop_after).visited,
              c.visited)
        << c.what;
  }
}

TEST_F(StartWalk, StopsAtAStartThatIsNotInTheMap) {
  // The second-newest start links to a race that is not in CHART.MAP.
  const int64_t record = image_.StarterRecordNumber(6, 3);
  const ChartKey unknown = WithLineIndex(MakeChartKey(17005, 2, 4, 0), 3);
  // Bytes 4 to 7 of a starter record hold the key of the previous start, highest byte first, so b
  // = 0 writes the top eight bits.
  for (size_t b = 0; b < 4; ++b)
    image_.SetByte("CHART.IDX", record, 32, 4 + b, static_cast<uint8_t>(unknown >> (24 - 8 * b)));
  Write();
  EXPECT_EQ(Walk(Latest(), 0, 30, kMatchStart).visited, 2);
}

TEST_F(StartWalk, ALoopingChainEndsAtTheLimitOrAtTheFirstKeyThatIsNotOlder) {
  // The oldest start names the latest one as the start before it.
  const int64_t oldest = image_.StarterRecordNumber(0, 3);
  for (size_t b = 0; b < 4; ++b)
    image_.SetByte("CHART.IDX", oldest, 32, 4 + b, static_cast<uint8_t>(Latest() >> (24 - 8 * b)));
  Write();
  // A round takes five visits, so keys 0, 5 and 10 are the latest start and key 11 is the one
  // before it. Only the limit of 12 ends this walk.
  const Walked round = Walk(Latest(), 0, 12, kMatchStart);
  ASSERT_EQ(round.visited, 12);
  EXPECT_EQ(round.keys[5], Latest());
  EXPECT_EQ(round.keys[11], StartKey(3));
  // With this guard the walk ends after the oldest start, because the link back to the latest one
  // is a newer key.
  EXPECT_EQ(Walk(Latest(), 0, 12, kMatchStart, ChainGuard::kOlderKeys).visited, 5);
  EXPECT_EQ(Walk(Latest(), 0, 12, kMatchRace, ChainGuard::kOlderKeys).visited, 5);
}

}  // namespace
}  // namespace turfbook
