// SPDX-License-Identifier: MIT
// The side windows' work on the full-scale sample database: the combination index of a
// trainer with 255 horses (the walk of every horse's starts for the statistics, each
// filter change, each sort), the angles of the busiest trainer and the chart browser's
// races of a 12-race card.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

#include "bench_data.h"
#include "logic/angles.h"
#include "logic/chart_calendar_rows.h"
#include "logic/chart_card_rows.h"
#include "logic/combo_table.h"
#include "store/stores.h"
#include "store/text.h"

namespace turfbook {
namespace {

constexpr size_t kWantedHorses = 255;
constexpr size_t kWantedRaces = 12;

struct Data {
  RacingStores stores;
  uint16_t trainer = 0;  // the trainer whose horse list is nearest 255 long
  size_t horses = 0;
  uint16_t busiest = 0;  // of the trainers with the longest lists, the one with the most starts
  size_t busiest_horses = 0;
  // Details of every race the busiest trainer's horses ran in, each starter with what
  // a chart gives: the sample database has none of its own.
  Details busiest_details;
  DayNumber card_day = 0;  // a card of 12 races
  int card_track = -1;
};

void MakeDetails(Data& d) {
  std::vector<RaceDetails> races;
  std::vector<ChartKey> seen;
  for (const HorseStarts& horse : GatherAngleStarts(d.stores, ComboKind::kTrainer, d.busiest, d.stores.dates.first)) {
    for (const AngleStart& start : horse.starts) {
      const ChartKey race_key = WithLineIndex(start.key, 0);
      if (std::find(seen.begin(), seen.end(), race_key) != seen.end()) continue;
      seen.push_back(race_key);
      const int32_t header_record = start.record - KeyLineIndex(start.key);
      const RaceHeader header = DecodeRaceHeader(d.stores.charts.ReadChartRecord(header_record));
      RaceDetails race;
      race.key = race_key;
      race.race_type = "Claiming";
      race.purse = 25000;
      race.conditions = "For three year olds and upward which have not won two races since March 1. Claiming price $25,000.";
      race.fractions = {2234, 4587, 11012};
      race.footnotes = "BROKE alertly, set the pace inside, dug in when challenged and prevailed late in the stretch.";
      for (int line = 1; line <= header.starters; ++line) {
        StartDetails s;
        s.line = static_cast<uint8_t>(line);
        s.horse = "SAMPLE HORSE NAME";
        s.program = std::to_string(line);
        s.post = static_cast<uint8_t>(line);
        s.odds = static_cast<uint32_t>(150 + 370 * line);
        s.favourite = line == 2;
        s.weight = 120;
        s.medication = line % 3 ? "L" : "";
        s.equipment = line % 4 ? "b" : "f";
        s.claiming_price = 25000;
        for (uint8_t call = 1; call <= 4; ++call) s.calls.push_back({call, static_cast<uint8_t>(line), 125u * line});
        s.calls.push_back({kFinalCall, static_cast<uint8_t>(line), 150u * line});
        s.official_finish = static_cast<uint8_t>(line);
        s.speed_rating = 80;
        s.comment = "stalked 3wide, bid 1/4, kept on";
        if (line == 1) s.win_payoff = 840;
        race.starters.push_back(s);
      }
      races.push_back(std::move(race));
    }
  }
  d.busiest_details.OpenBytes(EncodeDetailsFile(std::move(races)), "DETAILS.DAT");
}

Data& Full() {
  static Data* data = [] {
    auto* d = new Data;
    d->stores.OpenForTurfbook(bench::FullDatabase(SAMPLEDB_PATH).string() + "/");
    for (uint32_t n = 1; n < d->stores.trainers.MapEntryCount(); ++n) {
      const size_t count = d->stores.trainers.ReadHorseList(n).size();
      if (count <= kWantedHorses && count > d->horses) {
        d->horses = count;
        d->trainer = static_cast<uint16_t>(n);
      }
      d->busiest_horses = std::max(d->busiest_horses, count);
    }
    // The starts of every trainer whose list is at least half as long as the longest.
    int most_starts = -1;
    for (uint32_t n = 1; n < d->stores.trainers.MapEntryCount(); ++n) {
      if (d->stores.trainers.ReadHorseList(n).size() * 2 < d->busiest_horses) continue;
      AngleScope scope;
      scope.person = static_cast<uint16_t>(n);
      const int starts = ComputeAngles(GatherAngleStarts(d->stores, ComboKind::kTrainer, scope.person,
                                                         d->stores.dates.first),
                                       scope)[0]
                             .figures.starts;
      if (starts > most_starts) {
        most_starts = starts;
        d->busiest = scope.person;
      }
    }
    MakeDetails(*d);
    for (size_t row = 0; row < d->stores.calendar.Count() && d->card_track < 0; ++row) {
      for (const int track : CalendarTrackNumbers(d->stores.calendar, static_cast<int>(row))) {
        const DayNumber day = d->stores.calendar.rows[row].day;
        if (ReadCardRaces(d->stores, day, track).size() == kWantedRaces) {
          d->card_day = day;
          d->card_track = track;
          break;
        }
      }
    }
    return d;
  }();
  return *data;
}

ComboTable Opened(Data& d) {
  ComboTable table;
  table.Build(d.stores, ComboKind::kTrainer, d.trainer, DayToDate(d.stores.dates.latest).year, 0,
              d.stores.dates.first);
  return table;
}

// Opening the window: the horse list, every line and every horse's walk of starts.
void BM_ComboOpenWithStatistics(benchmark::State& state) {
  Data& d = Full();
  for (auto _ : state) benchmark::DoNotOptimize(Opened(d).PersonTotals());
  state.counters["horses"] = static_cast<double>(d.horses);
}
BENCHMARK(BM_ComboOpenWithStatistics)->Unit(benchmark::kMillisecond);

// A box checked or unchecked: the lines that pass, sorted again, and the totals.
void BM_ComboFilterChange(benchmark::State& state) {
  Data& d = Full();
  ComboTable table = Opened(d);
  table.SortBy(kSortDate, 0);
  ComboFilter filters[3];
  filters[0].colts = true;
  filters[1].turf = filters[1].win0 = filters[1].win1 = true;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Filter(filters[i++ % 3]));
    benchmark::DoNotOptimize(table.PersonTotals());
  }
}
BENCHMARK(BM_ComboFilterChange)->Unit(benchmark::kMillisecond);

// A click on the "Sort" group, by each key in turn, on the whole list.
void BM_ComboResort(benchmark::State& state) {
  Data& d = Full();
  ComboTable table = Opened(d);
  int sort = 0;
  for (auto _ : state) benchmark::DoNotOptimize(table.SortBy(sort++ % 4, 0));
}
BENCHMARK(BM_ComboResort)->Unit(benchmark::kMillisecond);

// The Angles view of the busiest trainer: every start of each of its horses gathered
// from the chart chains with its details, and every angle's figures computed.
void BM_AnglesOfTheBusiestTrainer(benchmark::State& state) {
  Data& d = Full();
  AngleScope scope;
  scope.kind = ComboKind::kTrainer;
  scope.person = d.busiest;
  size_t starts = 0;
  for (auto _ : state) {
    const std::vector<HorseStarts> horses =
        GatherAngleStarts(d.stores, ComboKind::kTrainer, d.busiest, d.stores.dates.first,
                          DetailsLookupOf(d.busiest_details));
    const std::vector<AngleRow> rows = ComputeAngles(horses, scope);
    starts = static_cast<size_t>(rows[0].figures.starts);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["horses"] = static_cast<double>(d.stores.trainers.ReadHorseList(d.busiest).size());
  state.counters["starts"] = static_cast<double>(starts);
  state.counters["races with details"] = static_cast<double>(d.busiest_details.RaceCount());
}
BENCHMARK(BM_AnglesOfTheBusiestTrainer)->Unit(benchmark::kMillisecond);

// A track chosen in the chart browser: its card's 12 race lines.
void BM_ChartBrowserCardOfTwelveRaces(benchmark::State& state) {
  Data& d = Full();
  if (d.card_track < 0) {
    state.SkipWithError("no card of 12 races in the database");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadCardRaces(d.stores, d.card_day, d.card_track));
}
BENCHMARK(BM_ChartBrowserCardOfTwelveRaces)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace turfbook

BENCHMARK_MAIN();
