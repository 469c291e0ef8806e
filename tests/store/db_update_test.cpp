// SPDX-License-Identifier: MIT
// The writer's daily update: appending races, horses and people to a database gives
// the very bytes a whole build writes with those entries as its second runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/db_reader.h"
#include "store/db_writer.h"
#include "store/store_error.h"
#include "store/stores.h"
#include "store/text.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Days 0..days-1 of two tracks; horse h runs on day d in race d % 3 when h % 3 == d % 3.
DatabaseDraft Racing(int days, uint32_t horses, uint16_t people) {
  DatabaseDraft d;
  for (uint32_t h = 1; h <= horses; ++h) {
    HorseDraft horse;
    horse.number = h;
    horse.name = "HORSE " + std::string(1, static_cast<char>('A' + h % 26)) + std::string(1, static_cast<char>('A' + h / 26));
    horse.foaling = static_cast<uint8_t>(h % 40);
    d.horses.push_back(horse);
  }
  for (uint16_t p = 1; p <= people; ++p) {
    const std::string name = "PERSON " + std::string(1, static_cast<char>('Z' - p % 26));
    d.trainers.push_back({p, "TRAINER " + name, {}});
    d.jockeys.push_back({p, "JOCKEY " + name, {}});
  }
  for (int day = 0; day < days; ++day) {
    for (int track : {7, 11}) {
      RaceDraft r;
      r.day = static_cast<DayNumber>(16000 + day);
      r.track = track;
      r.race = 1 + day % 3;
      r.distance = static_cast<uint16_t>(1320 + 110 * (day % 4));
      r.surface = static_cast<uint8_t>(day % 2);
      for (uint32_t h = 1; h <= horses; ++h) {
        if (h % 3 != static_cast<uint32_t>(day % 3) || (h % 2 == 0) != (track == 7)) continue;
        StarterDraft s;
        s.horse = h;
        s.trainer = static_cast<uint16_t>(1 + h % people);
        s.jockey = static_cast<uint16_t>(1 + (h + day) % people);
        s.final_figure = static_cast<uint8_t>(100 + h % 30);
        r.starters.push_back(s);
      }
      d.races.push_back(r);
    }
  }
  return d;
}

TEST(DatabaseUpdate, AppendedSecondRunsAreTheBytesOfAWholeBuild) {
  // The whole database, with its newest two days, newest horses and people as the
  // second runs.
  DatabaseDraft whole = Racing(10, 40, 8);
  for (uint32_t h = 41; h <= 44; ++h) whole.horses.push_back({h, "NEWCOMER " + std::string(1, static_cast<char>('A' + h - 41)), 0, 0, 3, {}});
  whole.trainers.push_back({9, "TRAINER NEW", {}});
  whole.jockeys.push_back({9, "JOCKEY NEW", {}});
  UpdateDraft update;
  for (int day = 10; day < 12; ++day) {
    RaceDraft r;
    r.day = static_cast<DayNumber>(16000 + day);
    r.track = 7;
    r.race = 2;
    for (uint32_t h : {41u, 3u, 42u, 17u, 43u, 44u}) {
      StarterDraft s;
      s.horse = h;
      s.trainer = h > 40 ? 9 : 2;
      s.jockey = static_cast<uint16_t>(h > 40 ? 9 : 4);
      s.final_figure = static_cast<uint8_t>(90 + h % 20);
      r.starters.push_back(s);
    }
    whole.races.push_back(r);
    update.races.push_back(r);
  }
  // The update gives a horse that runs the trainer and jockey of its latest start.
  for (HorseDraft& h : whole.horses) {
    if (h.number == 3 || h.number == 17) {
      h.trainer = 2;
      h.jockey = 4;
    }
    if (h.number > 40) {
      h.trainer = 9;
      h.jockey = 9;
    }
  }
  whole.second_run_races = 2;
  whole.second_run_horses = 4;
  whole.second_run_trainers = 1;
  whole.second_run_jockeys = 1;
  update.horses.assign(whole.horses.end() - 4, whole.horses.end());
  update.trainers = {whole.trainers.back()};
  update.jockeys = {whole.jockeys.back()};
  // Horse lists as the whole build has them.
  update.trainer_lists.resize(10);
  update.jockey_lists.resize(10);
  for (auto* people : {&whole.trainers, &whole.jockeys})
    for (PersonDraft& p : *people) p.horses = {static_cast<int32_t>(p.number), 41, 3};
  for (uint16_t n = 1; n <= 9; ++n) {
    update.trainer_lists[n] = {n, 41, 3};
    update.jockey_lists[n] = {n, 41, 3};
  }

  DatabaseDraft before = Racing(10, 40, 8);
  testing::TempDir dir;
  WriteDatabase(before, dir.prefix());
  RacingStores stores;
  stores.OpenForTurfbook(dir.prefix());
  const DatabaseUpdate appended = AppendToDatabase(stores, dir.prefix(), update);
  const DatabaseImage built = DatabaseImage::Build(whole);

  for (const char* name : kDatabaseFiles) {
    std::vector<uint8_t> got = appended.files.at(name);
    if (std::string(name) == "CHART.IDX") {
      got = Bytes(appended.chart_base);
      got.insert(got.end(), appended.files.at(name).begin(), appended.files.at(name).end());
    }
    EXPECT_EQ(got, built.files.at(name)) << name;
  }

  // A race that does not sort after the database's is refused.
  UpdateDraft older;
  older.races.push_back(whole.races.front());
  older.trainer_lists.resize(9);
  older.jockey_lists.resize(9);
  EXPECT_THROW(AppendToDatabase(stores, dir.prefix(), older), std::invalid_argument);
}

// Read back through the reader and written again, a database gives its bytes again;
// the reader walks CHART.MAP's two runs merged into key order, each starter as stored.
TEST(StoredDatabase, ReadBackAndWrittenAgainGivesTheSameBytesInKeyOrder) {
  DatabaseDraft draft = Racing(9, 30, 6);
  // A race told by lines: a filler, a start known from a company line, a start before
  // the data, a raw finish byte.
  RaceDraft& told = draft.races[5];
  told.class_byte = kPartialRace;
  told.starters.front().known = kKnownFromCompanyLine;
  told.starters.front().previous_elsewhere = MakeChartKey(15000, 3, 4, 2);
  told.starters.front().finish = 0x43;
  told.starters.insert(told.starters.begin() + 1, StarterDraft{});
  draft.second_run_races = 4;
  draft.second_run_horses = 3;
  for (auto* people : {&draft.trainers, &draft.jockeys})
    for (PersonDraft& p : *people) p.horses = {static_cast<int32_t>(p.number)};
  DatabaseImage image = DatabaseImage::Build(draft);
  // The first run's last entry and the second run's first change places: each run
  // stays sorted, and the second now holds a race below one of the first.
  const int64_t first = static_cast<int64_t>(draft.races.size()) - draft.second_run_races;
  std::vector<uint8_t>& map = image.files.at("CHART.MAP");
  std::swap_ranges(&map[first * kChartMapEntrySize], &map[(first + 1) * kChartMapEntrySize],
                   &map[(first + 1) * kChartMapEntrySize]);
  testing::TempDir dir;
  image.WriteTo(dir.path().string());
  RacingStores stores;
  stores.OpenForTurfbook(dir.prefix());

  DatabaseDraft again;
  StoredRaces races(stores.charts);
  EXPECT_EQ(races.Count(), static_cast<int64_t>(draft.races.size()));
  RaceDraft r;
  ChartKey key = 0, previous = 0;
  while (races.Next(r, key)) {
    EXPECT_GT(key, previous);
    EXPECT_EQ(key, MakeChartKey(r.day, r.track, r.race, 0));
    previous = key;
    again.races.push_back(r);
  }
  ASSERT_EQ(again.races.size(), draft.races.size());
  again.horses = StoredHorses(stores.horses);
  again.trainers = StoredPeople(stores.trainers, kTrainerNumberMask);
  again.jockeys = StoredPeople(stores.jockeys, kJockeyNumberMask);
  for (auto* people : {&again.trainers, &again.jockeys})
    for (PersonDraft& p : *people) p.horses = {static_cast<int32_t>(p.number)};
  again.second_run_horses = draft.second_run_horses;
  const DatabaseImage rewritten = DatabaseImage::Build(again);
  for (const char* name : kDatabaseFiles) {
    if (std::string(name) == "CHART.MAP") continue;
    EXPECT_EQ(rewritten.files.at(name), image.files.at(name)) << name;
  }
  // One run in key order: the same entries as the two.
  const std::vector<uint8_t> one_run = DatabaseImage::Build(draft).files.at("CHART.MAP");
  EXPECT_EQ(std::vector<uint8_t>(rewritten.files.at("CHART.MAP").begin() + kChartMapEntrySize,
                                 rewritten.files.at("CHART.MAP").end()),
            std::vector<uint8_t>(one_run.begin() + kChartMapEntrySize, one_run.end()));
}

// A build from a walk of the races in key order gives Build's bytes, CHART.IDX among
// them as its pieces; a race out of order is refused.
TEST(StoredDatabase, ABuildFromAWalkOfTheRacesGivesTheBytesOfABuild) {
  DatabaseDraft draft = Racing(8, 30, 6);
  draft.races[3].starters.front().previous_elsewhere = MakeChartKey(15000, 3, 4, 2);
  draft.races[6].details = RaceDetails{};
  draft.races[6].details->race_name = "Walked Stakes";
  for (auto* people : {&draft.trainers, &draft.jockeys})
    for (PersonDraft& p : *people) p.horses = {static_cast<int32_t>(p.number), 3};
  const DatabaseImage built = DatabaseImage::Build(draft);
  std::vector<RaceDraft> races = draft.races;
  std::sort(races.begin(), races.end(), [](const RaceDraft& a, const RaceDraft& b) {
    return MakeChartKey(a.day, a.track, a.race, 0) < MakeChartKey(b.day, b.track, b.race, 0);
  });
  draft.races.clear();
  auto walk = [&](const std::function<void(const RaceDraft&)>& visit) {
    for (const RaceDraft& r : races) visit(r);
  };
  const StreamedImage walked = BuildFromWalk(draft, walk);
  std::vector<uint8_t> chart;
  walked.chart_pieces([&](std::string_view piece) { chart.insert(chart.end(), piece.begin(), piece.end()); });
  EXPECT_EQ(chart, built.files.at("CHART.IDX"));
  EXPECT_EQ(walked.chart_bytes, chart.size());
  for (const auto& [name, bytes] : built.files) {
    if (name == "CHART.IDX") continue;
    ASSERT_TRUE(walked.files.count(name)) << name;
    EXPECT_EQ(walked.files.at(name), bytes) << name;
  }
  EXPECT_EQ(walked.files.size() + 1, built.files.size());

  std::swap(races[2], races[3]);
  EXPECT_THROW(BuildFromWalk(draft, walk), FormatError);
}

}  // namespace
}  // namespace turfbook
