// SPDX-License-Identifier: MIT
// The store on a database of benchmark size: 500,000 races (CHART.MAP entries),
// about 4,000,000 CHART.IDX records and 450,000 horses, built with the writer into
// a folder that is reused between runs (TURFBOOK_BENCH_DATA, or bench-data beside
// the program).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "store/db_writer.h"
#include "store/stores.h"
#include "store/text.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

constexpr int kRaces = 500000;
constexpr uint32_t kHorses = 450000;

std::string HorseName(uint32_t i) {
  // Two words from a small vocabulary and a suffix: unique, sorted unlike numbers.
  static const char* kWords[] = {"BOLD", "RUN", "STAR", "DANCER", "NATIVE", "SEA", "SILVER",
                                 "GOLD", "QUICK", "ROYAL", "LUCKY", "WILD", "CAT", "STORM",
                                 "NORTHERN", "SPIRIT"};
  std::string s = kWords[i % 16];
  s += ' ';
  s += kWords[(i / 16) % 16];
  s += ' ';
  for (i /= 256; i > 0; i /= 26) s += static_cast<char>('A' + i % 26);
  return s.substr(0, 24);
}

struct BenchData {
  std::string folder;
  std::vector<ChartKey> start_keys;
  std::vector<std::string> names;
};

const BenchData& Data() {
  static BenchData data = [] {
    BenchData d;
    const char* env = std::getenv("TURFBOOK_BENCH_DATA");
    fs::path dir = env && *env ? fs::path(env) : fs::current_path() / "bench-data" / "store";
    d.folder = dir.string() + "/";
    std::mt19937 rng(7);
    DatabaseDraft draft;
    for (uint32_t h = 1; h <= kHorses; ++h) draft.horses.push_back({h, HorseName(h), 1, 1, 40, {}});
    draft.trainers.push_back({1, "TRAINER ONE", {}});
    draft.jockeys.push_back({1, "JOCKEY ONE", {}});
    // 500 days of racing, 20 cards of 10 races with 2 to 12 starters (6 on average).
    uint32_t next = 1;
    for (int i = 0; i < kRaces; ++i) {
      RaceDraft r;
      r.day = static_cast<DayNumber>(17000 + i / 1000);
      r.track = 1 + (i / 10) % 100;
      r.race = 1 + i % 10;
      int n = 2 + static_cast<int>(rng() % 9);
      for (int s = 0; s < n; ++s) {
        r.starters.push_back({next, 1, 1, {}, 4, {120, 120, 120}, 120});
        next = next % kHorses + 1;
      }
      draft.races.push_back(std::move(r));
    }
    draft.second_run_races = 5000;
    draft.second_run_horses = 2000;
    DatabaseImage image = DatabaseImage::Build(draft);
    if (!fs::exists(dir / "CHART.MAP") ||
        fs::file_size(dir / "CHART.IDX") != image.files.at("CHART.IDX").size())
      image.WriteTo(dir.string());
    for (int k = 0; k < 4096; ++k) {
      size_t race = rng() % kRaces;
      d.start_keys.push_back(WithLineIndex(image.RaceKey(race), 1 + static_cast<int>(rng() % 2)));
      d.names.push_back(PadText(HorseName(1 + rng() % kHorses), 24));
    }
    return d;
  }();
  return data;
}

void BM_OpenStoresDateRangeAndCalendar(benchmark::State& state) {
  const BenchData& d = Data();
  for (auto _ : state) {
    RacingStores stores;
    stores.OpenForTurfbook(d.folder);
    benchmark::DoNotOptimize(stores.calendar.Count());
    stores.CloseForTurfbook();
  }
}
BENCHMARK(BM_OpenStoresDateRangeAndCalendar)->Unit(benchmark::kMillisecond);

// Warm: the same 1,024 keys (or names) over and over, as a page's searches repeat.
// Spread: keys and names all over the files, as a console look-up session meets them.
template <bool kSpread, typename T>
const T& NextOf(const std::vector<T>& all, size_t& i) {
  return kSpread ? all[i++ % all.size()] : all[i++ & 1023];
}

template <bool kSpread>
void BM_FindChartKey(benchmark::State& state) {
  const BenchData& d = Data();
  RacingStores stores;
  stores.OpenForTurfbook(d.folder);
  Record32 rec;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stores.charts.FindChartKey(NextOf<kSpread>(d.start_keys, i), kMatchStart, rec));
  }
}

template <bool kSpread>
void BM_FindHorseName(benchmark::State& state) {
  const BenchData& d = Data();
  RacingStores stores;
  stores.OpenForTurfbook(d.folder);
  HorseRecord rec;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stores.horses.FindHorseName(NextOf<kSpread>(d.names, i), rec));
  }
}

BENCHMARK_TEMPLATE(BM_FindChartKey, false)->Name("BM_FindChartKeyWarm");
BENCHMARK_TEMPLATE(BM_FindHorseName, false)->Name("BM_FindHorseNameWarm");
BENCHMARK_TEMPLATE(BM_FindChartKey, true)->Name("BM_FindChartKeySpread");
BENCHMARK_TEMPLATE(BM_FindHorseName, true)->Name("BM_FindHorseNameSpread");

}  // namespace
}  // namespace turfbook

BENCHMARK_MAIN();
