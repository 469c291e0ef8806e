// SPDX-License-Identifier: MIT
// The search by any part of a name on the full-scale sample database (286,516 horses):
// the names read when the window opens, and one keystroke in its text field, from the
// key to the list refreshed, while typing a name part and taking it back again.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "bench_data.h"
#include "qt_bench_main.h"
#include "sidewindows/find_horse.h"
#include "logic/horse_name_search.h"
#include "store/stores.h"

namespace turfbook {
namespace {

RacingStores& FullStores() {
  static RacingStores stores = [] {
    RacingStores s;
    s.OpenForTurfbook(bench::FullDatabase(SAMPLEDB_PATH).string() + "/");
    return s;
  }();
  return stores;
}

void BM_FindLoadNames(benchmark::State& state) {
  const RacingStores& stores = FullStores();
  HorseNameSearch search;
  for (auto _ : state) {
    search.Load(stores.horses);
    benchmark::DoNotOptimize(search.NameCount());
  }
  state.counters["names"] = static_cast<double>(search.NameCount());
}
BENCHMARK(BM_FindLoadNames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Texts of every kind: one letter (nearly every name, 500 shown), a common part, a
// rare one, and one that no name holds.
void BM_FindSearchOnly(benchmark::State& state) {
  static const char* const kTexts[] = {"A", "STORM", "WALK", "QXZ"};
  HorseNameSearch search;
  search.Load(FullStores().horses);
  const char* text = kTexts[state.range(0)];
  size_t count = 0;
  for (auto _ : state) {
    count = search.Find(text).count;
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(text);
  state.counters["matches"] = static_cast<double>(count);
}
BENCHMARK(BM_FindSearchOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindKeystrokeToListShown(benchmark::State& state) {
  FindHorse window(FullStores(), nullptr);
  window.Prepare();
  auto* edit = window.findChild<QLineEdit*>("FindEdit");
  auto* list = window.findChild<QListWidget*>("FindList");
  static const Qt::Key kTyping[] = {Qt::Key_S, Qt::Key_T, Qt::Key_O, Qt::Key_R, Qt::Key_M,
                                    Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
                                    Qt::Key_Backspace, Qt::Key_Backspace};
  size_t next = 0;
  for (auto _ : state) {
    QTest::keyClick(edit, kTyping[next]);
    next = (next + 1) % std::size(kTyping);
    benchmark::DoNotOptimize(list->count());
  }
}
BENCHMARK(BM_FindKeystrokeToListShown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace turfbook

int main(int argc, char** argv) { return turfbook::bench::RunWindowBenchmarks(argc, argv); }
