// SPDX-License-Identifier: MIT
// Writes the seed inputs of the fuzz targets: small databases built with the
// database writer, and any database folders named on the command line (such as one
// written by `sampledb --scale tiny`), each framed as the targets read them.
//
//   make_seed OUTDIR [DATABASE_FOLDER ...]
//
// Every database seed goes to OUTDIR/<target>/ for each of the targets that read a
// database; the side windows' target gets it with key strokes as its queries. The
// History.Lst seeds go to OUTDIR/history_fuzz/, small charts to OUTDIR/chart_fuzz/.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "store/card_file.h"
#include "store/db_writer.h"
#include "store/text.h"

namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;
using namespace turfbook;
using Files = std::map<std::string, std::vector<uint8_t>>;

constexpr const char* kTargets[] = {"store_fuzz", "pages_fuzz", "glance_fuzz"};
constexpr char kQueries[] = "SAMPLE NAME\nother one\nNO SUCH\nCCC\nAAAAAAA B\nEEE\n";

// The side windows' queries: names that miss, then keys. Bytes below 0x20 are the
// moves (0 Up, 1 Down, 2 PgUp, 3 PgDn, 4 Home, 5 End), 6 Backspace, 7 an ignored
// control character; 0x80 and up are clicks on a shown row; the rest is typed.
constexpr std::string_view kSideWindowsTarget = "sidewindows_fuzz";
constexpr std::string_view kSideQueries =
    "SAMPLE NAMF\nHORSE Q\nTRAINER\n"
    "\x04\x04\x01\x05\x05\x03\x00\x02\x02\x07"
    "tra\x06JOCKEY C\x05\x05zq\x06\x81\x8e\x01\x01\x03\x04\x04\x02"
    "SMITH J\x06SMY\x00\x00\x00\x05\x05"sv;

turfbook::DayNumber Day(int y, int m, int d) {
  return static_cast<turfbook::DayNumber>(turfbook::DateToDay(y, m, d));
}

// Two horses, nine races of one card's track and one above track 63, a second run
// of races: the shapes the look-up's page handles.
DatabaseDraft SmallDraft() {
  DatabaseDraft draft;
  draft.jockeys.push_back({1, "AAAAAAA BBBBBB", {1, 2}});
  draft.trainers.push_back({1, "CCCCCC DDDDDD", {1}});
  draft.trainers.push_back({2, "EEEEEE FFFF", {2}});
  draft.horses.push_back({1, "SAMPLE NAME", 1, 1, 37, std::nullopt});
  draft.horses.push_back({2, "OTHER ONE", 2, 1, 35, std::nullopt});
  const int days[] = {0, 30, 63, 90, 120, 150, 170, 190, 200};
  for (int i = 0; i < 9; ++i) {
    RaceDraft race;
    race.day = static_cast<turfbook::DayNumber>(Day(2019, 6, 1) + days[i]);
    race.track = i == 4 ? 70 : 2;
    race.race = 1 + i;
    race.distance = i % 3 ? 1320 : 1760;
    race.surface = static_cast<uint8_t>(i % 4);
    race.par = {232, 230, 250};
    race.class_flags = 0x09;
    race.starters = {{1, static_cast<uint16_t>(1 + i % 2), 1, std::nullopt, 9, {120, 120, 120}, 118},
                     {2, 2, 1, std::nullopt, 14, {120, 120, 120}, 110}};
    draft.races.push_back(race);
  }
  draft.second_run_races = 2;
  return draft;
}

// One card of five races on a day, one of them with sixteen starters, a horse with
// more starts than a page lists, trainer changes and long layoffs, and second runs in
// every index.
DatabaseDraft CardDraft() {
  DatabaseDraft draft;
  for (uint16_t n = 1; n <= 4; ++n) {
    draft.jockeys.push_back({n, "JOCKEY " + std::string(1, static_cast<char>('A' + n)), {1, n}});
    draft.trainers.push_back({n, "TRAINER " + std::string(1, static_cast<char>('K' + n)), {n, 2}});
  }
  for (uint32_t h = 1; h <= 18; ++h)
    draft.horses.push_back({h, "HORSE " + std::string(1, static_cast<char>('A' + h)),
                            static_cast<uint16_t>(1 + h % 4), static_cast<uint16_t>(1 + h % 3),
                            static_cast<uint8_t>(30 + h % 10 + (h % 2 ? 0x80 : 0)), std::nullopt});
  const turfbook::DayNumber card = Day(2020, 1, 5);
  for (int race = 1; race <= 5; ++race) {
    RaceDraft r;
    r.day = card;
    r.track = 2;
    r.race = race;
    r.distance = static_cast<uint16_t>(race % 2 ? 1320 : 1870);
    r.surface = static_cast<uint8_t>((race % 4) | ((race % 8) << 2));
    r.variant = static_cast<uint8_t>(111 + race);
    r.final_time = static_cast<uint16_t>(5812 + 700 * race);
    r.par = {static_cast<uint8_t>(110 + race), 120, 255};
    r.class_flags = static_cast<uint8_t>(race == 3 ? 0x02 : 0x18);
    r.price = 160;
    const int field = race == 2 ? 16 : 3 + race;
    for (int s = 0; s < field; ++s)
      r.starters.push_back({static_cast<uint32_t>(1 + (s + race) % 18),
                            static_cast<uint16_t>(1 + (s + race) % 4), static_cast<uint16_t>(1 + s % 4),
                            std::nullopt, static_cast<uint8_t>(s == 1 ? 250 : 4 * s + 1),
                            {118, 121, 125}, static_cast<uint8_t>(s == 2 ? 245 : 112 + s)});
    draft.races.push_back(r);
  }
  // Horse 1 races every 40 days back from the card, under changing trainers.
  for (int k = 1; k <= 12; ++k) {
    RaceDraft r;
    r.day = static_cast<turfbook::DayNumber>(card - 40 * k);
    r.track = k % 3 ? 2 : 5;
    r.race = 1 + k % 9;
    r.distance = static_cast<uint16_t>(k % 2 ? 1760 : 1540);
    r.surface = static_cast<uint8_t>(k % 4);
    r.starters = {{1, static_cast<uint16_t>(1 + k % 3), 1, std::nullopt, 3, {120, 120, 120}, 120},
                  {2, 2, 2, std::nullopt, 8, {120, 120, 120}, 115}};
    draft.races.push_back(r);
  }
  draft.second_run_races = 3;
  draft.second_run_horses = 4;
  draft.second_run_trainers = 1;
  draft.second_run_jockeys = 1;
  return draft;
}

// One trainer with more horses than the combination list shows at once (a horse twice
// in the list, and a number the horse index does not hold), names that share their
// starts for the type-ahead, latest starts on several days and tracks for the sorts.
DatabaseDraft CombinationsDraft() {
  DatabaseDraft draft;
  const char* trainers[] = {"SMITH JANE", "SMITH JOHN", "SMYTHE ALAN", "SMALL BOB", "ZANE ZOE"};
  for (uint16_t n = 1; n <= 5; ++n) draft.trainers.push_back({n, trainers[n - 1], {}});
  draft.jockeys.push_back({1, "JONES AMY", {}});
  draft.jockeys.push_back({2, "JONES ANN", {}});
  draft.jockeys.push_back({3, "ROSS KIM", {}});
  for (uint32_t h = 1; h <= 40; ++h) {
    const uint16_t trainer = static_cast<uint16_t>(h <= 36 ? 1 : 2 + h % 4);
    const uint16_t jockey = static_cast<uint16_t>(1 + h % 3);
    draft.horses.push_back({h, std::string("HORSE ") + static_cast<char>('A' + (h * 7) % 26) +
                               static_cast<char>('A' + h % 26),
                            trainer, jockey, static_cast<uint8_t>(36 + h % 4 + (h % 3 ? 0x80 : 0)),
                            std::nullopt});
    draft.trainers[trainer - 1].horses.push_back(static_cast<int32_t>(h));
    draft.jockeys[jockey - 1].horses.push_back(static_cast<int32_t>(h));
  }
  draft.trainers[0].horses.push_back(5);
  draft.trainers[0].horses.push_back(999);
  for (int i = 0; i < 8; ++i) {
    RaceDraft r;
    r.day = static_cast<turfbook::DayNumber>(Day(2021, 3, 1) + 9 * (i % 4));
    r.track = i % 2 ? 2 : 9;
    r.race = 1 + i;
    for (int s = 0; s < 5; ++s) {
      const auto h = static_cast<uint32_t>(1 + (5 * i + s) % 40);
      r.starters.push_back({h, static_cast<uint16_t>(h <= 36 ? 1 : 2 + h % 4),
                            static_cast<uint16_t>(1 + h % 3), std::nullopt, 4,
                            {120, 120, 120}, 120});
    }
    draft.races.push_back(r);
  }
  draft.second_run_trainers = 2;
  draft.second_run_jockeys = 1;
  return draft;
}

Files Image(const DatabaseDraft& draft) { return DatabaseImage::Build(draft).files; }

// The small database with the latest start of its first horse linking back to
// itself: a start chain that loops.
Files LoopingChain() {
  DatabaseImage image = DatabaseImage::Build(SmallDraft());
  const int64_t starter = image.StarterRecordNumber(8, 1);
  const turfbook::ChartKey key = image.RaceKey(8) | 1;
  for (int i = 0; i < 4; ++i)
    image.SetByte("CHART.IDX", starter, 32, 4 + i, static_cast<uint8_t>(key >> (24 - 8 * i)));
  return image.files;
}

Files ReadFolder(const fs::path& folder) {
  Files files;
  for (const char* name : turfbook::fuzz::kDatabaseFileNames) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) continue;  // a missing file stays missing
    files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeed(const fs::path& out, const std::string& name, const Files& files) {
  const std::string bytes = turfbook::fuzz::FrameDatabase(files, kQueries);
  for (const char* target : kTargets) WriteFile(out / target / name, bytes);
  WriteFile(out / kSideWindowsTarget / name, turfbook::fuzz::FrameDatabase(files, kSideQueries));
}

// History.Lst files as the program writes them and as other means may leave them.
void WriteHistorySeeds(const fs::path& out) {
  const fs::path dir = out / "history_fuzz";
  const std::string name = "SAMPLE NAME             ";  // 24 characters, as the page stores it
  WriteFile(dir / "three-lines", name + "\r\nOTHER ONE               \r\n@@@@@@@@@@@@@@@@@@@@\r\n");
  WriteFile(dir / "long-line", std::string(40, 'L') + "\r\n" + name + "\r\n");
  // Longer than the reader's buffer: the skipped rest of a line runs across reads.
  WriteFile(dir / "longer-than-a-read", std::string(4100, 'X') + "\r\n" + name + "\r\n");
  WriteFile(dir / "lf-only", name + "\nSECOND\n\nFOURTH");
  WriteFile(dir / "end-of-file-byte", name + "\r\nBEFORE\x1A" "AFTER\r\n");
  WriteFile(dir / "lone-cr", "AB\rCD\r\nEF\r\r\n\r");
  std::string many;
  for (int i = 1; i <= 35; ++i) many += "HORSE " + std::to_string(i) + "\r\n";
  WriteFile(dir / "35-lines", many);
  std::string saved = name + "\r\n";
  for (int i = 1; i < 30; ++i) saved += "@@@@@@@@@@@@@@@@@@@@\r\n";
  WriteFile(dir / "as-saved", saved);
}

// DETAILS.DAT files: one race with every kind of field, three races, none.
void WriteDetailsSeeds(const fs::path& out) {
  using namespace turfbook;
  const fs::path dir = out / "details_fuzz";
  RaceDetails race;
  race.key = MakeChartKey(17000, 7, 3, 0);
  race.race_type = "Claiming";
  race.conditions = "FOR THREE YEAR OLDS.";
  race.fractions = {2255, 4589};
  race.final_time = 7188;
  race.variant = 12;
  race.scratches = {{"Stayed Home", "Veterinarian"}};
  race.claims = {{"Fast One", 10000, "NEW TRAINER", "An Owner"}};
  race.wagers = {{"Exacta", "1-2", 200, 1540, 9000}};
  race.footnotes = "FAST ONE broke well.";
  for (int line = 1; line <= 2; ++line) {
    StartDetails s;
    s.line = static_cast<uint8_t>(line);
    s.program = std::to_string(line);
    s.odds = static_cast<uint32_t>(150 * line);
    s.medication = "L";
    s.equipment = "b";
    s.calls = {{1, static_cast<uint8_t>(line), 50}, {kFinalCall, static_cast<uint8_t>(line), 100}};
    s.comment = "rail trip";
    race.starters.push_back(s);
  }
  const std::vector<uint8_t> one = EncodeDetailsFile(std::vector<RaceDetails>{race});
  WriteFile(dir / "one-race", std::string_view(reinterpret_cast<const char*>(one.data()), one.size()));
  std::vector<RaceDetails> three(3, race);
  for (int i = 0; i < 3; ++i) three[static_cast<size_t>(i)].key = MakeChartKey(17000, 7, i + 1, 0);
  const std::vector<uint8_t> many = EncodeDetailsFile(three);
  WriteFile(dir / "three-races", std::string_view(reinterpret_cast<const char*>(many.data()), many.size()));
  const std::vector<uint8_t> none = EncodeDetailsFile(std::vector<RaceDetails>{});
  WriteFile(dir / "no-race", std::string_view(reinterpret_cast<const char*>(none.data()), none.size()));
}

// Card files as the import writes them: a card of two races with entrants, record
// splits and workouts, and a card of no races.
void WriteCardSeeds(const fs::path& out) {
  const fs::path dir = out / "card_fuzz";
  turfbook::Card card;
  card.track_code = "CD";
  card.track_name = "Sample Downs";
  card.day = Day(2025, 4, 26);
  for (int r = 1; r <= 2; ++r) {
    turfbook::CardRace race;
    race.number = r;
    race.post_time = "1:45PM";
    race.distance = r == 1 ? 1320 : 1870;
    race.distance_text = r == 1 ? "6F" : "1 1/16M";
    race.surface = static_cast<uint8_t>(r - 1);
    race.race_type = "CLM";
    race.purse = 40000;
    race.claiming_price = 25000;
    race.conditions = "FOR THREE YEAR OLDS AND UPWARD";
    race.class_rating = 80;
    race.par_time = 7100;
    for (int e = 1; e <= 2; ++e) {
      turfbook::CardEntrant x;
      x.program = std::to_string(e);
      x.post = e;
      x.name = "SAMPLE " + std::to_string(r * 10 + e);
      x.morning_line = "4/1";
      x.weight = 120;
      x.medication = "L";
      x.blinkers = turfbook::CardChange::kOn;
      x.jockey = "Rider Ann";
      x.trainer = "Trainer Bo";
      x.jockey_30_days = {20, 3, 4, 2, 81000};
      x.splits = {{"Lifetime", {5, 1, 1, 0, 52000}}};
      x.workouts.push_back({Day(2025, 4, 19), 880, "D", "FT", 4800, "B", 2, 30, "4F(FT)CD:48.0B"});
      race.entrants.push_back(x);
    }
    card.races.push_back(race);
  }
  const std::vector<uint8_t> bytes = turfbook::EncodeCard(card);
  WriteFile(dir / "two-races", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  card.races.clear();
  const std::vector<uint8_t> empty = turfbook::EncodeCard(card);
  WriteFile(dir / "no-races", std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size()));
}

// Small charts, each near one of the chart reader's rules; the test charts (whole
// days, compressed and zipped ones) are its seeds as well.
void WriteChartSeeds(const fs::path& out) {
  const fs::path dir = out / "chart_fuzz";
  const auto person = [](const char* last, const char* first, const char* key) {
    return std::string("<LAST_NAME>") + last + "</LAST_NAME><FIRST_NAME>" + first + "</FIRST_NAME><KEY>" + key + "</KEY>";
  };
  const auto entry = [&](const char* name, const char* fin, const char* lengths, const std::string& more) {
    return std::string("<ENTRY><NAME>") + name + "</NAME><AGE>4</AGE><SEX><CODE>F</CODE></SEX>" + more +
           "<POINT_OF_CALL WHICH=\"FINAL\"><POSITION>" + fin + "</POSITION><LENGTHS>" + lengths +
           "</LENGTHS></POINT_OF_CALL><OFFICIAL_FIN>" + fin + "</OFFICIAL_FIN><SPEED_RATING>70</SPEED_RATING>" +
           "<JOCKEY>" + person("Rider", "Ann", "1 1") + "</JOCKEY><TRAINER>" + person("Barn", "Bob", "2") +
           "</TRAINER></ENTRY>\n";
  };
  const std::string last_pp =
      "<LAST_PP><TRACK><CODE>PRX</CODE></TRACK><RACE_DATE>2019-12-20</RACE_DATE><RACE_NUMBER>2</RACE_NUMBER>"
      "<OFL_FINISH>4</OFL_FINISH></LAST_PP>";
  const auto chart = [](const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<CHART RACE_DATE=\"2020-01-04\"><TRACK><CODE>CD</CODE></TRACK>\n"
           "<RACE NUMBER=\"1\"><TYPE>Claiming</TYPE><DISTANCE>600</DISTANCE><DIST_UNIT>F</DIST_UNIT>"
           "<SURFACE>D</SURFACE><TRK_COND>FT</TRK_COND><CLASS_RATING>70</CLASS_RATING><PACE_CALL1>80</PACE_CALL1>\n" +
           entries + "</RACE>\n</CHART>\n";
  };
  const std::string dead_heat = entry("dh-Al &amp; Co", "1", "0.0", last_pp) + entry("dh-Caf&#233;", "1", "0.0", "") +
                                entry("Third (IRE)", "3", "2.25", "");
  WriteFile(dir / "dead-heat.xml", chart(dead_heat));
  WriteFile(dir / "two-roots.xml", chart(dead_heat) + chart(entry("Other", "1", "0", "")));
  WriteFile(dir / "entities.xml", "<!DOCTYPE CHART [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;\">]>\n" +
                                      chart(entry("&b;", "1", "0", "")));
  WriteFile(dir / "pulled-up.xml", chart(entry("Fell", "2", "0", "") + entry("Won", "1", "0", "") +
                                         entry("Shown", "3", "1", "<CDATA/><!-- c --><![CDATA[&x;]]>")));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seed OUTDIR [DATABASE_FOLDER ...]\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    WriteSeed(out, "small", Image(SmallDraft()));
    WriteSeed(out, "card", Image(CardDraft()));
    WriteSeed(out, "looping-chain", LoopingChain());
    Files no_lists = Image(SmallDraft());
    no_lists.erase("Barn.MAP");
    WriteSeed(out, "no-barn-map", no_lists);
    WriteSeed(out, "combinations", Image(CombinationsDraft()));
    WriteHistorySeeds(out);
    WriteDetailsSeeds(out);
    WriteCardSeeds(out);
    WriteChartSeeds(out);
    for (int i = 2; i < argc; ++i)
      WriteSeed(out, fs::path(argv[i]).filename().string().empty()
                         ? "database"
                         : fs::path(argv[i]).filename().string(),
                ReadFolder(argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seed: %s\n", e.what());
    return 1;
  }
  return 0;
}
