// SPDX-License-Identifier: MIT
// chartimport as a user runs it: one track-day file (ten races of ten starters, about
// 190 KB) into a copy of the full-scale sample database, the same with --rebuild, a
// past-performance file into it, a day's chart after one, a folder of 1,000 such files into an empty data folder, and 19 of them (a set the size
// of a few weeks' real charts) against the SQLite load a user would write
// (bench/chart_sqlite_peer.py: Python's ElementTree and sqlite3, indexed tables, one
// transaction). The counter peak_MB is the program's peak resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_data.h"
#include "store/text.h"

namespace turfbook::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRacesPerDay = 10;
constexpr int kStartersPerRace = 10;
// Letters(horse, 4) can spell 456,976 different names, so the numbers 0 to 5999 each get a name of
// their own.
constexpr int kHorsePool = 6000;

// Writes n in base 26 with A as zero, lowest digit first but each one put in front, so the text
// reads highest digit first and is padded with A: Letters(27, 4) is "AABB". An n of 26^width or
// more loses its high digits and repeats an earlier text.
std::string Letters(int n, int width) {
  std::string s;
  for (int i = 0; i < width; ++i, n /= 26) s.insert(s.begin(), static_cast<char>('A' + n % 26));
  return s;
}

// Names and key depend on n alone, so the same number gives the same person in every file.
std::string Person(const char* tag, int n) {
  return std::string("<") + tag + "><FIRST_NAME>" + Letters(n * 7, 5) + "</FIRST_NAME><MIDDLE_NAME/><LAST_NAME>" +
         Letters(n, 6) + "</LAST_NAME><SUFFIX/><KEY>" + std::to_string(1000 + n) + "</KEY></" + tag + ">\n";
}

// A chart of one track and day; horses come from a pool so that they run again on
// later days.
std::string ChartText(const std::string& date, const std::string& track, int seed) {
  std::string s = "<CHART RACE_DATE=\"" + date + "\">\n<TRACK><CODE>" + track + "</CODE><NAME>T</NAME></TRACK>\n";
  // One filler cut to three lengths: 400 for the race text, 3000 for the footnotes and 600 for
  // each comment, 94,000 bytes of a file in all.
  const std::string footnote(3000, 'x');
  for (int r = 1; r <= kRacesPerDay; ++r) {
    s += "<RACE NUMBER=\"" + std::to_string(r) + "\">\n<BREED>TB</BREED><TYPE>" +
         std::string(r % 3 == 0 ? "Claiming" : r % 3 == 1 ? "Maiden Special Weight" : "Allowance") +
         "</TYPE><PURSE>30000</PURSE><RACE_TEXT>" + footnote.substr(0, 400) +
         "</RACE_TEXT><DISTANCE>" + std::to_string(550 + 50 * (r % 6)) +
         "</DISTANCE><DIST_UNIT>F</DIST_UNIT><COURSE_ID>D</COURSE_ID><SURFACE>" + (r % 4 == 0 ? "T" : "D") +
         "</SURFACE><CLASS_RATING>80</CLASS_RATING><TRK_COND>" + (r % 4 == 0 ? "FM" : "FT") +
         "</TRK_COND><DTV>5</DTV><WIN_TIME>71.23</WIN_TIME><PACE_CALL1>90</PACE_CALL1>"
         "<PACE_CALL2>85</PACE_CALL2><PACE_FINAL>82</PACE_FINAL>\n<FOOTNOTES>" + footnote + "</FOOTNOTES>\n";
    for (int e = 1; e <= kStartersPerRace; ++e) {
      // A file takes 100 consecutive numbers, so no horse starts twice in it: seed 1 gives 48 to
      // 147. The next seed moves on by 37 and shares 63 of them; the remainder wraps at the pool's
      // end.
      const int horse = (seed * 37 + r * kStartersPerRace + e) % kHorsePool;
      // Age and sex come from the horse number, so a horse keeps both in every file.
      s += "<ENTRY><NAME>Bench " + Letters(horse, 4) + "</NAME><AGE>" + std::to_string(3 + horse % 4) +
           "</AGE><SEX><CODE>" + (horse % 2 ? "F" : "G") + "</CODE></SEX><CLAIM_PRICE>25000</CLAIM_PRICE>\n";
      for (const char* which : {"1", "2", "3", "4", "5", "FINAL"})
        s += std::string("<POINT_OF_CALL WHICH=\"") + which + "\"><POSITION>" + std::to_string(e) +
             "</POSITION><LENGTHS>" + std::to_string(e - 1) + ".5</LENGTHS></POINT_OF_CALL>\n";
      // The trainer follows the horse, while the jockey also shifts with the seed, so a horse
      // changes riders between files.
      s += "<OFFICIAL_FIN>" + std::to_string(e) + "</OFFICIAL_FIN><SPEED_RATING>" + std::to_string(90 - 3 * e) +
           "</SPEED_RATING>\n" + Person("JOCKEY", (horse + seed) % 300) + Person("TRAINER", horse % 900) +
           "<COMMENT>" + footnote.substr(0, 600) + "</COMMENT></ENTRY>\n";
    }
    s += "</RACE>\n";
  }
  return s + "</CHART>\n";
}

void WriteText(const fs::path& path, const std::string& text) {
  // The stream is a temporary, closed at the end of this statement, so the text is on file before
  // an import starts.
  std::ofstream(path, std::ios::binary) << text;
}

// Runs chartimport, its output thrown away; its exit code and peak memory in MB.
int RunImport(const std::vector<std::string>& args, double& peak_mb) {
  return RunProgram(args, "/dev/null", "/dev/null", false, &peak_mb);
}

// One day into a copy of the full database; with --rebuild when `rebuild`.
void OneDayIntoFullDatabase(benchmark::State& state, bool rebuild) {
  const fs::path full = FullDatabase(SAMPLEDB_PATH);
  const fs::path base = BenchDataFolder() / "chartimport-one";
  fs::create_directories(base);
  const fs::path chart = base / "day.xml";
  WriteText(chart, ChartText("2026-12-01", "CD", 1));
  setenv("TURFBOOK_TODAY", "2026-12-01", 1);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path data = base / "Data";
    fs::remove_all(data);
    fs::copy(full, data);
    state.ResumeTiming();
    std::vector<std::string> args = {CHARTIMPORT_PATH, "--data", data.string(), chart.string()};
    if (rebuild) args.push_back("--rebuild");
    if (RunImport(args, peak) != 0) state.SkipWithError("chartimport failed");
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_KB"] = static_cast<double>(fs::file_size(chart)) / 1024.0;
}

void BM_OneDayIntoFullDatabase(benchmark::State& state) { OneDayIntoFullDatabase(state, false); }
BENCHMARK(BM_OneDayIntoFullDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OneDayRebuildOfFullDatabase(benchmark::State& state) { OneDayIntoFullDatabase(state, true); }
BENCHMARK(BM_OneDayRebuildOfFullDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A past-performance file of a 10-race card at CD the day after the sample's last day:
// ten entrants a race, each with 51 record splits, 12 workouts and 10 running lines at
// ten tracks over the months before (about 3 MB).
std::string PastPerformanceText() {
  std::string s = "<?xml version=\"1.0\"?>\n<data>\n";
  const char* tracks[] = {"CD", "KEE", "GP", "SA", "AQU", "BEL", "SAR", "TP", "FG", "BAQ"};
  for (int r = 1; r <= kRacesPerDay; ++r) {
    s += "<racedata><race>" + std::to_string(r) + "</race><todays_cls>85</todays_cls><distance>" +
         std::to_string(600 + 50 * (r % 4)) + "</distance><dist_unit>F</dist_unit><course_id>D</course_id>"
         "<surface>D</surface><stkorclm>CL</stkorclm><purse>40000</purse><claimamt>25000</claimamt>"
         "<age_restr>3U</age_restr><track>CD</track><partim>70.50</partim><dist_disp>6F</dist_disp>"
         "<post_time>1:00PM</post_time><race_date>20261202</race_date><race_text><![CDATA[" +
         std::string(500, 'c') + "]]></race_text><stk_clm_md>CLM</stk_clm_md>\n";
    for (int e = 1; e <= kStartersPerRace; ++e) {
      const int horse = r * kStartersPerRace + e;
      s += "<horsedata><horse_name>PP BENCH " + Letters(horse, 4) + "</horse_name><owner_name>Owner</owner_name><program>" +
           std::to_string(e) + "</program><pp>" + std::to_string(e) + "</pp><weight>120</weight><sex>G</sex>"
           "<med>N</med><equip/><morn_odds>5/1</morn_odds><breeder>Breeder</breeder><color>B</color><claimprice>25000</claimprice>"
           "<stats_data>\n";
      for (int k = 0; k < 51; ++k)
        s += "<stat type=\"SPLIT" + std::to_string(k) + "\"><starts>9</starts><wins>2</wins><places>1</places>"
             "<shows>1</shows><earnings>45000.00</earnings><paid>2.10</paid><roi>-20</roi></stat>" +
             std::string(60, ' ') + "\n";
      s += "</stats_data><sire><sirename>Sire</sirename></sire><dam><damname>Dam</damname><damsire>DAMSIRE</damsire></dam>"
           "<jockey><jock_disp>Rider A</jock_disp></jockey><trainer><tran_disp>Trainer B</tran_disp></trainer>\n";
      for (int w = 1; w <= 12; ++w)
        s += "<workoutdata><days_back>" + std::to_string(7 * w) + "</days_back><worktext>4D(FT)CD : 48.0B</worktext>"
             "<ranking>3</ranking><rank_group>20</rank_group></workoutdata>\n";
      for (int l = 1; l <= 10; ++l) {
        const CalendarDate d = DayToDate(static_cast<DayNumber>(DateToDay(2026, 12, 1) - 21 * l - e));
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", d.year, d.month, d.day);
        s += std::string("<ppdata><racedate>") + date + "</racedate><trackcode>" + tracks[(horse + l) % 10] +
             "</trackcode><trackname>Track</trackname><racenumber>" + std::to_string(1 + (horse + l) % 9) +
             "</racenumber><country>USA</country><racetype>CLM</racetype><claimprice>25000</claimprice>"
             "<classratin>80</classratin><trackcondi>FT</trackcondi><distance>600</distance><disttype>F</disttype>"
             "<courseid>D</courseid><surface>D</surface><trackvaria>5</trackvaria><fieldsize>9</fieldsize>"
             "<jockfirst>A</jockfirst><jocklast>Rider</jocklast><position1>2</position1><lenback1>100.00</lenback1>"
             "<pacefigure>85</pacefigure><position2>2</position2><lenback2>100.00</lenback2><pacefigur2>80</pacefigur2>"
             "<lenbackfin>250.00</lenbackfin><leadertim4>71.10</leadertim4><speedfigur>84</speedfigur>"
             "<winnersspe>90</winnersspe><complineho>Other " + Letters(horse + l, 3) + "</complineho>"
             "<complinele>100.00</complinele><complineh2>Second " + Letters(horse * l, 3) + "</complineh2>"
             "<complinel2>50.00</complinel2><complineh3>Third " + Letters(horse + 7 * l, 3) + "</complineh3>"
             "<complinel3>25.00</complinel3><shortcomme>" + std::string(40, 'x') + "</shortcomme><longcommen>" +
             std::string(120, 'y') + "</longcommen><oflfinish>4</oflfinish></ppdata>\n";
      }
      s += "</horsedata>\n";
    }
    s += "</racedata>\n";
  }
  return s + "</data>\n";
}

// One past-performance file into a copy of the full-scale sample database: the real
// file named by TURFBOOK_BENCH_PP when it is set and present, else the generated one.
void BM_PastPerformanceFileIntoFullDatabase(benchmark::State& state) {
  const fs::path full = FullDatabase(SAMPLEDB_PATH);
  const fs::path base = BenchDataFolder() / "chartimport-pp";
  fs::create_directories(base);
  fs::path pp = base / "pp.xml";
  const char* real = std::getenv("TURFBOOK_BENCH_PP");
  if (real && *real && fs::exists(real)) pp = real;
  else WriteText(pp, PastPerformanceText());
  setenv("TURFBOOK_TODAY", "2026-12-01", 1);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path data = base / "Data";
    fs::remove_all(data);
    fs::copy(full, data);
    state.ResumeTiming();
    if (RunImport({CHARTIMPORT_PATH, "--data", data.string(), pp.string()}, peak) != 0)
      state.SkipWithError("chartimport failed");
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_KB"] = static_cast<double>(fs::file_size(pp)) / 1024.0;
}
BENCHMARK(BM_PastPerformanceFileIntoFullDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One day's chart into the full database after a past-performance file: the import
// then writes the whole database in the layout that keeps it a function of its races.
void BM_OneDayIntoFullDatabaseWithPastRaces(benchmark::State& state) {
  const fs::path full = FullDatabase(SAMPLEDB_PATH);
  const fs::path base = BenchDataFolder() / "chartimport-pp-day";
  fs::create_directories(base);
  const fs::path pp = base / "pp.xml", chart = base / "day.xml";
  WriteText(pp, PastPerformanceText());
  WriteText(chart, ChartText("2026-12-01", "CD", 1));
  setenv("TURFBOOK_TODAY", "2026-12-01", 1);
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path data = base / "Data";
    fs::remove_all(data);
    fs::copy(full, data);
    if (RunImport({CHARTIMPORT_PATH, "--data", data.string(), pp.string()}, peak) != 0)
      state.SkipWithError("chartimport failed on the past-performance file");
    state.ResumeTiming();
    if (RunImport({CHARTIMPORT_PATH, "--data", data.string(), chart.string()}, peak) != 0)
      state.SkipWithError("chartimport failed");
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OneDayIntoFullDatabaseWithPastRaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A folder of `files` charts, ten tracks a day from 2020-01-01 on, written once.
fs::path ChartFolder(const fs::path& base, int files) {
  const fs::path charts = base / "charts";
  if (!fs::exists(charts / "done")) {
    fs::create_directories(charts);
    const char* tracks[] = {"CD", "DEL", "KEE", "GP", "SA", "AQU", "BEL", "SAR", "PIM", "LRL"};
    for (int i = 0; i < files; ++i) {
      const CalendarDate d = DayToDate(static_cast<DayNumber>(DateToDay(2020, 1, 1) + i / 10));
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
      WriteText(charts / (std::string(tracks[i % 10]) + "-" + date + ".xml"), ChartText(date, tracks[i % 10], i));
    }
    WriteText(charts / "done", "");
  }
  return charts;
}

void BM_ThousandFilesIntoEmptyDatabase(benchmark::State& state) {
  const fs::path base = BenchDataFolder() / "chartimport-1000";
  const fs::path charts = ChartFolder(base, 1000);
  setenv("TURFBOOK_TODAY", "2026-12-01", 1);
  double peak = 0;
  for (auto _ : state) {
    const fs::path data = base / "Data";
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
    if (RunImport({CHARTIMPORT_PATH, "--data", data.string(), charts.string()}, peak) != 0)
      state.SkipWithError("chartimport failed");
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ThousandFilesIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// 19 charts into an empty data folder, and the same files loaded by the SQLite peer
// into a new database, in turn; the benchmark's time is chartimport's, and
// sqlite_over_chartimport the ratio of the peer's total time to chartimport's. Both
// put their result on the disk before they end.
void BM_NineteenFilesAgainstSqlite(benchmark::State& state) {
  const fs::path base = BenchDataFolder() / "chartimport-19";
  const fs::path charts = ChartFolder(base, 19);
  const fs::path data = base / "Data", db = base / "peer.sqlite";
  setenv("TURFBOOK_TODAY", "2026-12-01", 1);
  double peak = 0, ours = 0, peer = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    fs::remove(db);
    fs::remove(base / "peer.sqlite-journal");
    const auto t0 = std::chrono::steady_clock::now();
    const int c = RunImport({CHARTIMPORT_PATH, "--data", data.string(), charts.string()}, peak);
    const auto t1 = std::chrono::steady_clock::now();
    const int p = RunProgram({"/usr/bin/python3", CHART_SQLITE_PEER_PATH, db.string(), charts.string()}, "/dev/null",
                             "/dev/null");
    const auto t2 = std::chrono::steady_clock::now();
    if (c != 0 || p != 0) state.SkipWithError(c != 0 ? "chartimport failed" : "the SQLite peer failed");
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    ours += seconds;
    peer += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sqlite_over_chartimport"] = ours > 0 ? peer / ours : 0;
  state.counters["chartimport_ms"] = ours * 1e3 / n;
  state.counters["sqlite_ms"] = peer * 1e3 / n;
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_NineteenFilesAgainstSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace turfbook::bench

BENCHMARK_MAIN();
