// SPDX-License-Identifier: MIT
// The main program on the full-scale sample database, offscreen: from the start-up
// sequence to the main window on screen, a look-up from Enter in the name field to
// the page shown in GLASS while GLASS already holds 1,000 pages, and F4 to the form
// chart of a horse with 30 starts painted. The look-up also reports the program's
// private memory without the mapped database files. The
// database is written once into bench-data/full beside the working folder (or
// TURFBOOK_BENCH_DATA/full), as for the console benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "mainwindow/glass_display.h"
#include "mainwindow/main_form.h"
#include "mainwindow/program.h"
#include "sidewindows/form_chart_window.h"
#include "bench_data.h"
#include "bench_horses.h"
#include "qt_bench_main.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

struct Setup {
  std::string home;         // a home folder whose data folder is the full database
  std::string data_folder;  // the database files themselves
};

const Setup& Prepare() {
  static Setup s = [] {
    const fs::path dir = bench::FullDatabase(SAMPLEDB_PATH);
    const fs::path home = bench::TurfbookHome(dir);
    return Setup{home.string(), fs::canonical(dir).string()};
  }();
  return s;
}

// Private_Dirty + Private_Clean of every mapping but the database files, in bytes.
double PrivateBytesWithoutDatabase(const std::string& data_folder) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool database = false;
  double kb = 0;
  while (std::getline(smaps, line)) {
    // A mapping's header line: address range, permissions, offset, device, inode, path.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
        line.find(':') > line.find('-')) {
      const size_t slash = line.find('/');
      database = slash != std::string::npos && line.compare(slash, data_folder.size(), data_folder) == 0;
      continue;
    }
    if (database) continue;
    if (line.rfind("Private_Dirty:", 0) == 0 || line.rfind("Private_Clean:", 0) == 0) {
      std::istringstream fields(line.substr(line.find(':') + 1));
      double value = 0;
      fields >> value;
      kb += value;
    }
  }
  return kb * 1024;
}

double RssAnonBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) * 1024;
  }
  return 0;
}

// The program of the user environment as it starts: its windows made and the main
// window shown. Null, with the benchmark stopped, when the window does not show.
std::unique_ptr<Program> StartShown(benchmark::State& state) {
  auto program = std::make_unique<Program>(ReadUserEnvironment());
  program->CreateWindows();
  MainForm& main = program->Main();
  main.CentreOnScreen();
  main.show();
  if (QTest::qWaitForWindowExposed(&main)) return program;
  state.SkipWithError("the main window was not shown");
  return nullptr;
}

void BM_StartToMainWindowShown(benchmark::State& state) {
  const Setup& s = Prepare();
  for (auto _ : state) {
    auto program = StartShown(state);
    if (!program) break;
    state.PauseTiming();
    program.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  (void)s;
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A home whose data folder is the full database with a damaged CHART.MAP: the day bytes
// of neighbouring entries alternate, so the race calendar has a row for every entry.
const std::string& ManyDaysHome() {
  static const std::string home = [] {
    const Setup& s = Prepare();
    const fs::path base = fs::path(s.data_folder).parent_path();
    const fs::path home = base / "turfbook-many-days-home";
    const fs::path data = home / "AshbyDaleData" / "Turfbook" / "Data";
    if (!fs::exists(data / "CHART.MAP")) {
      fs::create_directories(data);
      fs::create_directories(home / "Desktop");
      for (const auto& entry : fs::directory_iterator(s.data_folder)) {
        if (entry.path().filename() == "CHART.MAP") continue;
        fs::create_symlink(entry.path(), data / entry.path().filename());
      }
      std::ifstream in(fs::path(s.data_folder) / "CHART.MAP", std::ios::binary);
      std::string map((std::istreambuf_iterator<char>(in)), {});
      // Entry i is bytes 8i..8i+7; its day number, big-endian, is the first two. The low
      // bit of the day flips on every other entry: no two neighbours share a day.
      for (size_t entry = 1; entry * 8 + 1 < map.size(); entry += 2) map[entry * 8 + 1] ^= 1;
      std::ofstream(data / "CHART.MAP", std::ios::binary) << map;
    }
    return home.string();
  }();
  return home;
}

void BM_StartWithDamagedManyDaysCalendar(benchmark::State& state) {
  const QByteArray usual = qgetenv("USERPROFILE");
  qputenv("USERPROFILE", QByteArray::fromStdString(ManyDaysHome()));
  size_t days = 0;
  for (auto _ : state) {
    auto program = StartShown(state);
    if (!program) break;
    state.PauseTiming();
    days = program->Stores().calendar.Count();
    program.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  qputenv("USERPROFILE", usual);
  state.counters["calendar_rows"] = static_cast<double>(days);
}
BENCHMARK(BM_StartWithDamagedManyDaysCalendar)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LookUpWithThousandPagesHeld(benchmark::State& state) {
  const Setup& s = Prepare();
  auto program = StartShown(state);
  if (!program) return;
  MainForm& main = program->Main();
  auto* field = main.findChild<QLineEdit*>("NameEdit");
  GlassDisplay& glass = main.Glass();

  // Names of horses that are in the index, so that no not-found list opens.
  std::vector<QString> names;
  {
    Horses& horses = program->Stores().horses;
    std::mt19937 rng(11);
    for (int i = 0; i < 2000; ++i) {
      const HorseRecord h = horses.ReadHorseRecord(1 + static_cast<int64_t>(rng() % horses.RecordCount()));
      names.push_back(QString::fromStdString(bench::TypedName(h)));
    }
  }
  std::vector<std::string> page(24, std::string(80, ' '));
  const size_t held = static_cast<size_t>(state.range(0)) * GlassLines::kLinesPerPage;
  while (glass.Lines().Count() < held) glass.AppendLines(page);
  QApplication::processEvents();

  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field->setText(names[next++ % names.size()]);
    state.ResumeTiming();
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }
  if (held == GlassLines::kMaxLines && glass.Lines().Count() != held)
    state.SkipWithError("GLASS lost its pages");
  state.counters["private_MB"] = PrivateBytesWithoutDatabase(s.data_folder) / (1024 * 1024);
  state.counters["rss_anon_MB"] = RssAnonBytes() / (1024 * 1024);
  program.reset();
}
// The goal is for 1,000 pages held; none held shows what holding them costs.
BENCHMARK(BM_LookUpWithThousandPagesHeld)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Closes the form chart window once its chart has been painted.
class CloseWhenPainted : public QObject {
 public:
  explicit CloseWhenPainted(QDialog* window) : window_(window) {}
  int painted = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++painted;
      // After this paint has been drawn.
      QTimer::singleShot(0, window_, [w = window_] { w->done(2); });
    }
    return false;
  }

 private:
  QDialog* window_;
};

void BM_FormChartOfThirtyStarts(benchmark::State& state) {
  Prepare();
  auto program = StartShown(state);
  if (!program) return;
  MainForm& main = program->Main();
  // The first horse of the index with 30 listed starts.
  RacingStores& stores = program->Stores();
  std::string name;
  for (int64_t r = 1; r <= stores.horses.RecordCount() && name.empty(); ++r) {
    const HorseRecord h = stores.horses.ReadHorseRecord(r);
    if (bench::ListedStarts(stores, h, kMaxListedStarts) == kMaxListedStarts) name = bench::TypedName(h);
  }
  if (name.empty()) {
    state.SkipWithError("no horse with 30 starts");
    return;
  }
  auto* field = main.findChild<QLineEdit*>("NameEdit");
  field->setText(QString::fromStdString(name));
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  if (program->State().start_list.count != kMaxListedStarts) {
    state.SkipWithError("the page did not list 30 starts");
    return;
  }
  FormChartWindow* window = nullptr;
  for (QWidget* w : program->Windows())
    if (auto* f = qobject_cast<FormChartWindow*>(w)) window = f;
  CloseWhenPainted closer(window);
  window->findChild<QWidget*>("FormChart")->installEventFilter(&closer);

  for (auto _ : state) {
    // Returns when the window has closed again.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field, Qt::Key_F4);
  }
  if (closer.painted < static_cast<int>(state.iterations())) state.SkipWithError("the chart was not painted");
  program.reset();
}
BENCHMARK(BM_FormChartOfThirtyStarts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace turfbook

int main(int argc, char** argv) {
  qputenv("USERPROFILE", QByteArray::fromStdString(turfbook::Prepare().home));
  return turfbook::bench::RunWindowBenchmarks(argc, argv);
}
