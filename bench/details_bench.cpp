// SPDX-License-Identifier: MIT
// The details on the full-scale sample database (its DETAILS.DAT holds every race):
// one start's details looked up, the full chart of a race built as F7 shows it, and a
// horse page's details view, each for starts spread over the whole database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench_data.h"
#include "logic/page_navigation.h"
#include "reports/details_pages.h"
#include "reports/horse_page.h"
#include "reports/race_chart_page.h"
#include "store/stores.h"
#include "store/text.h"
#include "tests/chartimport/no_windows.h"

namespace turfbook {
namespace {

using testing::NoWindows;

struct Data {
  RacingStores stores;
  ProgramState state;
  std::vector<ChartKey> starts;        // start keys spread over the map
  std::vector<int32_t> start_records;  // their starter records
  std::vector<std::string> horses;     // names of horses with seven starts or more
  double details_mb = 0;
};

Data& Full() {
  static Data* data = [] {
    auto* d = new Data;
    const std::filesystem::path folder = bench::FullDatabase(SAMPLEDB_PATH);
    d->stores.OpenForTurfbook(folder.string() + "/");
    if (!d->stores.details.HasDetails()) throw std::runtime_error("the sample database has no details");
    d->details_mb = static_cast<double>(std::filesystem::file_size(folder / kDetailsFile)) / 1e6;
    d->state.first_chart_date = d->stores.dates.first;
    d->state.startup_day = static_cast<DayNumber>(d->stores.dates.latest + 1);
    d->state.current_year = DayToDate(d->state.startup_day).year;
    const RunCounts runs = d->stores.charts.Runs();
    std::mt19937 rng(11);
    for (int i = 0; i < 1000; ++i) {
      const ChartMapEntry e = d->stores.charts.ReadChartMapEntry(1 + static_cast<int64_t>(rng() % (runs.first + runs.second)));
      const RaceHeader h = DecodeRaceHeader(d->stores.charts.ReadChartRecord(e.record));
      const int line = 1 + static_cast<int>(rng() % std::max<uint8_t>(h.starters, 1));
      d->starts.push_back(WithLineIndex(e.key, line));
      d->start_records.push_back(e.record + line);
      const StarterRecord s = DecodeStarterRecord(d->stores.charts.ReadChartRecord(e.record + line));
      const int32_t horse = d->stores.horses.ReadHorseMapEntry(s.horse);
      if (horse > 0 && d->horses.size() < 200)
        d->horses.push_back(UnpackName(d->stores.horses.ReadHorseRecord(horse).packed_name, kHorseNameChars));
    }
    return d;
  }();
  return *data;
}

// One start's details, as a page asks for them: the race's block found, inflated and
// read, then the start in it.
void BM_StartDetails(benchmark::State& state) {
  Data& d = Full();
  size_t i = 0;
  for (auto _ : state) {
    const ChartKey key = d.starts[i++ % d.starts.size()];
    const std::optional<RaceDetails> race = d.stores.details.Race(key);
    if (!race || !race->Start(KeyLineIndex(key))) state.SkipWithError("a start without details");
    benchmark::DoNotOptimize(race);
  }
  state.counters["DETAILS_MB"] = d.details_mb;
}
BENCHMARK(BM_StartDetails)->Unit(benchmark::kMicrosecond);

// F7 on a race chart: the full chart's rows (the chart page already built).
void BM_FullChart(benchmark::State& state) {
  Data& d = Full();
  Page page;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t k = i++ % d.starts.size();
    d.state.start_list.keys[1] = d.starts[k];
    d.state.start_list.records[1] = d.start_records[k];
    d.state.start_list.count = 1;
    d.state.start_list.selected = 1;
    ShowRaceChartPage(d.stores, d.state, page);
    state.ResumeTiming();
    benchmark::DoNotOptimize(FullChartRows(d.stores, d.state.start_list, page));
  }
}
BENCHMARK(BM_FullChart)->Unit(benchmark::kMicrosecond);

// F7 on a horse page: every start line's details (and its previous start's, for the
// first-time marks), the horse page already built.
void BM_HorsePageDetails(benchmark::State& state) {
  Data& d = Full();
  Page page;
  NoWindows windows;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ShowHorsePage(d.horses[i++ % d.horses.size()], d.stores, d.state, windows.History(), page, windows);
    state.ResumeTiming();
    benchmark::DoNotOptimize(HorseDetailsRows(d.stores, d.state.start_list, page));
  }
}
BENCHMARK(BM_HorsePageDetails)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace turfbook

BENCHMARK_MAIN();
