// SPDX-License-Identifier: MIT
// A tiny sample database written by the real program and read back through the
// store: every record is where the pages will look for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "reports/figures.h"
#include "run_sampledb.h"
#include "store/stores.h"
#include "store/text.h"
#include "store/tracks.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

using turfbook::testing::ProgramRun;
using turfbook::testing::RunSampledb;
using turfbook::testing::TempDir;

// A lookup that gives this name counts as "no such person" in the tests below; the byte 0x7F is
// the house sign in CP437.
const std::string kNoPerson(48, '\x7F');

struct Race {
  ChartMapEntry entry;
  RaceHeader header;
  std::vector<StarterRecord> starters;
  RaceTrailer trailer;
};

// One start of a horse, as its chain gives it.
struct Start {
  // The two pointers lead into races_, so a Start is valid while that vector is left unchanged;
  // TearDownTestSuite() clears it.
  ChartKey key = 0;
  const Race* race = nullptr;
  const StarterRecord* starter = nullptr;
};

// The program runs once for the whole suite, and the tests share the opened stores and the decoded
// races through static members. They have to leave both as they found them, or the result of one
// test would depend on another.
class TinyDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const ProgramRun run = RunSampledb(
        {"--scale", "tiny", "--seed", "7", "--today", "2025-06-15", (dir_->path() / "Data").string()});
    if (run.status != 0) {
      // The error is kept for SetUp(), which fails each test with it. The early return leaves
      // stores_ empty, so no test body may run after it.
      setup_error_ = "sampledb failed with status " + std::to_string(run.status) + ": " + run.err;
      return;
    }
    stores_ = std::make_unique<RacingStores>();
    stores_->OpenForTurfbook(dir_->prefix() + "Data/");
    const Charts& charts = stores_->charts;
    const RunCounts runs = charts.Runs();
    // Map positions count from 1 and go through the first run and then the second, so races_ is in
    // map order, which need not be the order of the blocks in the chart file.
    for (int64_t p = 1; p <= runs.first + runs.second; ++p) {
      Race race;
      race.entry = charts.ReadChartMapEntry(p);
      // The header has to be decoded first, because its starter count tells how many records
      // follow. With the header at record 1 and 8 starters, the starters are records 2 to 9, the
      // trailer is 10, and the next block can begin at 11.
      race.header = DecodeRaceHeader(charts.ReadChartRecord(race.entry.record));
      for (int line = 1; line <= race.header.starters; ++line)
        race.starters.push_back(DecodeStarterRecord(charts.ReadChartRecord(race.entry.record + line)));
      race.trailer =
          DecodeRaceTrailer(charts.ReadChartRecord(race.entry.record + race.header.starters + 1));
      races_.push_back(std::move(race));
    }
  }
  static void TearDownTestSuite() {
    // The stores are missing when the program failed. Otherwise they are closed and released
    // before dir_, the folder that holds their files.
    if (stores_) stores_->CloseForTurfbook();
    stores_.reset();
    dir_.reset();
    races_.clear();
  }
  // A fatal failure in SetUp() makes GoogleTest skip the test body, which keeps Stores() from
  // dereferencing an empty pointer.
  void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }

  static RacingStores& Stores() { return *stores_; }

  // Every horse record position with the horse's starts, newest first, following
  // the chain from the latest-start key.
  static std::map<uint32_t, std::vector<Start>> Chains() {
    // Maps each starter's key to its race and record, so a chain can be followed in memory without
    // a search in the chart file.
    std::map<ChartKey, std::pair<const Race*, const StarterRecord*>> by_key;
    for (const Race& r : races_)
      for (const StarterRecord& s : r.starters) by_key[s.key] = {&r, &s};
    std::map<uint32_t, std::vector<Start>> chains;
    Horses& horses = stores_->horses;
    for (int64_t p = 1; p <= horses.RecordCount(); ++p) {
      const HorseRecord h = horses.ReadHorseRecord(p);
      auto& chain = chains[h.number];
      // A chain ends at kNoStart or at a start older than the first day of the data, for which no
      // record is expected. A key missing within the data also ends it, without a failure;
      // EveryHorsesChainRunsFromItsLatestStartToItsFirst is the test that reports such a key.
      for (ChartKey k = h.latest_start; k != kNoStart && KeyDay(k) >= stores_->dates.first;) {
        auto it = by_key.find(k);
        if (it == by_key.end()) break;
        chain.push_back({k, it->second.first, it->second.second});
        k = it->second.second->previous;
      }
    }
    return chains;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<RacingStores> stores_;
  static std::vector<Race> races_;
  static std::string setup_error_;
};

std::unique_ptr<TempDir> TinyDatabase::dir_;
std::unique_ptr<RacingStores> TinyDatabase::stores_;
std::vector<Race> TinyDatabase::races_;
std::string TinyDatabase::setup_error_;

TEST_F(TinyDatabase, RaceBlocksAreWellFormedAndFillTheChartFile) {
  std::vector<const Race*> by_record;
  for (const Race& r : races_) by_record.push_back(&r);
  // races_ follows the map, so the blocks are put in file order before they are checked for gaps.
  std::sort(by_record.begin(), by_record.end(),
            [](const Race* a, const Race* b) { return a->entry.record < b->entry.record; });
  int64_t expected = 1;
  for (const Race* r : by_record) {
    SCOPED_TRACE("race at record " + std::to_string(r->entry.record) + " " +
                 LongDateText(KeyDay(r->entry.key)) + RaceLabel(KeyLowWord(r->entry.key)));
    // Fatal, since after one gap or overlap each later position would be off as well.
    ASSERT_EQ(r->entry.record, expected) << "blocks must follow each other without a gap";
    EXPECT_EQ(r->header.key, WithLineIndex(r->entry.key, 0));
    ASSERT_GE(r->header.starters, 5);
    ASSERT_LE(r->header.starters, 16);
    for (int line = 1; line <= r->header.starters; ++line) {
      const StarterRecord& s = r->starters[static_cast<size_t>(line - 1)];
      EXPECT_EQ(s.key, WithLineIndex(r->entry.key, line));
      // Position 0 passes too: it marks a starter that did not finish.
      EXPECT_LE(s.FinishPosition(), r->header.starters);
    }
    const std::string code = ClassCode(r->trailer.class_flags, r->trailer.price);
    // The codes are four characters padded with blanks, hence "MSW " and "H   ". A search from
    // position 0 with rfind tests for a prefix, so A and S may be followed by anything, while M, C
    // and H need a digit from 1 to 9.
    const bool known = code == "MSW " || code.rfind("A", 0) == 0 || code.rfind("S", 0) == 0 ||
                       code == "H   " || ((code[0] == 'M' || code[0] == 'C' || code[0] == 'H') &&
                                           code[1] >= '1' && code[1] <= '9');
    EXPECT_TRUE(known) << "class code \"" << code << "\"";
    // Winning times between 10.5 and 14.5 seconds a furlong on the flat.
    const int per_furlong = r->header.final_time * 220 / r->header.distance;
    EXPECT_GE(per_furlong, 1050);
    EXPECT_LE(per_furlong, 1450);
    if (r->header.Turf()) {
      EXPECT_LE(r->header.Condition(), 4) << "turf has five goings";
    }
    // The 2 stands for the header and the trailer.
    expected += r->header.starters + 2;
  }
  // The blocks start at record 1, so the file's count is one more than the records in all blocks:
  // a single race with 5 starters would make 1 + 7 = 8.
  EXPECT_EQ(expected, Stores().charts.ChartFile().RecordCount());
}

TEST_F(TinyDatabase, BothRunsOfEveryIndexAreSortedAndTheSecondHoldsTheNewest) {
  Charts& charts = Stores().charts;
  const RunCounts map_runs = charts.Runs();
  // Both runs must hold something, or the comparison across their border would read a position
  // outside the map.
  ASSERT_GT(map_runs.first, 0);
  ASSERT_GT(map_runs.second, 0);
  for (int64_t p = 2; p <= map_runs.first + map_runs.second; ++p) {
    // The first entry of the second run has its predecessor in the other run; that pair is checked
    // after the loop with a message of its own.
    if (p == map_runs.first + 1) continue;
    EXPECT_LT(charts.ReadChartMapEntry(p - 1).key, charts.ReadChartMapEntry(p).key) << "map position " << p;
  }
  EXPECT_LT(charts.ReadChartMapEntry(map_runs.first).key, charts.ReadChartMapEntry(map_runs.first + 1).key)
      << "the second run holds the newest races";

  Horses& horses = Stores().horses;
  const RunCounts horse_runs = horses.Runs();
  ASSERT_GT(horse_runs.first, 0);
  ASSERT_GT(horse_runs.second, 0);
  // Start values that the first number of each run replaces, whatever it is.
  uint32_t highest_first = 0, lowest_second = UINT32_MAX;
  std::string previous;
  for (int64_t p = 1; p <= horse_runs.first + horse_runs.second; ++p) {
    const HorseRecord h = horses.ReadHorseRecord(p);
    const std::string name = UnpackName(h.packed_name, kHorseNameChars);
    // Names begin again from the front of the alphabet in the second run, so there is no order
    // across the border. At position 1 the comparison is with an empty string, which sorts before
    // any name.
    if (p != horse_runs.first + 1) {
      EXPECT_LT(previous, name) << "horse position " << p;
    }
    previous = name;
    if (p <= horse_runs.first) highest_first = std::max(highest_first, h.number);
    else lowest_second = std::min(lowest_second, h.number);
  }
  EXPECT_LT(highest_first, lowest_second) << "the horses first seen lately form the second run";

  // The casts give both elements the same pointer type, which the braced list needs to be deduced.
  for (Registry* registry : {static_cast<Registry*>(&Stores().trainers),
                             static_cast<Registry*>(&Stores().jockeys)}) {
    const RunCounts runs = registry->Runs();
    ASSERT_GT(runs.first, 0);
    ASSERT_GT(runs.second, 0);
    PersonEntry before, entry;
    registry->ReadRegistryRecord(1, &before);
    for (int64_t p = 2; p <= runs.first + runs.second; ++p) {
      registry->ReadRegistryRecord(static_cast<uint32_t>(p), &entry);
      if (p != runs.first + 1) {
        EXPECT_LT(before.name, entry.name) << "registry position " << p;
      }
      before = entry;
    }
  }
}

TEST_F(TinyDatabase, EveryHorsesChainRunsFromItsLatestStartToItsFirst) {
  Charts& charts = Stores().charts;
  Horses& horses = Stores().horses;
  size_t starters = 0;
  // The number of starter records in the file, to be compared with the number of starts reached
  // through the chains.
  for (const Race& r : races_) starters += r.starters.size();
  size_t walked = 0, ending_before_the_data = 0;
  Record32 buffer{};
  for (int64_t p = 1; p <= horses.RecordCount(); ++p) {
    const HorseRecord h = horses.ReadHorseRecord(p);
    SCOPED_TRACE(UnpackName(h.packed_name, kHorseNameChars));
    ChartKey key = h.latest_start;
    ASSERT_NE(key, kNoStart) << "every horse of the index has run";
    // Lies above every 16-bit day number, so the latest start passes the first comparison.
    uint32_t later_day = 0x10000;
    size_t starts = 0;
    while (key != kNoStart && KeyDay(key) >= Stores().dates.first) {
      // Searched through the store's own lookup, not through races_, so this also tests that each
      // chained key can be found in the chart file. The record is then decoded from the buffer the
      // search filled.
      ASSERT_GE(charts.FindChartKey(key, kMatchStart, buffer), 1) << "key " << std::hex << key;
      const StarterRecord s = DecodeStarterRecord(buffer);
      ASSERT_EQ(s.key, key);
      // Since each step must belong to this horse, two horses cannot count the same record, and
      // the totals compared at the end are meaningful.
      ASSERT_EQ(s.horse, h.number);
      // The strict comparison also guarantees that the walk ends, because a chain that turned back
      // on itself would fail here.
      ASSERT_LT(KeyDay(key), later_day) << "each start lies before the later one";
      later_day = KeyDay(key);
      ++starts;
      key = s.previous;
    }
    // The loop stopped on a real key, so that start is older than the data.
    if (key != kNoStart) ++ending_before_the_data;
    EXPECT_GE(starts, 1u);
    walked += starts;
  }
  // Each starter record lies on exactly one chain, so no start is skipped.
  EXPECT_EQ(walked, starters);
  EXPECT_GT(ending_before_the_data, 0u) << "horses that raced before the data keep that key";
}

TEST_F(TinyDatabase, EveryStarterNamesItsHorseTrainerAndJockey) {
  Horses& horses = Stores().horses;
  for (const Race& r : races_) {
    for (const StarterRecord& s : r.starters) {
      SCOPED_TRACE(RaceLabel(KeyLowWord(s.key)));
      HorseRecord h;
      // An empty name means that no horse has this number.
      EXPECT_FALSE(horses.HorseNameByNumber(s.horse, &h).empty()) << "horse " << s.horse;
      EXPECT_NE(Stores().trainers.PersonNameByNumber(s.trainer), kNoPerson) << "trainer " << s.trainer;
      EXPECT_NE(Stores().jockeys.PersonNameByNumber(s.jockey), kNoPerson) << "jockey " << s.jockey;
    }
  }
  // Horse records carry a trainer and a jockey number of their own, so these are checked apart
  // from those in the starters.
  for (int64_t p = 1; p <= horses.RecordCount(); ++p) {
    const HorseRecord h = horses.ReadHorseRecord(p);
    EXPECT_NE(Stores().trainers.PersonNameByNumber(h.trainer), kNoPerson) << "horse record " << p;
    EXPECT_NE(Stores().jockeys.PersonNameByNumber(h.jockey), kNoPerson) << "horse record " << p;
  }
}

TEST_F(TinyDatabase, HorseListsNameOnlyHorsesThatRanForThePerson) {
  using Ran = std::map<uint32_t, std::set<uint32_t>>;  // person to the horses that ran for them
  // Built from the starter records alone, so the stored lists are checked against an independent
  // count.
  Ran trained, ridden;
  for (const Race& r : races_)
    for (const StarterRecord& s : r.starters) {
      trained[s.trainer].insert(s.horse);
      ridden[s.jockey].insert(s.horse);
    }
  for (auto [registry, ran] : {std::pair<Registry*, Ran*>{&Stores().trainers, &trained},
                               std::pair<Registry*, Ran*>{&Stores().jockeys, &ridden}}) {
    const RunCounts runs = registry->Runs();
    for (int64_t p = 1; p <= runs.first + runs.second; ++p) {
      const uint16_t number = registry->ReadRegistryRecord(static_cast<uint32_t>(p));
      const std::vector<int32_t> list = registry->ReadHorseList(number);
      // A person without a start gets an empty set from operator[], and the size check below then
      // demands an empty list.
      const std::set<uint32_t>& horses = (*ran)[number];
      std::set<int32_t> distinct(list.begin(), list.end());
      EXPECT_EQ(distinct.size(), list.size()) << "person " << number << " lists a horse twice";
      for (int32_t horse : list)
        EXPECT_TRUE(horses.count(static_cast<uint32_t>(horse)))
            << "person " << number << " lists horse " << horse << ", which never ran for them";
      // A month of data lists every horse, up to the 255 lines of the combination list.
      EXPECT_EQ(list.size(), std::min<size_t>(horses.size(), 255)) << "person " << number;
    }
  }
}

TEST_F(TinyDatabase, MaidenRacesAreRunByHorsesThatHaveNotWon) {
  size_t maiden_starts = 0;
  for (const auto& [number, chain] : Chains()) {
    bool won = false;
    // Chains() gives the newest start first, so the reverse walk goes through the career in the
    // order it was run.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      // The first letter covers both MSW and the maiden codes with a price, such as M25.
      if (ClassCode(it->race->trailer.class_flags, it->race->trailer.price)[0] == 'M') {
        ++maiden_starts;
        EXPECT_FALSE(won) << "horse " << number << " ran in a maiden race after a win";
      }
      // Set after the check, because a horse may win the maiden race itself; its next maiden start
      // is the error.
      if (it->starter->FinishPosition() == 1) won = true;
    }
  }
  // Guards against a database without maiden races, for which the loop would prove nothing.
  EXPECT_GT(maiden_starts, 0u);
}

TEST_F(TinyDatabase, FinishOrderAndMarginsFollowTheFigures) {
  for (const Race& r : races_) {
    SCOPED_TRACE(LongDateText(KeyDay(r.entry.key)) + RaceLabel(KeyLowWord(r.entry.key)));
    EXPECT_EQ(r.starters[0].margin, 0) << "the winner is no lengths behind itself";
    // 1000 is above any one-byte figure and 0 is the smallest margin, so the first starter passes
    // both comparisons.
    int figure = 1000, margin = 0;
    for (const StarterRecord& s : r.starters) {
      if (s.FinishPosition() == 0) continue;  // did not finish: placed last, no margin
      // The stored values can be compared directly because starters of one race share its par.
      // Equal figures are allowed, and so are equal margins below.
      EXPECT_LE(s.final_figure, figure) << "line " << KeyLineIndex(s.key);
      figure = s.final_figure;
      // The figure has already been checked; a missing margin is left out so that its high code
      // does not become the bound for the starters after it.
      if (IsExcessMissing(s.margin)) continue;
      EXPECT_GE(s.margin, margin) << "line " << KeyLineIndex(s.key);
      margin = s.margin;
    }
  }
}

TEST_F(TinyDatabase, NamesReadLikeRegistryNames) {
  Horses& horses = Stores().horses;
  for (int64_t p = 1; p <= horses.RecordCount(); ++p) {
    const HorseRecord h = horses.ReadHorseRecord(p);
    std::string name = UnpackName(h.packed_name, kHorseNameChars);
    // Removes the padding. For a name of blanks alone, npos + 1 is 0 and the whole string goes.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_LE(name.size(), 18u) << name;
    EXPECT_EQ(name.find("  "), std::string::npos) << name;
    // Two blanks separate three words; the check before it rules out double blanks, which would
    // spoil this count.
    EXPECT_LE(std::count(name.begin(), name.end(), ' '), 2) << name << " has more than three words";
  }
  std::map<std::string, int> surnames;
  for (Registry* registry : {static_cast<Registry*>(&Stores().trainers),
                             static_cast<Registry*>(&Stores().jockeys)}) {
    const RunCounts runs = registry->Runs();
    for (int64_t p = 1; p <= runs.first + runs.second; ++p) {
      PersonEntry e;
      registry->ReadRegistryRecord(static_cast<uint32_t>(p), &e);
      const size_t blank = e.name.find(' ');
      ASSERT_NE(blank, std::string::npos) << e.name;
      // In a name of one word the first blank is the start of the padding, so another blank would
      // follow it.
      EXPECT_NE(e.name[blank + 1], ' ') << "\"" << e.name << "\" is not LASTNAME FIRSTNAME";
      // Trainers and jockeys are counted together, so a surname may reach the required three
      // across both registries.
      ++surnames[e.name.substr(0, blank)];
    }
  }
  const int most = std::max_element(surnames.begin(), surnames.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                   })->second;
  EXPECT_GE(most, 3) << "common surnames are shared, so prefix searches give lists";
}

TEST_F(TinyDatabase, RacesAtATrackNumberedAbove63ReadBackAtThatTrack) {
  std::set<int> tracks;
  for (const Race& r : races_) tracks.insert(SplitKeyWord(KeyLowWord(r.entry.key)).track);
  // The set is ordered, so its last element is the highest track number. That one must be 64 or
  // more, which takes a seventh bit in the key word; a reader that kept six bits would give a
  // lower track.
  EXPECT_EQ(tracks.size(), 2u);
  EXPECT_GE(*tracks.rbegin(), 64);
  // Fifteen blanks are what a number without a track name gives.
  for (int t : tracks) EXPECT_NE(TrackName(t), std::string(15, ' ')) << "track " << t;
}

}  // namespace
}  // namespace turfbook
