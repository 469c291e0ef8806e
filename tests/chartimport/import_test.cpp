// SPDX-License-Identifier: MIT
// The chartimport program as a user runs it, on the hand-written charts: the result
// read through the store and the page builders, updates into the second runs against a
// rebuild, a second import of the same file, refused files, and a stop by SIGKILL at
// any moment of a run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "chartimport/chart_file.h"
#include "chartimport/import_run.h"
#include "glance/glance_process.h"
#include "platform/file_lock.h"
#include "reports/cp437.h"
#include "reports/horse_page.h"
#include "logic/page_navigation.h"
#include "reports/race_chart_page.h"
#include "store/stores.h"
#include "store/text.h"
#include "chart_text.h"
#include "no_windows.h"
#include "support/temp_dir.h"
#include "folder_bytes.h"
#include "import_process.h"

namespace turfbook::testing {
namespace {

namespace fs = std::filesystem;
using testing::ChartXml;
using testing::EntryXml;
using testing::PersonXml;

const std::string kDay1 = std::string(CHARTS_DIR) + "/cd_day1.xml";
const std::string kDay2 = std::string(CHARTS_DIR) + "/cd_day2.xml";

// Waits until the import has said `text` on standard error (or has ended).
bool SaysSoon(ImportProcess& import, const std::string& text) {
  while (import.Running()) {
    if (import.ErrorsSoFar().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return import.ErrorsSoFar().find(text) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A process that holds the lock file until it is told to let go, under the name
// `name` (the name the system lists processes by).
class LockHolder {
 public:
  LockHolder(const fs::path& lock_file, const char* name) {
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::prctl(PR_SET_NAME, name);
      platform::FileLock lock;
      std::string problem;
      const bool held = lock.Open(lock_file.string(), false, &problem) && lock.TryLock(&problem);
      char c = held ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  bool Held() const { return held_; }
  pid_t Process() const { return pid_; }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int release_ = -1;
  bool held_ = false;
};

// A horse's page and the race chart page of each of its starts, as rows of UTF-8.
std::vector<std::string> Pages(const std::string& folder, const std::string& horse) {
  RacingStores stores;
  stores.OpenForTurfbook(folder);
  ProgramState state;
  state.first_chart_date = stores.dates.first;
  state.startup_day = DateToDay(2020, 1, 26);
  state.current_year = 2020;
  NoWindows windows;
  Page page;
  std::vector<std::string> rows;
  ShowHorsePage(horse, stores, state, windows.History(), page, windows);
  for (int r = 1; r <= 12; ++r) rows.push_back(Cp437ToUtf8(page.Row(r)));
  const int starts = state.start_list.count;
  for (int i = 1; i <= starts; ++i) {
    state.start_list.selected = i;
    ShowRaceChartPage(stores, state, page);
    for (int r = 1; r <= 16; ++r) rows.push_back(Cp437ToUtf8(page.Row(r)));
  }
  stores.CloseForTurfbook();
  return rows;
}

RunCounts MapRuns(const fs::path& dir) {
  Charts charts;
  charts.OpenChartStore(dir.string() + "/");
  return charts.Runs();
}

TEST(ChartImport, PagesOfTwoDays) {
  TempDir dir;
  const std::string data = (dir.path() / "Data").string();
  const ProcessResult r = Import({"--data", data, kDay2, kDay1});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("cd_day1.xml: CD Churchill Downs, 2020-01-04: 2 races and 6 starters added"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cd_day2.xml: CD Churchill Downs, 2020-01-05: 2 races and 4 starters added"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("In all: 4 races and 10 starters added from 2 files; data folder " + data + "/"), std::string::npos) << r.out;
  // Read in date order whatever the order of the paths: the second day's file names
  // the horse without its country, and its name is cut.
  EXPECT_NE(r.out.find("two horses would both be HONG KONG HARRY: \"Hong Kong Harry (IRE)\" and \"Hong Kong Harry\""),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("horse \"Supercalifragilistic Expialidocious\" is cut to \"SUPERCALIFRAGILISTIC EXP\""),
            std::string::npos) << r.out;

  // The horse page (rows 1..12), then the race chart page of each start (16 rows
  // each): the dead heat for second (marked "="), the horse that did not finish last with no
  // position, the chart's last start of a horse new to the database as a start.
  const std::vector<std::string> rows = Pages(data + "/", "QUICK SILVER");
  ASSERT_EQ(rows.size(), 12u + 3 * 16);
  const std::vector<std::pair<size_t, std::string>> want = {
      {2, " 21       3^QUICK SILVER             ┌────────┬───────brown chad c"},
      {3, "  1 05Jan20- 1CDx yldg  8.0t  1+ 3.0 │        -33          │saez luis       C16"},
      {4, "       -                             │        |       pletcher todd"},
      {5, " 20 04Jan20- 1CDx slop  6.5 = 2- 1.2 │        |.34~        │castellano jav  M25"},
      // The chart's last start of a horse new to the database: a race known only so,
      // with the horse at its finish and the places before it not known.
      {6, "  - 15Dec19- 4Aqu             5-  -  │        --~          │"},
      {7, "                                     └────────┴────────────┘"},
      {13, "  Date: Sun 05-Jan-2020        Race Conditions: C16"},
      {14, " Track: Churchill Downs       Distance-Surface:  8.0f (t)"},
      {15, " Race#:  1                     Track Condition:  0+yldg"},
      {16, "                                    Final Time: 1:36.03"},
      {21, "04Jan20- 1CDx2  3^QUICK SILVER        1+ 3.0  33  brown chad c    saez luis"},
      {22, "04Jan20- 1CDx1  4+ELAN VITAL          2- 3.0  30  pletcher todd   castellano jav"},
      {23, ""},
      {29, "  Date: Sat 04-Jan-2020        Race Conditions: M25"},
      {30, " Track: Churchill Downs       Distance-Surface:  6.5f"},
      {31, " Race#:  1                     Track Condition: 12+slop"},
      {32, "                                    Final Time: 1:18.45"},
      {37, "       -        4+ELAN VITAL          1+ 1.2  36  pletcher todd   saez luis"},
      {38, "15Dec19- 4Aqu5  3^QUICK SILVER      = 2- 1.2  34  pletcher todd   castellano jav"},
      {39, "       -        3+HONG KONG HARRY   = 2- 1.2  34  brown chad c    ortiz irad jr"},
      {40, "       -        5^SLOW POKE            -  -   --  brown chad c    rosario joel"},
      {41, ""},
      {45, "  Date: Sun 15-Dec-2019        Race Conditions: not known"},
      {46, " Track: Aqueduct              Distance-Surface:"},
      {48, "  1 of 5 starters known             Final Time:"},
      {53, "       -                              1+  -   --"},
      {57, "       -        3^QUICK SILVER        5-  -   --"},
      {58, ""},
  };
  for (const auto& [row, text] : want)
    EXPECT_EQ(rows.at(row), Cp437ToUtf8(PadText(Utf8ToCp437(text), 80))) << "row " << row;
}

// A chart of Parx (PRX, the table's Prx) with a dead heat for the win: both winners
// show the margin to the horse behind them, and a last start at Parx is kept.
TEST(ChartImport, ADeadHeatForTheWinAtParx) {
  TempDir dir;
  const std::string data = (dir.path() / "Data").string();
  const ProcessResult r = Import({"--data", data, std::string(CHARTS_DIR) + "/prx_dead_heat.xml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("PRX Parx Racing, 2020-01-11: 1 race and 3 starters added"), std::string::npos) << r.out;
  const std::vector<std::string> strava = Pages(data + "/", "STRAVA");
  const std::vector<std::string> classic = Pages(data + "/", "RUN CLASSIC");
  ASSERT_EQ(strava.size(), 12u + 2 * 16);  // with its last start at Parx, a race known only so
  ASSERT_EQ(classic.size(), 12u + 16);
  auto starts_with = [](const std::string& row, const std::string& text) { return row.rfind(text, 0) == 0; };
  // 22 days since the last start at Parx; the dead heat marked "=".
  EXPECT_PRED2(starts_with, strava[3], " 22 11Jan20- 3Prx fast  6.0 = 1+ 4.3 ");
  EXPECT_PRED2(starts_with, classic[3], "  - 11Jan20- 3Prx fast  6.0 = 1+ 4.3 ");
  // The race chart: the last start at Parx, the filly without the mark, the ridgling
  // and the colt with it.
  EXPECT_PRED2(starts_with, strava[12 + 9], "20Dec19- 2Prx4  4^STRAVA            = 1+ 4.3  32");
  EXPECT_PRED2(starts_with, strava[12 + 10], "       -        5+RUN CLASSIC       = 1- 4.3  32");
  EXPECT_PRED2(starts_with, strava[12 + 11], "       -        3+THIRD HOME          3- 4.3  28");
}

// A zip of charts (a data service's daily download) and a chart compressed with xz
// import as the plain files do.
TEST(ChartImport, ZippedAndCompressedChartsImportAsThePlainOnes) {
  TempDir dir;
  const std::string zipped = (dir.path() / "Zipped").string(), plain = (dir.path() / "Plain").string();
  const ProcessResult z = Import({"--data", zipped, std::string(CHARTS_DIR) + "/two_days.zip",
                                  std::string(CHARTS_DIR) + "/prx_dead_heat.xml.xz"});
  ASSERT_EQ(z.exit_code, 0) << z.err;
  EXPECT_NE(z.out.find("two_days.zip/cd_day1.xml: CD Churchill Downs, 2020-01-04: 2 races and 6 starters added"),
            std::string::npos) << z.out;
  EXPECT_NE(z.out.find("prx_dead_heat.xml.xz: PRX Parx Racing, 2020-01-11: 1 race and 3 starters added"),
            std::string::npos) << z.out;
  EXPECT_NE(z.out.find("In all: 5 races and 13 starters added from 3 charts of 2 files"), std::string::npos) << z.out;
  ASSERT_EQ(Import({"--data", plain, kDay1, kDay2, std::string(CHARTS_DIR) + "/prx_dead_heat.xml"}).exit_code, 0);
  EXPECT_EQ(FolderBytes(zipped), FolderBytes(plain));
}

// A FIFO among the charts would hold the import until something wrote into it, and a
// device would never end: both are refused at once, the other charts import.
TEST(ChartImport, AFifoOrADeviceIsRefusedWithoutWaiting) {
  TempDir dir;
  const fs::path charts = dir.path() / "charts";
  fs::create_directories(charts);
  fs::copy_file(kDay1, charts / "a.xml");
  ASSERT_EQ(::mkfifo((charts / "b.xml").c_str(), 0600), 0);
  const ProcessResult r = Import({"--data", (dir.path() / "Data").string(), charts.string(), "/dev/zero"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("b.xml: cannot be read: it is a FIFO, not a file (the file adds nothing)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/dev/zero: cannot be read: it is a device, not a file"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("2 races and 6 starters added from 1 file; 2 refused"), std::string::npos) << r.out;
}

TEST(ChartImport, AFailedWriteToStandardOutputEndsWith1) {
  TempDir dir;
  const ProcessResult r = ImportProcess({"--data", (dir.path() / "Data").string(), kDay1}, {"/dev/full"}).Finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("chartimport: standard output cannot be written: No space left on device"), std::string::npos)
      << r.err;
  const ProcessResult version = ImportProcess({"--version"}, {"/dev/full"}).Finish();
  EXPECT_EQ(version.exit_code, 1);
}

// A read that finds no memory refuses the file, by name, and the run goes on.
TEST(ChartImport, AFileTooLargeForTheMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a memory limit";
#endif
  TempDir dir;
  const fs::path big = dir.path() / "big.xml";
  std::ofstream(big).put('<');
  fs::resize_file(big, 63 << 20);
  const ProcessResult r =
      ImportProcess({"--data", (dir.path() / "Data").string(), big.string(), kDay1}, {"", uint64_t{80} << 20}).Finish();
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find(big.string() + ": there is not enough memory to read it (the file adds nothing)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("2 races and 6 starters added from 1 file; 1 refused"), std::string::npos) << r.out;
}

// When the new database cannot be put in place, nothing claims to have been added:
// the lines say what the files would add. (The working folder's name, 5 characters and
// the process number longer than the data folder's, is made too long to be made.)
TEST(ChartImport, NothingIsSaidToBeAddedWhenTheDatabaseCannotBeReplaced) {
  TempDir dir;
  const std::string data = (dir.path() / std::string(249, 'D')).string();
  const ProcessResult r = Import({"--data", data, kDay1});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("cd_day1.xml: CD Churchill Downs, 2020-01-04: would add 2 races and 6 starters\n"),
            std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("added"), std::string::npos) << r.out;
}

// A chart's bytes never steer the terminal: control characters of names reach the
// notes written out.
TEST(ChartImport, ControlCharactersOfNamesAreWrittenOut) {
  TempDir dir;
  const fs::path chart = dir.path() / "escape.xml";
  std::ofstream(chart) << ChartXml(EntryXml("Red&#27;[2J Alert", "1", "0.0"));
  const ProcessResult r = Import({"--data", (dir.path() / "Data").string(), chart.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("the character \\x1B is left out of names (first in horse \"Red\\x1B[2J Alert\")"),
            std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
}

// A person's KEY holds any text, blanks too, and keeps to its person from one import to
// the next, whatever the name's middle part; a KEY met with a different person's name
// is reported, and the two are kept apart.
TEST(ChartImport, APersonsKeyKeepsToItsPerson) {
  TempDir dir;
  const std::string data = (dir.path() / "Data").string();
  const fs::path first = dir.path() / "first.xml", second = dir.path() / "second.xml";
  std::ofstream(first) << ChartXml(EntryXml("Alpha", "1", "0.0", "", PersonXml("Rider", "Ann", "K 1"), PersonXml("Barn", "Bob", "401")) +
                                   EntryXml("Bravo", "2", "1.0", "", PersonXml("Saddle", "Di", "K 2"), PersonXml("Barn", "Bob", "401")));
  std::ofstream(second) << ChartXml(EntryXml("Alpha", "2", "1.0", "", PersonXml("Rider", "Ann M", "K 1"), PersonXml("Barn", "Bob", "401")) +
                                    EntryXml("Bravo", "1", "0.0", "", PersonXml("Saddle", "Di Q", "K 2"), PersonXml("Stable", "Ed", "401")),
                                    "2020-01-05");
  ASSERT_EQ(Import({"--data", data, first.string()}).exit_code, 0);
  EXPECT_EQ(FileText(fs::path(data) / "chartimport.keys").rfind("chartimport.keys 2\n", 0), 0u);
  const ProcessResult r = Import({"--data", data, second.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(second.string() + ":5: the trainer KEY \"401\" is BARN BOB's, not STABLE ED's; the two are kept apart"),
            std::string::npos) << r.err;
  RacingStores stores;
  stores.OpenForTurfbook(data + "/");
  EXPECT_EQ(stores.jockeys.Runs().first + stores.jockeys.Runs().second, 2);
  EXPECT_EQ(stores.trainers.Runs().first + stores.trainers.Runs().second, 2);
  stores.CloseForTurfbook();
  const std::vector<std::string> bravo = Pages(data + "/", "BRAVO");
  EXPECT_NE(bravo.at(3).find("saddle di"), std::string::npos) << bravo.at(3);
  EXPECT_NE(bravo.at(2).find("stable ed"), std::string::npos) << bravo.at(2);
}

TEST(ChartImport, SecondImportOfAFileAddsNothing) {
  TempDir dir;
  const std::string data = (dir.path() / "Data").string();
  ASSERT_EQ(Import({"--data", data, kDay1}).exit_code, 0);
  const auto before = FolderBytes(data);
  const ProcessResult again = Import({"--data", data, kDay1});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("nothing added; its 2 races are in the database already"), std::string::npos) << again.out;
  EXPECT_EQ(FolderBytes(data), before);
}

// The second day goes into the second run of each index as a daily update does; a
// rebuild puts everything into one first run, and every page reads the same.
TEST(ChartImport, UpdateIntoTheSecondRunsReadsAsARebuild) {
  TempDir dir;
  const fs::path updated = dir.path() / "Updated";
  const fs::path rebuilt = dir.path() / "Rebuilt";
  ASSERT_EQ(Import({"--data", updated.string(), kDay1}).exit_code, 0);
  ASSERT_EQ(Import({"--data", updated.string(), kDay2}).exit_code, 0);
  fs::copy(updated, rebuilt);
  const ProcessResult r = Import({"--data", rebuilt.string(), "--rebuild"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The first day's two races and the race known only as its last start of a horse.
  EXPECT_EQ(MapRuns(updated).first, 3);
  EXPECT_EQ(MapRuns(updated).second, 2);
  EXPECT_EQ(MapRuns(rebuilt).first, 5);
  EXPECT_EQ(MapRuns(rebuilt).second, 0);
  Horses horses;
  horses.OpenHorseIndex(updated.string() + "/");
  EXPECT_EQ(horses.Runs().first, 6);
  EXPECT_EQ(horses.Runs().second, 1);  // SUPERCALIFRAGILISTIC EXP
  // A horse list holds the person's horses newest first, in both.
  for (const fs::path& db : {updated, rebuilt}) {
    RacingStores stores;
    stores.OpenForTurfbook(db.string() + "/");
    EXPECT_EQ(stores.jockeys.Runs().second, db == updated ? 0 : 0);
    std::vector<std::string> names;
    for (int32_t h : stores.jockeys.ReadHorseList(stores.jockeys.ReadRegistryRecord(stores.jockeys.FindPersonPrefix("SAEZ")))) {
      const std::string packed = stores.horses.HorseNameByNumber(static_cast<uint32_t>(h));
      names.push_back(UnpackName(std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), 15));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"HONG KONG HARRY", "QUICK SILVER   ", "ELAN VITAL     "})) << db;
  }

  for (const char* horse : {"QUICK SILVER", "ELAN VITAL", "HONG KONG HARRY", "SLOW POKE", "TURF MASTER",
                            "ANOTHER HORSE", "SUPERCALIFRAGILISTIC EXP"})
    EXPECT_EQ(Pages(updated.string() + "/", horse), Pages(rebuilt.string() + "/", horse)) << horse;

  // Glance, as a process, reads the same from both.
  const std::string names = "QUICK SILVER\nELAN VITAL\nHONG KONG HARRY\nSUPERCALIFRAGILISTIC EXP\n\n";
  GlanceProcess a(Args({"--utf8", updated.string() + "/"}));
  GlanceProcess b(Args({"--utf8", rebuilt.string() + "/"}));
  const ProcessResult ga = a.Finish(names), gb = b.Finish(names);
  EXPECT_EQ(ga.exit_code, 0) << ga.err;
  EXPECT_EQ(ga.out, gb.out);
  EXPECT_NE(ga.out.find("05Jan20- 1CDx"), std::string::npos) << ga.out;
}

TEST(ChartImport, RefusedFileAddsNothingAndTheOthersImport) {
  TempDir dir;
  const fs::path charts = dir.path() / "charts";
  fs::create_directories(charts);
  fs::copy_file(kDay1, charts / "a_good.XML");
  std::ofstream(charts / "b_bad.xml") << "<CHART RACE_DATE=\"2020-01-05\">\n<TRACK><CODE>CD</CODE>\n</CHART>\n";
  std::ofstream(charts / "notes.txt") << "not a chart";
  const std::string data = (dir.path() / "Data").string();
  const ProcessResult r = Import({"--data", data, charts.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("b_bad.xml:3: malformed XML"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("2 races and 6 starters added from 1 file; 1 refused"), std::string::npos) << r.out;
  EXPECT_EQ(MapRuns(data).first, 3);  // with the race of a last start

  // Nothing importable: the data folder is not made.
  const ProcessResult none = Import({"--data", (dir.path() / "Other").string(), (charts / "b_bad.xml").string()});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "Other"));
}

// Many files, read at once by several threads, say what they would read one after
// another: each file's notes in the files' order, a name's change once with the first
// file that has it, a refused file named at its line among the others, in order.
TEST(ChartImport, ManyFilesSayTheirNotesAndRefusalsInTheFilesOrder) {
  TempDir dir;
  const fs::path charts = dir.path() / "charts";
  fs::create_directories(charts);
  const auto letters = [](int i) { return std::string{static_cast<char>('A' + i / 26), static_cast<char>('a' + i % 26)}; };
  // Names that lose something, by file: the first file of each says so.
  const std::map<int, std::string> odd = {{3, "Se\xC3\xB1or Star"}, {7, "Ni\xC3\xB1o Grande"},
                                          {11, "Supercalifragilistic Expialidocious"}, {12, "Star*Gazer"},
                                          {29, "Supercalifragilistic Expialidocious"}, {33, "Zo\xC3\xAB"},
                                          {38, "Star*Gazer Again"}};
  std::vector<std::string> notes, refusals;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + letters(i) + ".xml";
    const std::string path = (charts / name).string();
    std::string date = "2020-01-" + std::string(i / 2 + 1 < 10 ? "0" : "") + std::to_string(i / 2 + 1);
    if (i == 17) {
      std::ofstream(path) << "<CHART RACE_DATE=\"" << date << "\">\n<TRACK><CODE>CD</CODE>\n</CHART>\n";
      refusals.push_back("chartimport: " + path + ":3: malformed XML");
      continue;
    }
    if (i == 26) {
      date = "2020-02-30";
      refusals.push_back("chartimport: " + path + ":1: RACE_DATE is \"2020-02-30\", not a date YYYY-MM-DD");
    }
    const std::string horse = odd.count(i) ? odd.at(i) : "Horse " + letters(i);
    std::ofstream(path) << ChartXml(EntryXml(horse, "1", "0") + EntryXml("Other " + letters(i), "2", "1"), date, 1 + i % 2);
    const auto says = [&](const std::string& what) { notes.push_back(path + ": " + what); };
    if (i == 3) says("the character \xC3\xB1 is written as N (first in horse \"Se\xC3\xB1or Star\")");
    if (i == 11) says("horse \"Supercalifragilistic Expialidocious\" is cut to \"SUPERCALIFRAGILISTIC EXP\"");
    if (i == 12) says("the character * is left out of names (first in horse \"Star*Gazer\")");
    if (i == 33) says("the character \xC3\xAB is written as E (first in horse \"Zo\xC3\xAB\")");
  }
  const std::string data = (dir.path() / "Data").string();
  const ProcessResult r = Import({"--data", data, charts.string()});
  EXPECT_EQ(r.exit_code, 1);
  const auto lines_with = [](const std::string& text, std::initializer_list<const char*> parts) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      for (const char* part : parts)
        if (line.find(part) != std::string::npos) {
          lines.push_back(line);
          break;
        }
    return lines;
  };
  EXPECT_EQ(lines_with(r.out, {"is written as", "is cut to", "left out of names"}), notes) << r.out;
  std::vector<std::string> said = lines_with(r.err, {"chartimport: "});
  ASSERT_EQ(said.size(), refusals.size()) << r.err;
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].rfind(refusals[i], 0), 0u) << said[i];
  EXPECT_NE(r.out.find("38 races and 76 starters added from 38 files; 2 refused"), std::string::npos) << r.out;
}

// A run that keeps none of the days it read (each is read again in its turn) writes
// and says what one that keeps them all does.
TEST(ChartImport, DaysReadAgainInTheirTurnGiveTheSameDatabase) {
  TempDir dir;
  const fs::path charts = dir.path() / "charts";
  fs::create_directories(charts);
  // Days out of name order, two races a day on some, horses that meet again.
  for (int i = 0; i < 14; ++i) {
    const std::string date = "2020-03-" + std::string(i % 9 + 1 < 10 ? "0" : "") + std::to_string(i % 9 + 1);
    std::ofstream(charts / ("c" + std::to_string(100 - i) + ".xml"))
        << ChartXml(EntryXml("Horse " + std::string(1, static_cast<char>('A' + i % 5)), "1", "0") +
                        EntryXml("Other " + std::string(1, static_cast<char>('A' + i % 7)), "2", "1.5"),
                    date, 1 + i / 9);
  }
  std::ofstream(charts / "c0.xml") << "<CHART RACE_DATE=\"2020-03-05\">\n<TRACK><CODE>CD</CODE>\n</CHART>\n";
  const auto run = [&](const fs::path& data, size_t held) {
    chartimport::ImportOptions options;
    options.data_folder = data.string() + "/";
    options.paths = {charts.string()};
    options.held_bytes = held;
    std::ostringstream out, err;
    const int code = chartimport::RunImport(options, out, err);
    return std::tuple{code, out.str(), err.str()};
  };
  const auto [kept_code, kept_out, kept_err] = run(dir.path() / "Kept", size_t{1} << 30);
  const auto [again_code, again_out, again_err] = run(dir.path() / "Again", 0);
  EXPECT_EQ(kept_code, 1);  // c0.xml is refused
  EXPECT_EQ(again_code, kept_code);
  const auto unfolder = [](std::string text, const std::string& name) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), "DATA");
    return text;
  };
  EXPECT_EQ(unfolder(again_out, "Again"), unfolder(kept_out, "Kept"));
  EXPECT_EQ(unfolder(again_err, "Again"), unfolder(kept_err, "Kept"));
  EXPECT_NE(kept_out.find("14 races and 28 starters added from 14 files; 1 refused"), std::string::npos) << kept_out;
  EXPECT_EQ(FolderBytes(dir.path() / "Again"), FolderBytes(dir.path() / "Kept"));
}

// Killed at any moment, an import leaves the data folder with the old database or the
// new one, byte for byte.
// An import waits while another holds the data folder's lock, says so once, and reads
// the database only once it has the lock: nothing of the data folder changes before.
TEST(ChartImport, AnImportWaitsForTheOneThatHoldsTheDataFolder) {
  TempDir dir;
  const fs::path data = dir.path() / "Data", both = dir.path() / "Both";
  ASSERT_EQ(Import({"--data", both.string(), kDay1}).exit_code, 0);
  ASSERT_EQ(Import({"--data", both.string(), kDay2}).exit_code, 0);
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  const auto day1 = FolderBytes(data);

  LockHolder held(dir.path() / ".Data.lock", "chartimport");
  ASSERT_TRUE(held.Held());
  ImportProcess waiting({"--data", data.string(), "--wait", "100", kDay2});
  const std::string line = "chartimport: waiting for the import into " + data.string() + " that is running now";
  ASSERT_TRUE(SaysSoon(waiting, line)) << waiting.ErrorsSoFar();
  EXPECT_TRUE(waiting.Running());
  EXPECT_EQ(FolderBytes(data), day1);

  held.Release();
  const ProcessResult r = waiting.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, "waiting"), 1u) << r.err;
  EXPECT_EQ(FolderBytes(data), FolderBytes(both));
}

// A lock held by something that is no import is named with its holder, not called an
// import; --wait bounds the wait, and the import then gives up changing nothing.
TEST(ChartImport, ALockHeldByAnotherProgramIsNamedAndTheWaitEnds) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  const auto day1 = FolderBytes(data);
  LockHolder held(dir.path() / ".Data.lock", "stuck-tool");
  ASSERT_TRUE(held.Held());

  const ProcessResult r = Import({"--data", data.string(), "--wait", "0.3", kDay2});
  EXPECT_EQ(r.exit_code, 1);
  const std::string lock = (dir.path() / ".Data.lock").string();
  const std::string holder = "held by stuck-tool, process " + std::to_string(held.Process());
  EXPECT_NE(r.err.find("chartimport: waiting for " + data.string() + ": the lock file " + lock + " is " + holder),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("gave up waiting after 0.3 seconds"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("that is running now"), std::string::npos) << r.err;
  EXPECT_EQ(FolderBytes(data), day1);
}

// A lock file that another user made (in a shared parent folder) is named with its
// owner while the import waits.
TEST(ChartImport, ALockFileOfAnotherUserIsNamedWithItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  TempDir dir;
  const fs::path data = dir.path() / "Data", lock = dir.path() / ".Data.lock";
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  LockHolder held(lock, "other-user");
  ASSERT_TRUE(held.Held());
  const ProcessResult r = Import({"--data", data.string(), "--wait", "0", kDay2});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the lock file " + lock.string() + ", a file of the user nobody, is held by other-user"),
            std::string::npos) << r.err;
}

// A sync that fails after the swap is told as what it is: the new database is in
// place (and the old copy gone), not "nothing was changed".
TEST(ChartImport, AFailedSyncAfterTheSwapSaysTheNewDatabaseIsInPlace) {
  TempDir dir;
  const fs::path data = dir.path() / "Data", both = dir.path() / "Both";
  for (const std::string& day : {kDay1, kDay2}) ASSERT_EQ(Import({"--data", both.string(), day}).exit_code, 0);
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  RunOptions failing_sync;
  failing_sync.preload = SYNC_FAILURE_PATH;
  const ProcessResult r = ImportProcess({"--data", data.string(), kDay2}, failing_sync).Finish();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(data.string() + ": the new database is in place and the old one removed, but putting the "
                       "change on the disk failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("nothing was changed"), std::string::npos) << r.err;
  EXPECT_EQ(FolderBytes(data), FolderBytes(both));
  std::vector<std::string> beside;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{".Both.lock", ".Data.lock", "Both", "Data"}));
}

// Two imports started together into one folder: both land, neither replaces the
// database the other has just written.
TEST(ChartImport, TwoImportsAtOnceBothLand) {
  for (int round = 0; round < 4; ++round) {
    TempDir dir;
    const std::string data = (dir.path() / "Data").string();
    ImportProcess first({"--data", data, kDay1});
    ImportProcess second({"--data", data, kDay2});
    const ProcessResult a = first.Finish(), b = second.Finish();
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    const ProcessResult again = Import({"--data", data, kDay1, kDay2});
    EXPECT_NE(again.out.find("In all: 0 races and 0 starters added from 2 files"), std::string::npos)
        << "round " << round << ":\n" << again.out;
  }
}

// A data folder reached through a link (one kept on another disk, say) is updated
// where it is, and the link stays a link; the folder keeps its permissions.
TEST(ChartImport, ADataFolderBehindALinkIsUpdatedWhereItIs) {
  TempDir dir;
  const fs::path real = dir.path() / "disk" / "Data", link = dir.path() / "home" / "Data";
  const fs::path both = dir.path() / "Both";
  fs::create_directories(real);
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(real, link);
  for (const std::string& day : {kDay1, kDay2}) {
    ASSERT_EQ(Import({"--data", both.string(), day}).exit_code, 0);
    const ProcessResult r = Import({"--data", link.string() + "/", day});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FolderBytes(real), FolderBytes(both));
  EXPECT_FALSE(fs::exists(link.parent_path() / ".Data.lock"));
  EXPECT_TRUE(fs::exists(real.parent_path() / ".Data.lock"));

  const fs::perms group_may_read = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(real, group_may_read);
  ASSERT_EQ(Import({"--data", link.string(), "--rebuild", kDay1}).exit_code, 0);
  EXPECT_EQ(fs::status(real).permissions(), group_may_read);
}

// On a file system that cannot swap two folders in one step, an import stopped
// between its renames leaves no data folder, the old one beside it and perhaps part of
// a new one: the next import puts the old one back and goes on from it.
TEST(ChartImport, AnOldDataFolderLeftBesideAMissingOneIsPutBack) {
  TempDir dir;
  const fs::path data = dir.path() / "Data", both = dir.path() / "Both";
  for (const std::string& day : {kDay1, kDay2}) ASSERT_EQ(Import({"--data", both.string(), day}).exit_code, 0);
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  fs::rename(data, dir.path() / ".Data.new-4242.old");
  fs::create_directories(dir.path() / ".Data.new-4242");
  std::ofstream(dir.path() / ".Data.new-4242" / "CHART.MAP") << "part";

  const ProcessResult r = Import({"--data", data.string(), kDay2});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("was missing after an import that was stopped; its database is back in place"),
            std::string::npos) << r.err;
  EXPECT_EQ(FolderBytes(data), FolderBytes(both));
  std::vector<std::string> beside;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{".Both.lock", ".Data.lock", "Both", "Data"}));
}

// Every run clears what stopped runs left beside the data folder, even one that adds
// nothing; a folder of other files is refused with their names and left as it is; an
// empty --data is no folder at all.
TEST(ChartImport, EveryRunClearsItsLeftoversAndOnlyADatabaseIsTaken) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  fs::create_directories(dir.path() / ".Data.new-q1w2e3r4t5y6");
  std::ofstream(dir.path() / ".Data.new-q1w2e3r4t5y6" / "CHART.MAP") << "old";
  const ProcessResult again = Import({"--data", data.string(), kDay1});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("In all: 0 races"), std::string::npos) << again.out;
  EXPECT_FALSE(fs::exists(dir.path() / ".Data.new-q1w2e3r4t5y6"));

  const fs::path mine = dir.path() / "Mine";
  fs::create_directories(mine / "sub");
  std::ofstream(mine / "letter.txt") << "dear";
  const ProcessResult refused = Import({"--data", mine.string(), kDay1});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("letter.txt, sub/"), std::string::npos) << refused.err;
  EXPECT_EQ(FolderBytes(mine), (std::map<std::string, std::string>{{"letter.txt", "dear"}, {"sub", ""}}));

  const ProcessResult empty = Import({"--data", "", kDay1});
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_NE(empty.err.find("--data needs a folder"), std::string::npos) << empty.err;
}

TEST(ChartImport, KilledAtAnyMomentLeavesTheOldOrTheNewDatabase) {
  TempDir dir;
  const fs::path old_db = dir.path() / "Old";
  const fs::path new_db = dir.path() / "New";
  ASSERT_EQ(Import({"--data", old_db.string(), kDay1}).exit_code, 0);
  fs::copy(old_db, new_db);
  ASSERT_EQ(Import({"--data", new_db.string(), kDay2}).exit_code, 0);
  ExpectOldOrNewWhenKilled(dir.path(), old_db, FolderBytes(new_db), CHARTIMPORT_PATH, kDay2);
}

}  // namespace
}  // namespace turfbook::testing

namespace turfbook::testing {
namespace {

const std::string kDetailsDay = std::string(CHARTS_DIR) + "/details_day.xml";

std::optional<RaceDetails> StoredRace(const fs::path& data, ChartKey key) {
  Details d;
  d.Open(data.string() + "/");
  EXPECT_TRUE(d.HasDetails()) << d.Problem();
  return d.Race(key);
}

// Every race's stored block, in key order, whichever details file holds it.
std::vector<std::pair<ChartKey, std::vector<uint8_t>>> Blocks(const fs::path& data) {
  Details d;
  d.Open(data.string() + "/");
  std::vector<std::pair<ChartKey, std::vector<uint8_t>>> blocks;
  for (const DetailsBlock& b : d.AllBlocks()) blocks.emplace_back(b.key, b.stored);
  return blocks;
}

// The details the chart file gives reach DETAILS.DAT whole, and stay there through an
// update and a rebuild in any order of the files.
TEST(ChartImportDetails, EveryFieldReachesTheDetailsFileInEveryImportOrder) {
  chartimport::NameReport names;
  const chartimport::ChartReading reading =
      chartimport::ReadChartText("details_day.xml", FileText(kDetailsDay), DateToDay(2020, 1, 26), names);
  ASSERT_TRUE(reading.day);
  RaceDetails expected = reading.day->races[0].details;
  for (const chartimport::ChartStarter& s : reading.day->races[0].starters) expected.starters.push_back(s.details);
  const ChartKey key = MakeChartKey(DateToDay(2020, 1, 11), 7, 5, 0);
  expected.key = key;

  TempDir dir;
  const fs::path together = dir.path() / "Together", in_order = dir.path() / "InOrder",
                 backwards = dir.path() / "Backwards";
  ASSERT_EQ(Import({"--data", together.string(), kDay1, kDetailsDay, kDay2}).exit_code, 0);
  ASSERT_EQ(Import({"--data", in_order.string(), kDay1}).exit_code, 0);
  ASSERT_EQ(Import({"--data", in_order.string(), kDay2}).exit_code, 0);
  ASSERT_EQ(Import({"--data", in_order.string(), kDetailsDay}).exit_code, 0);
  ASSERT_EQ(Import({"--data", backwards.string(), kDetailsDay}).exit_code, 0);
  ASSERT_EQ(Import({"--data", backwards.string(), kDay2}).exit_code, 0);  // a rebuild: an older race
  ASSERT_EQ(Import({"--data", backwards.string(), kDay1}).exit_code, 0);
  for (const fs::path& db : {together, in_order, backwards}) {
    SCOPED_TRACE(db.string());
    const std::optional<RaceDetails> got = StoredRace(db, key);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, expected);
    EXPECT_EQ(Blocks(db), Blocks(together));
  }
  // The races of the older charts have their details too.
  const std::optional<RaceDetails> day1 = StoredRace(together, MakeChartKey(DateToDay(2020, 1, 4), 7, 1, 0));
  ASSERT_TRUE(day1);
  EXPECT_EQ(day1->scratches.at(0).horse, "Not Running");
}

TEST(ChartImportDetails, ADamagedDetailsFileIsNamedAndTheImportGoesOn) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), kDay1}).exit_code, 0);
  { std::ofstream(data / kDetailsFile, std::ios::binary) << "not details"; }
  const ProcessResult r = Import({"--data", data.string(), kDetailsDay});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find((data / kDetailsFile).string()), std::string::npos) << r.err;
  EXPECT_TRUE(StoredRace(data, MakeChartKey(DateToDay(2020, 1, 11), 7, 5, 0)));
}

}  // namespace
}  // namespace turfbook::testing
