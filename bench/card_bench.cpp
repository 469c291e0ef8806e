// SPDX-License-Identifier: MIT
// The day's card on the full-scale sample database: a card of 10 races of 10 entrants,
// each entrant a horse of the database with at least 12 starts. The card window opens
// (the cards listed, the card read, its races shown) and lists a race's entrants with
// each one's walk of starts, by its keys; the whole card is laid out and printed to a
// PDF file through the hard copy.
#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench_data.h"
#include "bench_horses.h"
#include "mainwindow/hard_copy.h"
#include "qt_bench_main.h"
#include "reports/card_print.h"
#include "logic/program_state.h"
#include "sidewindows/card_window.h"
#include "store/card_file.h"
#include "store/stores.h"
#include "store/text.h"

namespace turfbook {
namespace {

constexpr int kRaces = 10;
constexpr int kEntrants = 10;
constexpr int kStarts = 12;

struct Data {
  RacingStores stores;
  ProgramState state;
  std::filesystem::path cards;  // the folder of the card file
  Card card;
};

// Horses from all over the index, each with a full page of starts: their names.
std::vector<std::string> HorsesWithFullPages(RacingStores& stores) {
  std::vector<std::string> names;
  const int64_t records = stores.horses.RecordCount();
  for (int64_t r = 1; r < records && names.size() < kRaces * kEntrants; r += 997) {
    const HorseRecord horse = stores.horses.ReadHorseRecord(r);
    if (bench::ListedStarts(stores, horse, kStarts) == kStarts) names.push_back(bench::TypedName(horse));
  }
  if (names.size() < kRaces * kEntrants) throw std::runtime_error("too few horses with 12 starts");
  return names;
}

// A card of kRaces claiming races of the horses, kEntrants each, on the day.
Card CardOf(const std::vector<std::string>& names, DayNumber day) {
  Card card;
  card.track_code = "CD";
  card.track_name = "Churchill Downs";
  card.day = day;
  for (int r = 0; r < kRaces; ++r) {
    CardRace race;
    race.number = r + 1;
    race.post_time = std::to_string(1 + r) + ":00PM";
    race.distance = r % 2 ? 1320 : 1870;
    race.distance_text = r % 2 ? "6F" : "1 1/16M";
    race.race_type = "CLM";
    race.claiming_price = 25000;
    race.purse = 40000;
    race.conditions = "FOR THREE YEAR OLDS AND UPWARD WHICH HAVE NEVER WON THREE RACES OTHER THAN MAIDEN, "
                      "CLAIMING, STARTER OR TRIAL. THREE YEAR OLDS, 118 LBS.; OLDER, 124 LBS.";
    for (int e = 0; e < kEntrants; ++e) {
      CardEntrant x;
      x.program = std::to_string(e + 1);
      x.post = e + 1;
      x.name = names[static_cast<size_t>(r * kEntrants + e)];
      x.morning_line = "5/1";
      x.weight = 120;
      x.jockey = "Rider Some";
      x.trainer = "Trainer Some";
      x.medication = "L";
      for (int w = 0; w < 6; ++w) {
        CardWorkout work;
        work.day = static_cast<DayNumber>(day - 7 * (w + 1));
        work.text = "4F(FT)CD:48.20B";
        work.rank = w + 1;
        work.rank_group = 30;
        x.workouts.push_back(work);
      }
      race.entrants.push_back(x);
    }
    card.races.push_back(race);
  }
  return card;
}

Data& Full() {
  static Data* data = [] {
    auto* d = new Data;
    d->stores.OpenForTurfbook(bench::FullDatabase(SAMPLEDB_PATH).string() + "/");
    d->state.first_chart_date = d->stores.dates.first;
    d->state.startup_day = d->stores.dates.latest;
    d->card = CardOf(HorsesWithFullPages(d->stores), static_cast<DayNumber>(d->stores.dates.latest + 1));
    d->cards = bench::BenchDataFolder() / "cards";
    std::filesystem::create_directories(d->cards);
    const std::vector<uint8_t> bytes = EncodeCard(d->card);
    std::ofstream(d->cards / CardFileName(d->card.track_code, d->card.day), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return d;
  }();
  return *data;
}

// From the window's opening to a race's entrants listed: the cards listed, Enter on the
// card (read, its races shown), Enter on the race (every entrant's walk of starts).
void BM_CardWindowOpensAndListsARace(benchmark::State& state) {
  Data& d = Full();
  CardWindow window(d.stores, d.state, d.cards.string() + "/", nullptr);
  window.show();
  auto* list = window.findChild<QListWidget*>("CardList");
  for (auto _ : state) {
    window.Prepare();
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Return);
    if (window.CurrentLevel() != CardWindow::Level::kEntrants || list->count() != kEntrants)
      state.SkipWithError("the race's entrants were not listed");
    state.PauseTiming();
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Escape);
    state.ResumeTiming();
  }
  state.counters["entrants"] = kEntrants;
}
BENCHMARK(BM_CardWindowOpensAndListsARace)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole card: its sheets laid out and printed to a PDF file.
void BM_TenRaceCardToPdf(benchmark::State& state) {
  Data& d = Full();
  HardCopyPrinter printer(nullptr, (bench::BenchDataFolder() / "prints").string());
  const QString out = QString::fromStdString((bench::BenchDataFolder() / "card.pdf").string());
  size_t rows = 0;
  for (auto _ : state) {
    const CardPrint print = LayCardPrint(d.stores, d.state.first_chart_date, 0, d.card, std::nullopt, kRowsPerSheet);
    if (!printer.PrintRowsToPdf(out, print.rows, print.title)) state.SkipWithError("the print failed");
    rows = print.rows.size();
  }
  state.counters["sheets"] = static_cast<double>((rows + kRowsPerSheet - 1) / kRowsPerSheet);
  state.counters["pdf_kb"] = static_cast<double>(std::filesystem::file_size(out.toStdString())) / 1024.0;
}
BENCHMARK(BM_TenRaceCardToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace turfbook

int main(int argc, char** argv) { return turfbook::bench::RunWindowBenchmarks(argc, argv); }
