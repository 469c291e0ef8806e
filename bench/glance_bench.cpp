// SPDX-License-Identifier: MIT
// Pipes 10,000 names (nine in ten found) into the console look-up on the full-scale
// sample database, output to /dev/null. The database is written once into
// bench-data/full beside the working folder (or TURFBOOK_BENCH_DATA/full). Also
// times sampledb writing the full-scale database, and runs the same look-ups through
// the peer a user would write with SQLite (bench/sqlite_peer.py, Python's sqlite3 over
// an indexed database of the same horses and starts), the two in turn, and gives the
// ratio of their times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "reports/figures.h"
#include "store/horses.h"
#include "store/start_walk.h"
#include "store/stores.h"
#include "store/text.h"
#include "store/tracks.h"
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

// The SQLite peer's database: every horse's starts, exported through the store and
// loaded by the peer once (kept beside the sample database).
std::string PeerDatabase(const Setup& s) {
  const fs::path db = fs::path(s.folder).parent_path().parent_path() / "glance-peer.sqlite";
  if (fs::exists(db)) return db.string();
  const fs::path tsv = db.string() + ".tsv";
  {
    RacingStores stores;
    stores.OpenForTurfbook(s.folder);
    std::ofstream out(tsv);
    for (int64_t i = 1; i <= stores.horses.RecordCount(); ++i) {
      const HorseRecord h = stores.horses.ReadHorseRecord(i);
      std::string name = UnpackName(h.packed_name, 24);
      name.erase(name.find_last_not_of(' ') + 1);
      WalkStarts(stores.charts, h.latest_start, stores.dates.first, 1000, kMatchStart, [&](const WalkedStart& w) {
        const StarterRecord st = DecodeStarterRecord(w.record);
        const int32_t header_record = w.found - KeyLineIndex(w.key);
        const RaceHeader race = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
        const RaceTrailer trailer =
            DecodeRaceTrailer(stores.charts.ReadChartRecord(header_record + race.starters + 1));
        std::string jockey(stores.jockeys.PersonName(st.jockey));
        jockey.erase(jockey.find_last_not_of(" \x7F") + 1);
        out << h.number << '\t' << name << '\t' << KeyDay(w.key) << '\t'
            << TrackCode((w.key >> 9) & 0x7F) << '\t' << ((w.key >> 5) & 0xF) << '\t' << race.distance << '\t'
            << int{race.surface} << '\t' << KeyLineIndex(w.key) << '\t' << int{st.margin} << '\t'
            << int{st.final_figure} << '\t' << int{race.par[0]} << '\t' << jockey << '\t'
            << ClassCode(trailer.class_flags, trailer.price) << '\n';
        return st.previous;
      });
    }
  }
  if (bench::RunProgram({"/usr/bin/python3", SQLITE_PEER_PATH, "build", db.string(), tsv.string()}, "/dev/null",
                        "/dev/null", true) != 0)
    throw std::runtime_error("the SQLite peer could not build " + db.string());
  fs::remove(tsv);
  return db.string();
}

// Glance and the SQLite peer on the same 10,000 names, in turn; the benchmark's time
// is Glance's, and sqlite_over_glance the ratio of the peer's total time to Glance's.
void BM_GlanceAgainstSqlite(benchmark::State& state) {
  const Setup& s = Prepare();
  std::string db;
  try {
    db = PeerDatabase(s);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double glance = 0, peer = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int g = bench::RunProgram({GLANCE_PATH, s.folder}, s.names, "/dev/null");
    const auto t1 = Clock::now();
    const int p = bench::RunProgram({"/usr/bin/python3", SQLITE_PEER_PATH, "lookup", db}, s.names, "/dev/null");
    const auto t2 = Clock::now();
    if (g != 0 || p != 0) {
      state.SkipWithError(g != 0 ? "Glance failed" : "the SQLite peer failed");
      break;
    }
    const double gs = std::chrono::duration<double>(t1 - t0).count();
    glance += gs;
    peer += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(gs);
  }
  state.counters["sqlite_over_glance"] = glance > 0 ? peer / glance : 0;
  state.counters["glance_per_name_us"] = glance * 1e6 / (static_cast<double>(state.iterations()) * kNames);
  state.counters["sqlite_per_name_us"] = peer * 1e6 / (static_cast<double>(state.iterations()) * kNames);
}
BENCHMARK(BM_GlanceAgainstSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
