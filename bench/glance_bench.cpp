// SPDX-License-Identifier: MIT
// Pipes 10,000 names (nine in ten found) into the console look-up on the full-scale
// sample database, output to /dev/null. The database is written once into
// bench-data/full beside the working folder (or TURFBOOK_BENCH_DATA/full). Also
// times sampledb writing the full-scale database.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "store/horses.h"
#include "store/text.h"
#include "bench_data.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

struct Setup {
  std::string folder;
  std::string names;
};

const Setup& Prepare() {
  static Setup s = [] {
    const fs::path dir = bench::FullDatabase(SAMPLEDB_PATH);
    Setup s{dir.string() + "/", (dir.parent_path() / "glance-names.txt").string()};
    Horses horses;
    horses.OpenHorseIndex(s.folder);
    std::mt19937 rng(11);
    std::ofstream names(s.names);
    int64_t count = horses.RecordCount();
    for (int i = 0; i < 10000; ++i) {
      if (i % 10 == 9) {
        names << "NO SUCH HORSE " << i << "\n";
        continue;
      }
      HorseRecord h = horses.ReadHorseRecord(1 + static_cast<int64_t>(rng() % count));
      std::string name = UnpackName(h.packed_name, 24);
      name.erase(name.find_last_not_of(' ') + 1);
      names << name << "\n";
    }
    return s;
  }();
  return s;
}

constexpr int kNames = 10000;

void BM_GlanceTenThousandNames(benchmark::State& state) {
  const Setup& s = Prepare();
  for (auto _ : state) {
    if (bench::RunProgram({GLANCE_PATH, s.folder}, s.names, "/dev/null") != 0) {
      state.SkipWithError("Glance failed");
      break;
    }
  }
  // The whole process, start to end, per name looked up.
  state.counters["per_name"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kNames,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// On a shared machine the fastest of the repetitions is the one least disturbed.
BENCHMARK(BM_GlanceTenThousandNames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });

// Writing the full-scale sample database (about 145 MB) from nothing.
void BM_SampledbFull(benchmark::State& state) {
  const fs::path dir = bench::BenchDataFolder() / "sampledb-written";
  for (auto _ : state) {
    if (bench::RunProgram({SAMPLEDB_PATH, "--scale", "full", "--seed", "1", "--today", "2026-12-01", "--force",
                           dir.string()},
                          "/dev/null", "/dev/null") != 0) {
      state.SkipWithError("sampledb failed");
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_SampledbFull)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace turfbook

BENCHMARK_MAIN();
