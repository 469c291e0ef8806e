// SPDX-License-Identifier: MIT
// Past-performance files through the chartimport program: the card file it keeps, the
// past races and starts it adds (read back through the store), the races met by two
// entrants, company lines, scratches, foreign and added tracks, yards, the three
// orders of a chart and a past-performance file, a refused file, a second import, a
// newer card, and a stop by SIGKILL.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "glance/glance_process.h"
#include "logic/page_navigation.h"
#include "reports/details_pages.h"
#include "reports/race_chart_page.h"
#include "store/card_file.h"
#include "store/details.h"
#include "store/stores.h"
#include "store/text.h"
#include "store/tracks.h"
#include "support/temp_dir.h"
#include "folder_bytes.h"
#include "import_process.h"
#include "no_windows.h"

namespace turfbook::testing {
namespace {

namespace fs = std::filesystem;

const std::string kChartDay1 = std::string(CHARTS_DIR) + "/cd_day1.xml";

// One running line of an entrant, as the file writes it.
struct Line {
  std::string date = "20200104";
  std::string track = "CD";
  std::string country = "USA";
  std::string number = "1";
  std::string type = "CLM";
  std::string finish = "2";
  std::string behind = "150.00";  // hundredths of a length
  std::string field = "8";
  std::string distance = "600";
  std::string unit = "F";
  std::string course = "D";
  std::string company[3] = {"Elan Vital", "Quick Silver", "Slow Poke"};
  std::string extra;  // more elements
};

struct Entrant {
  std::string name;
  std::string program;
  std::string morning_line = "4/1";
  std::vector<Line> lines;
};

std::string LineXml(const Line& l) {
  std::string s = "<ppdata><racedate>" + l.date + "</racedate><trackcode>" + l.track + "</trackcode><trackname>" +
                  (l.track == "BAQ" ? "Belmont At The Big A" : "Some Track") + "</trackname><racenumber>" + l.number +
                  "</racenumber><country>" + l.country + "</country><racetype>" + l.type +
                  "</racetype><claimprice>25000</claimprice><purse>30000</purse><classratin>80</classratin>"
                  "<trackcondi>GD</trackcondi><distance>" + l.distance + "</distance><disttype>" + l.unit +
                  "</disttype><courseid>" + l.course + "</courseid><surface>D</surface><trackvaria>5</trackvaria>"
                  "<racegrade>0</racegrade><jockfirst>Irad</jockfirst><jockmiddle/><jocklast>Ortiz</jocklast>"
                  "<jocksuffix>Jr</jocksuffix><fieldsize>" + l.field + "</fieldsize>"
                  "<position1>3</position1><lenback1>200.00</lenback1><pacefigure>90</pacefigure>"
                  "<position2>2</position2><lenback2>100.00</lenback2><pacefigur2>85</pacefigur2>"
                  "<lenbackfin>" + l.behind + "</lenbackfin><leadertim4>71.23</leadertim4><speedfigur>88</speedfigur>"
                  "<winnersspe>95</winnersspe>";
  const char* names[3] = {"complineho", "complineh2", "complineh3"};
  const char* lengths[3] = {"complinele", "complinel2", "complinel3"};
  for (int k = 0; k < 3; ++k)
    s += std::string("<") + names[k] + ">" + l.company[k] + "</" + names[k] + "><" + lengths[k] + ">" +
         (k == 0 ? "150.00" : "50.00") + "</" + lengths[k] + ">";
  return s + "<oflfinish>" + l.finish + "</oflfinish>" + l.extra + "</ppdata>\n";
}

// A card of one race at CD on `date` with the entrants given.
std::string CardXml(const std::vector<Entrant>& entrants, const std::string& date = "20200120") {
  std::string s =
      "<?xml version=\"1.0\"?>\n<data>\n<racedata>\n<race>3</race><todays_cls>85</todays_cls><distance>850.0</distance>"
      "<dist_unit>F</dist_unit><course_id>T</course_id><surface>T</surface><stkorclm>CL</stkorclm>"
      "<purse>45000</purse><claimamt>12500</claimamt><age_restr>4U</age_restr><track>CD</track>"
      "<partim>103.40</partim><dist_disp>1 1/16M</dist_disp><post_time>5:00PM</post_time><race_date>" + date +
      "</race_date><race_text><![CDATA[FOR FILLIES AND MARES FOUR YEARS OLD\nAND UPWARD.]]></race_text>"
      "<stk_clm_md>CLM</stk_clm_md>\n";
  for (const Entrant& e : entrants) {
    s += "<horsedata>\n<horse_name>" + e.name + "</horse_name><owner_name>An Owner</owner_name><program>" + e.program +
         "</program><pp>" + e.program.substr(0, e.program.find_first_not_of("0123456789")) + "</pp><weight>120</weight><sex>M</sex><med>1</med><equip>ON</equip><morn_odds>" +
         e.morning_line + "</morn_odds><breeder>A Breeder</breeder><ae_flag/><color>B</color><claimprice>12500</claimprice>"
         "<stats_data><stat type=\"LIFETIME\"><starts>9</starts><wins>2</wins><places>1</places><shows>3</shows>"
         "<earnings>51234.00</earnings></stat></stats_data>"
         "<sire><sirename>Sire One</sirename></sire><dam><damname>Dam One</damname><damsire>DAMSIRE ONE</damsire></dam>"
         "<jockey><jock_disp>Ortiz Irad</jock_disp><stats_data><stat type=\"LAST30\"><starts>40</starts><wins>8</wins>"
         "<places>6</places><shows>5</shows><earnings/></stat></stats_data></jockey>"
         "<trainer><tran_disp>Trainer Tom</tran_disp></trainer>\n"
         "<workoutdata><days_back>9</days_back><worktext>5D(FT)CDT:100.8B</worktext><ranking>1</ranking>"
         "<rank_group>3</rank_group></workoutdata>\n"
         "<workoutdata><days_back>2</days_back><worktext>4F(GD)CD : 48.2Hg</worktext><ranking>7</ranking>"
         "<rank_group>20</rank_group></workoutdata>\n";
    for (const Line& l : e.lines) s += LineXml(l);
    s += "</horsedata>\n";
  }
  return s + "</racedata>\n</data>\n";
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A race of the database and its starters, read through the store.
struct Race {
  RaceHeader header;
  RaceTrailer trailer;
  std::vector<StarterRecord> starters;
  std::vector<std::string> names;  // "" for a filler
};

Race ReadRace(RacingStores& stores, ChartKey key) {
  Race race;
  Record32 record;
  const int32_t at = stores.charts.FindChartKey(key, kMatchRace, record);
  EXPECT_GT(at, 0) << "no race " << key;
  if (at <= 0) return race;
  race.header = DecodeRaceHeader(record);
  race.trailer = DecodeRaceTrailer(stores.charts.ReadChartRecord(at + race.header.starters + 1));
  for (int i = 1; i <= race.header.starters; ++i) {
    race.starters.push_back(DecodeStarterRecord(stores.charts.ReadChartRecord(at + i)));
    const int32_t h = stores.horses.ReadHorseMapEntry(race.starters.back().horse);
    std::string name = h > 0 ? UnpackName(stores.horses.ReadHorseRecord(h).packed_name, kHorseNameChars) : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    race.names.push_back(race.starters.back().horse == 0 ? "" : name);
  }
  return race;
}

// The chain of a horse's starts, newest first, as keys.
std::vector<ChartKey> Chain(RacingStores& stores, const std::string& horse) {
  HorseRecord h;
  std::vector<ChartKey> keys;
  if (stores.horses.FindHorseName(PadText(horse, kHorseNameChars), h) <= 0) return keys;
  for (ChartKey k = h.latest_start; !IsNoKey(k) && keys.size() < 40;) {
    keys.push_back(k);
    Record32 record;
    const int32_t at = stores.charts.FindChartKey(k, kMatchStart, record);
    if (at <= 0) break;
    k = DecodeStarterRecord(record).previous;
  }
  return keys;
}

const DayNumber kJan4 = DateToDay(2020, 1, 4);

TEST(PastPerformanceImport, TheCardAndTheRunningLinesWithEveryMappedField) {
  TempDir dir;
  Line line;
  line.date = "20200110";
  line.number = "5";
  line.finish = "4";
  line.behind = "325.00";
  Entrant e{"Running Mare", "2", "9/5", {line}};
  const fs::path pp = dir.path() / "cd20200120.xml";
  WriteText(pp, CardXml({e, {"First Timer", "1A", "", {}}}));
  const fs::path data = dir.path() / "Data";
  const ProcessResult r = Import({"--data", data.string(), pp.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("card CD 2020-01-20 (1 race, 2 entrants); 1 past start in 1 past race (1 new), 0 scratches; 4 workouts"),
            std::string::npos) << r.out;

  const Card card = ReadCardFile((data / "CD-20200120.card").string());
  EXPECT_EQ(card.track_code, "CD");
  EXPECT_EQ(card.track_name, "Some Track");  // as the lines at CD name it
  EXPECT_EQ(card.day, DateToDay(2020, 1, 20));
  ASSERT_EQ(card.races.size(), 1u);
  const CardRace& race = card.races[0];
  EXPECT_EQ(race.number, 3);
  EXPECT_EQ(race.post_time, "5:00PM");
  EXPECT_EQ(race.distance, 1870);
  EXPECT_EQ(race.distance_text, "1 1/16M");
  EXPECT_EQ(race.surface, 1);
  EXPECT_EQ(race.race_type, "CLM");
  EXPECT_EQ(race.purse, 45000);
  EXPECT_EQ(race.claiming_price, 12500);
  EXPECT_EQ(race.age_restriction, "4U");
  EXPECT_EQ(race.sex_restriction, "M");
  EXPECT_EQ(race.conditions, "FOR FILLIES AND MARES FOUR YEARS OLD AND UPWARD.");
  EXPECT_EQ(race.class_rating, 85);
  EXPECT_EQ(race.par_time, 10340);
  ASSERT_EQ(race.entrants.size(), 2u);
  EXPECT_EQ(race.entrants[0].program, "1A");  // program order
  const CardEntrant& x = race.entrants[1];
  EXPECT_EQ(x.name, "Running Mare");
  EXPECT_EQ(x.post, 2);
  EXPECT_EQ(x.morning_line, "9/5");
  EXPECT_EQ(x.weight, 120);
  EXPECT_EQ(x.sex, "M");
  EXPECT_EQ(x.medication, "1");
  EXPECT_TRUE(x.first_lasix);
  EXPECT_EQ(x.blinkers, CardChange::kOn);
  EXPECT_EQ(x.jockey, "Ortiz Irad");
  EXPECT_EQ(x.trainer, "Trainer Tom");
  EXPECT_EQ(x.jockey_30_days, (CardRecord{40, 8, 6, 5, 0}));
  EXPECT_EQ(x.claiming_price, 12500);
  EXPECT_EQ(x.sire, "Sire One");
  EXPECT_EQ(x.dam, "Dam One");
  EXPECT_EQ(x.damsire, "DAMSIRE ONE");
  EXPECT_EQ(x.owner, "An Owner");
  EXPECT_EQ(x.breeder, "A Breeder");
  ASSERT_EQ(x.splits.size(), 1u);
  EXPECT_EQ(x.splits[0].name, "LIFETIME");
  EXPECT_EQ(x.splits[0].record, (CardRecord{9, 2, 1, 3, 51234}));
  ASSERT_EQ(x.workouts.size(), 2u);  // newest first
  EXPECT_EQ(x.workouts[0].day, DateToDay(2020, 1, 18));
  EXPECT_EQ(x.workouts[0].distance, 880);
  EXPECT_EQ(x.workouts[0].course, "F");
  EXPECT_EQ(x.workouts[0].condition, "GD");
  EXPECT_EQ(x.workouts[0].time, 4820);
  EXPECT_EQ(x.workouts[0].manner, "Hg");
  EXPECT_EQ(x.workouts[0].rank, 7);
  EXPECT_EQ(x.workouts[0].rank_group, 20);
  EXPECT_EQ(x.workouts[1].time, 6080);
  EXPECT_EQ(x.workouts[1].text, "5D(FT)CDT:100.8B");

  RacingStores stores;
  stores.OpenForTurfbook(data.string() + "/");
  const ChartKey key = MakeChartKey(DateToDay(2020, 1, 10), 7, 5, 0);
  const Race past = ReadRace(stores, key);
  EXPECT_EQ(past.header.distance, 1320);
  EXPECT_EQ(past.header.surface, 0 | (1 << 2));  // dirt, good
  EXPECT_EQ(past.header.variant, 120 + 20);
  EXPECT_EQ(past.header.final_time, 7123);
  EXPECT_EQ(past.header.par[0], 120 + 2 * 80 - 100);
  EXPECT_EQ(past.trailer.class_flags, 0x00);
  EXPECT_EQ(past.trailer.price, 100);
  EXPECT_EQ(past.trailer.class_byte, kPartialRace);
  // Eight places: the three of the company lines, the entrant fourth, fillers.
  ASSERT_EQ(past.starters.size(), 8u);
  EXPECT_EQ(past.names, (std::vector<std::string>{"ELAN VITAL", "QUICK SILVER", "SLOW POKE", "RUNNING MARE", "", "", "", ""}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(past.starters[i].FinishPosition(), i + 1);
  const StarterRecord& own = past.starters[3];
  EXPECT_EQ(own.known, kKnownFromOwnLine);
  EXPECT_EQ(own.margin, 13);
  EXPECT_EQ(own.final_figure, 120 + 2 * (88 - 80));
  EXPECT_EQ(own.partial[0], 120 + 2 * (90 - 13 - 80));  // 2 lengths at 2 furlongs: 13 points
  EXPECT_EQ(own.partial[1], 120 + 2 * (85 - 3 - 80));  // 1 length at 4 furlongs: 3 points
  EXPECT_EQ(own.partial[2], 255);
  EXPECT_EQ(stores.jockeys.PersonNameByNumber(own.jockey).substr(0, 13), "ORTIZ IRAD JR");
  EXPECT_EQ(past.starters[0].known, kKnownFromCompanyLine);
  EXPECT_EQ(past.starters[0].margin, 0);
  EXPECT_EQ(past.starters[0].final_figure, 120 + 2 * (95 - 80));
  EXPECT_EQ(past.starters[1].margin, 6);
  EXPECT_EQ(past.starters[2].margin, 8);
  EXPECT_TRUE(past.starters[5].IsFiller());
  EXPECT_EQ(past.starters[5].margin, 255);
  EXPECT_EQ(Chain(stores, "RUNNING MARE"), (std::vector<ChartKey>{WithLineIndex(key, 4)}));
  EXPECT_TRUE(Chain(stores, "FIRST TIMER").empty());
  stores.CloseForTurfbook();

  // The console page of the horse: its start with its jockey, no trainer known and
  // no placeholder name shown for it.
  const ProcessResult page = RunGlance(Args({"--utf8", data.string() + "/"}), "RUNNING MARE\n");
  EXPECT_NE(page.out.find("10Jan20- 5CDx good  6.0   4- 3.1"), std::string::npos) << page.out;
  EXPECT_NE(page.out.find("ortiz irad jr"), std::string::npos) << page.out;
  EXPECT_EQ(page.out.find("\x7f"), std::string::npos) << page.out;
  EXPECT_EQ(page.out.find("\u2302"), std::string::npos) << page.out;
}

// The details a running line gives, beyond the start's records.
const std::string kLineDetails =
    "<racename>Some Cup</racename><agerestric>3U</agerestric><postpositi>2</postpositi><favorite>1</favorite>"
    "<weightcarr>121</weightcarr><medication>L</medication><equipment>BF</equipment><posttimeod>3.40</posttimeod>"
    "<shortcomme>bumped start, rallied</shortcomme><longcommen>bumped at the start, rallied wide</longcommen>"
    "<gatebreak>2</gatebreak><positionst>2</positionst><lenbackstr>-50.00</lenbackstr><positionfi>2</positionfi>"
    "<horseclaim>1</horseclaim><dqindicato>DQ</dqindicato><leadertime>22.10</leadertime>"
    "<leadertim2>45.30</leadertim2>";

std::optional<RaceDetails> StoredDetails(const fs::path& data, ChartKey key) {
  Details d;
  d.Open(data.string() + "/");
  EXPECT_TRUE(d.Problem().empty()) << d.Problem();
  return d.Race(key);
}

// The horse page of `horse` and the chart page of its newest start, each with its F7
// view, as UTF-8 text.
std::pair<std::string, std::string> DetailsViews(const fs::path& data, const std::string& horse) {
  RacingStores stores;
  stores.OpenForTurfbook(data.string() + "/");
  ProgramState state;
  state.first_chart_date = stores.dates.first;
  state.startup_day = DateToDay(2020, 1, 26);
  state.current_year = 2020;
  NoWindows windows;
  Page page;
  ShowHorsePage(horse, stores, state, windows.History(), page, windows);
  const std::string horse_view = DetailsText(HorseDetailsRows(stores, state.start_list, page));
  state.start_list.selected = 1;
  ShowRaceChartPage(stores, state, page);
  const std::string chart_view = DetailsText(FullChartRows(stores, state.start_list, page));
  stores.CloseForTurfbook();
  return {horse_view, chart_view};
}

TEST(PastPerformanceImport, EveryDetailOfALineReachesTheStoreAndBothViews) {
  TempDir dir;
  Line line;
  line.number = "5";
  line.finish = "3";  // crossed second, placed third
  line.extra = kLineDetails;
  const fs::path pp = dir.path() / "pp.xml";
  WriteText(pp, CardXml({{"Dotted Line", "1", "2/1", {line}}}));
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), pp.string()}).exit_code, 0);

  const ChartKey key = MakeChartKey(kJan4, 7, 5, 0);
  RaceDetails want;
  want.key = key;
  want.race_type = "Claiming";
  want.race_name = "Some Cup";
  want.purse = 30000;
  want.age_restrictions = "3U";
  want.fractions = {2210, 4530};
  want.final_time = 7123;
  want.variant = 5;
  want.class_rating = 80;
  // The company lines give their finish and margin; Slow Poke's third place is the
  // entrant's own, so Slow Poke is not laid out.
  StartDetails winner;
  winner.line = 1;
  winner.horse = "Elan Vital";
  winner.official_finish = 1;
  winner.calls = {{kFinalCall, 1, 0}};
  StartDetails second = winner;
  second.line = 2;
  second.horse = "Quick Silver";
  second.official_finish = 2;
  second.calls = {{kFinalCall, 2, 150}};
  StartDetails own;
  own.line = 3;
  own.horse = "Dotted Line";
  own.post = 2;
  own.odds = 340;
  own.favourite = true;
  own.weight = 121;
  own.medication = "L";
  own.equipment = "bf";
  own.claiming_price = 25000;
  own.claimed_price = 25000;
  own.start_position = 2;
  own.calls = {{1, 3, 200}, {2, 2, 100}, {3, 2, 0}, {kFinalCall, 2, 150}};
  own.official_finish = 3;
  own.crossed = 2;
  own.disqualified = true;
  own.speed_rating = 88;
  own.comment = "bumped start, rallied";
  want.starters = {winner, second, own};
  const std::optional<RaceDetails> got = StoredDetails(data, key);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, want);
  // Each start's details are found by its own key.
  Details details;
  details.Open(data.string() + "/");
  const std::optional<StartDetails> start = details.Start(WithLineIndex(key, 3));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->horse, "Dotted Line");

  const auto [horse_view, chart_view] = DetailsViews(data, "DOTTED LINE");
  for (const char* w : {"odds 3.40*  post 2  121 lb  Lasix  blinkers  equip f", "claimed for $25,000",
                        "trip: bumped start, rallied"})
    EXPECT_NE(horse_view.find(w), std::string::npos) << w << "\n" << horse_view;
  EXPECT_EQ(horse_view.find("claimed for $25,000 by"), std::string::npos) << horse_view;
  for (const char* w : {"Claiming  Some Cup  Purse $30,000  Ages 3U", "Variant 5", "Fractions 22.10 45.30  Final 1:11.23",
                        "DOTTED LINE", "crossed 2nd, placed 3rd", "ELAN VITAL"})
    EXPECT_NE(chart_view.find(w), std::string::npos) << w << "\n" << chart_view;
  // The company line's horse and the places nobody names have no jockey: blank, not
  // the mark of a missing person.
  EXPECT_EQ(chart_view.find("\xE2\x8C\x82"), std::string::npos) << chart_view;
  EXPECT_EQ(chart_view.find('\x7F'), std::string::npos) << chart_view;
}

TEST(PastPerformanceImport, TwoEntrantsInOneRaceAndACompanyLineThatPlacesAHorseOtherwise) {
  TempDir dir;
  // A won after a disqualification: its own line says 1, B's company lines put it 2nd.
  Line a;
  a.finish = "1";
  a.behind = "0.00";
  a.number = "6";
  a.company[0] = "A Horse";
  a.company[1] = "Other One";
  a.company[2] = "Third One";
  Line b = a;
  b.finish = "5";
  b.behind = "600.00";
  b.company[0] = "Other One";
  b.company[1] = "A Horse";
  b.company[2] = "Third One";
  Line scratch = a;
  scratch.type = "SCR";
  scratch.number = "2";
  const fs::path pp = dir.path() / "pp.xml";
  WriteText(pp, CardXml({{"A Horse", "1", "2/1", {a, scratch}}, {"B Horse", "2", "5/1", {b}}}));
  const fs::path data = dir.path() / "Data";
  const ProcessResult r = Import({"--data", data.string(), pp.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("2 past starts in 1 past race (1 new), 1 scratch"), std::string::npos) << r.out;
  RacingStores stores;
  stores.OpenForTurfbook(data.string() + "/");
  const Race race = ReadRace(stores, MakeChartKey(kJan4, 7, 6, 0));
  // "Other One" claims first place from a company line, which the own line holds.
  EXPECT_EQ(race.names, (std::vector<std::string>{"A HORSE", "", "THIRD ONE", "", "B HORSE", "", "", ""}));
  EXPECT_EQ(race.starters[4].known, kKnownFromOwnLine);
  EXPECT_EQ(race.starters[4].margin, 24);
  // The scratch is no start: race 2 is not in the database.
  Record32 record;
  EXPECT_LE(stores.charts.FindChartKey(MakeChartKey(kJan4, 7, 2, 0), kMatchRace, record), 0);
  stores.CloseForTurfbook();
}

TEST(PastPerformanceImport, ForeignRacesYardsAndATrackTheTableLacks) {
  TempDir dir;
  Line yards;
  yards.distance = "400";
  yards.unit = "Y";
  yards.date = "20200111";
  Line baq;
  baq.track = "BAQ";
  baq.date = "20200112";
  Line england;
  england.track = "KEM";
  england.country = "ENG";
  Line late, early;  // a table track numbering races by post time
  late.track = early.track = "WO";
  late.country = early.country = "CAN";
  late.date = early.date = "20200113";
  late.number = "1610";
  early.number = "1540";
  Line aw = yards;
  aw.unit = "F";
  aw.distance = "600";
  aw.course = "E";
  aw.date = "20200114";
  const fs::path pp = dir.path() / "pp.xml";
  WriteText(pp, CardXml({{"Far Away", "1", "3/1", {yards, baq, england, late, early, aw}}}));
  const fs::path data = dir.path() / "Data";
  const ProcessResult r = Import({"--data", data.string(), pp.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1 line at tracks the track table lacks not kept (KEM 1)"), std::string::npos) << r.out;
  EXPECT_EQ(FileText(data / "tracks.added"), "102 BAQ Belmont At The Big A\n");
  RacingStores stores;
  stores.OpenForTurfbook(data.string() + "/");
  EXPECT_EQ(ReadRace(stores, MakeChartKey(DateToDay(2020, 1, 11), 7, 1, 0)).header.distance, 400);
  EXPECT_EQ(ReadRace(stores, MakeChartKey(DateToDay(2020, 1, 12), 102, 1, 0)).names[1], "FAR AWAY");
  std::vector<ChartKey> chain = Chain(stores, "FAR AWAY");
  ASSERT_EQ(chain.size(), 5u);
  // The all-weather race (the second surface), then the two at WO numbered 1 and 2 by
  // their post times, BAQ, the yards race.
  EXPECT_EQ(ReadRace(stores, chain[0] & ~ChartKey{0x1F}).header.surface & 3, 2);
  EXPECT_EQ(SplitKeyWord(KeyLowWord(chain[1])).race, 2);
  EXPECT_EQ(SplitKeyWord(KeyLowWord(chain[2])).race, 1);
  EXPECT_EQ(KeyDay(chain[1]), DateToDay(2020, 1, 13));
  EXPECT_EQ(SplitKeyWord(KeyLowWord(chain[3])).track, 102);
  stores.CloseForTurfbook();
  // The stores name the added track by its code and name.
  EXPECT_EQ(TrackCode(102), "BAQ");
  EXPECT_EQ(TrackName(102), "Belmont At The ");
  ReadAddedTracks(dir.prefix() + "none/");  // the table as it is, for what runs next
  EXPECT_EQ(TrackCode(102), "102");
  const ProcessResult page = RunGlance(Args({"--utf8", data.string() + "/"}), "FAR AWAY\n");
  EXPECT_NE(page.out.find("12Jan20- 1BAQ"), std::string::npos) << page.out;
}

// The chart of CD 4 January 2020 race 1 and a past-performance file whose lines name
// that race and another: any order gives the same files.
TEST(PastPerformanceImport, ChartsAndPastLinesInAnyOrderGiveTheSameDatabase) {
  TempDir dir;
  Line charted;  // CD 4 January race 1: the chart says Quick Silver was 2nd
  charted.finish = "3";
  charted.company[0] = "Somebody Else";
  Line other;
  other.date = "20200102";
  other.number = "4";
  other.company[0] = "Winner One";
  other.company[1] = "Slow Poke";
  other.company[2] = "Third Guy";
  Line other_of_slow_poke = other;
  other_of_slow_poke.finish = "4";
  other_of_slow_poke.company[1] = "Quick Silver";
  const fs::path pp = dir.path() / "pp.xml";
  WriteText(pp, CardXml({{"Quick Silver", "1", "3/1", {charted, other}}, {"Slow Poke", "2", "8/1", {other_of_slow_poke}}}));
  const fs::path a = dir.path() / "A", b = dir.path() / "B", c = dir.path() / "C";
  ASSERT_EQ(Import({"--data", a.string(), kChartDay1}).exit_code, 0);
  ASSERT_EQ(Import({"--data", a.string(), pp.string()}).exit_code, 0);
  ASSERT_EQ(Import({"--data", b.string(), pp.string()}).exit_code, 0);
  ASSERT_EQ(Import({"--data", b.string(), kChartDay1}).exit_code, 0);
  ASSERT_EQ(Import({"--data", c.string(), pp.string(), kChartDay1}).exit_code, 0);
  const auto bytes = FolderBytes(a);
  EXPECT_EQ(FolderBytes(b), bytes);
  EXPECT_EQ(FolderBytes(c), bytes);

  RacingStores stores;
  stores.OpenForTurfbook(a.string() + "/");
  // The chart's race, as its chart gives it: no partial mark, no "Somebody Else".
  const Race race = ReadRace(stores, MakeChartKey(kJan4, 7, 1, 0));
  EXPECT_EQ(race.trailer.class_byte, 0);
  EXPECT_EQ(std::count(race.names.begin(), race.names.end(), "SOMEBODY ELSE"), 0);
  HorseRecord h;
  EXPECT_LE(stores.horses.FindHorseName(PadText("SOMEBODY ELSE", kHorseNameChars), h), 0);
  // Quick Silver's chain: the chart's start, then the start the lines know.
  const std::vector<ChartKey> chain = Chain(stores, "QUICK SILVER");
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0] & ~ChartKey{0x1F}, MakeChartKey(kJan4, 7, 1, 0));
  EXPECT_EQ(chain[1] & ~ChartKey{0x1F}, MakeChartKey(DateToDay(2020, 1, 2), 7, 4, 0));
  const Race met = ReadRace(stores, chain[1] & ~ChartKey{0x1F});
  // Each one's own line over the other's company line.
  EXPECT_EQ(met.names, (std::vector<std::string>{"WINNER ONE", "QUICK SILVER", "THIRD GUY", "SLOW POKE", "", "", "", ""}));
  stores.CloseForTurfbook();
}

// The details of a chart and of two past-performance files, one of whose lines tells
// a start otherwise than the other's: every order of the imports gives the same files,
// the chart's details for its race, and both entrants' details in the race they met.
TEST(PastPerformanceImport, TheDetailsAreTheSameInEveryOrderAndAChartsWin) {
  TempDir dir;
  Line charted;  // CD 4 January race 1, which the chart holds
  charted.finish = "3";
  charted.extra = kLineDetails;
  Line met;
  met.date = "20200102";
  met.number = "4";
  met.company[0] = "Winner One";
  met.company[1] = "Slow Poke";
  met.company[2] = "Third Guy";
  met.extra = "<posttimeod>2.50</posttimeod><shortcomme>wide trip</shortcomme>";
  Line met_again = met;  // the newer file's line of the same start: other odds
  met_again.extra = "<posttimeod>2.60</posttimeod><shortcomme>wide trip</shortcomme>";
  Line slow_poke = met;
  slow_poke.finish = "4";
  slow_poke.company[1] = "Quick Silver";
  slow_poke.extra = "<posttimeod>9.00</posttimeod><weightcarr>118</weightcarr>";
  const fs::path pp1 = dir.path() / "pp1.xml", pp2 = dir.path() / "pp2.xml";
  WriteText(pp1, CardXml({{"Quick Silver", "1", "3/1", {charted, met}}}));
  WriteText(pp2, CardXml({{"Quick Silver", "1", "3/1", {met_again}}, {"Slow Poke", "2", "8/1", {slow_poke}}}, "20200121"));
  const std::vector<std::vector<std::vector<std::string>>> orders = {
      {{kChartDay1}, {pp1.string()}, {pp2.string()}},
      {{pp2.string()}, {pp1.string()}, {kChartDay1}},
      {{pp1.string()}, {kChartDay1}, {pp2.string()}},
      {{pp2.string(), kChartDay1, pp1.string()}}};
  std::vector<fs::path> folders;
  for (size_t k = 0; k < orders.size(); ++k) {
    folders.push_back(dir.path() / ("Order" + std::to_string(k)));
    for (const std::vector<std::string>& files : orders[k]) {
      std::vector<std::string> args = {"--data", folders.back().string()};
      args.insert(args.end(), files.begin(), files.end());
      const ProcessResult r = Import(args);
      ASSERT_EQ(r.exit_code, 0) << r.err;
    }
  }
  const auto bytes = FolderBytes(folders[0]);
  ASSERT_TRUE(bytes.count(kDetailsFile));
  for (size_t k = 1; k < folders.size(); ++k) {
    const auto other = FolderBytes(folders[k]);
    EXPECT_EQ(other.at(kDetailsFile), bytes.at(kDetailsFile)) << k;
    EXPECT_EQ(other.at(kDetailsUpdateFile), bytes.at(kDetailsUpdateFile)) << k;
    EXPECT_EQ(other, bytes) << k;
  }

  // The chart's race holds the chart's details alone.
  const fs::path chart_only = dir.path() / "ChartOnly";
  ASSERT_EQ(Import({"--data", chart_only.string(), kChartDay1}).exit_code, 0);
  const ChartKey charted_key = MakeChartKey(kJan4, 7, 1, 0);
  const std::optional<RaceDetails> chart = StoredDetails(chart_only, charted_key);
  ASSERT_TRUE(chart);
  EXPECT_EQ(StoredDetails(folders[0], charted_key), chart);
  // DETAILS.DAT holds the chart races, as the chart alone wrote it; DETAILS.UPD the
  // one race the lines alone know.
  EXPECT_EQ(FileText(chart_only / kDetailsFile), bytes.at(kDetailsFile));
  Details split;
  split.Open(folders[0].string() + "/");
  EXPECT_EQ(split.Update().RaceCount(), 1);
  // The race the two met: each one's own line at the line it stands on.
  const ChartKey met_key = MakeChartKey(DateToDay(2020, 1, 2), 7, 4, 0);
  const std::optional<RaceDetails> race = StoredDetails(folders[0], met_key);
  ASSERT_TRUE(race);
  RacingStores stores;
  stores.OpenForTurfbook(folders[0].string() + "/");
  const Race laid_out = ReadRace(stores, met_key);
  stores.CloseForTurfbook();
  ASSERT_EQ(laid_out.names, (std::vector<std::string>{"WINNER ONE", "QUICK SILVER", "THIRD GUY", "SLOW POKE", "", "", "", ""}));
  const StartDetails* quick = race->Start(2);
  const StartDetails* slow = race->Start(4);
  ASSERT_TRUE(quick && slow);
  EXPECT_EQ(quick->horse, "Quick Silver");
  EXPECT_TRUE(quick->odds == 250 || quick->odds == 260) << quick->odds;
  EXPECT_EQ(quick->comment, "wide trip");
  EXPECT_EQ(slow->horse, "Slow Poke");
  EXPECT_EQ(slow->odds, 900u);
  EXPECT_EQ(slow->weight, 118);
  EXPECT_EQ(race->Start(1)->horse, "Winner One");
  EXPECT_EQ(race->Start(3)->horse, "Third Guy");
  EXPECT_EQ(race->Start(5), nullptr);  // a filler
}

TEST(PastPerformanceImport, ASecondImportChangesNothingAndANewerFileReplacesTheCard) {
  TempDir dir;
  const fs::path pp = dir.path() / "pp.xml";
  Line line;
  WriteText(pp, CardXml({{"Quick Silver", "1", "3/1", {line}}}));
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), pp.string()}).exit_code, 0);
  const auto before = FolderBytes(data);
  const ProcessResult again = Import({"--data", data.string(), pp.string()});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_NE(again.out.find("nothing changed"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("(1 race, 1 entrant, kept already)"), std::string::npos) << again.out;
  EXPECT_EQ(FolderBytes(data), before);

  const fs::path newer = dir.path() / "pp2.xml";
  WriteText(newer, CardXml({{"Quick Silver", "1", "7/2", {line}}}));
  const ProcessResult replaced = Import({"--data", data.string(), newer.string()});
  ASSERT_EQ(replaced.exit_code, 0);
  EXPECT_NE(replaced.out.find("in place of the card kept before"), std::string::npos) << replaced.out;
  const Card card = ReadCardFile((data / "CD-20200120.card").string());
  EXPECT_EQ(card.races[0].entrants[0].morning_line, "7/2");
  auto after = FolderBytes(data);
  after.erase("CD-20200120.card");
  auto old = before;
  old.erase("CD-20200120.card");
  EXPECT_EQ(after, old);
}

TEST(PastPerformanceImport, ADamagedFileIsRefusedByLineAndAddsNothing) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), kChartDay1}).exit_code, 0);
  const auto before = FolderBytes(data);
  struct Case {
    std::string text;
    std::string expected;
  };
  Line bad_date;
  bad_date.date = "20201301";
  Line bad_number;
  bad_number.field = "eight";
  const std::vector<Case> cases = {
      {CardXml({{"Quick Silver", "1", "3/1", {bad_date}}}), ":10: race 3 (Quick Silver) past line racedate is \"20201301\""},
      {CardXml({{"Quick Silver", "1", "3/1", {bad_number}}}), ":10: race 3 (Quick Silver) past line fieldsize is \"eight\", not a number"},
      {CardXml({{"Quick Silver", "1", "3/1", {}}}).substr(0, 300), "malformed XML"},
      {"<data></data>", ":1: data holds no racedata"},
  };
  for (const Case& c : cases) {
    const fs::path pp = dir.path() / "bad.xml";
    WriteText(pp, c.text);
    const ProcessResult r = Import({"--data", data.string(), pp.string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(pp.string() + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(FolderBytes(data), before);
  }
}

// A chart's last start of a horse (LAST_PP) is always a start of that horse: a race the
// database does not hold becomes a partial race holding it, so that its chain and
// its days run through it; a race the database holds in which the horse did not
// start adds nothing, and no key leads into another horse's start.
TEST(PastPerformanceImport, AChartsLastStartIsTheHorsesOwnStart) {
  TempDir dir;
  const std::string day2 = FileText(std::string(CHARTS_DIR) + "/cd_day2.xml");
  auto with_last_start = [&](const std::string& date, const std::string& track, const std::string& race,
                             const std::string& finish) {
    std::string text = day2;
    text.replace(text.find("2020-01-05"), 10, date);
    const std::string at = "<NAME>Quick Silver</NAME>";
    text.insert(text.find(at) + at.size(), "<LAST_PP><TRACK><CODE>" + track + "</CODE></TRACK><RACE_DATE>2020-01-12</RACE_DATE>"
                                           "<RACE_NUMBER>" + race + "</RACE_NUMBER><OFL_FINISH>" + finish +
                                           "</OFL_FINISH></LAST_PP>");
    return text;
  };
  const fs::path elsewhere = dir.path() / "elsewhere.xml", held = dir.path() / "held.xml";
  WriteText(elsewhere, with_last_start("2020-01-20", "DEL", "3", "2"));
  const fs::path data = dir.path() / "Data";
  ASSERT_EQ(Import({"--data", data.string(), kChartDay1, elsewhere.string()}).exit_code, 0);
  {
    RacingStores stores;
    stores.OpenForTurfbook(data.string() + "/");
    const std::vector<ChartKey> chain = Chain(stores, "QUICK SILVER");
    ASSERT_EQ(chain.size(), 4u);  // the last one the first day's own last start
    EXPECT_EQ(KeyDay(chain[0]), DateToDay(2020, 1, 20));
    EXPECT_EQ(chain[1], MakeChartKey(DateToDay(2020, 1, 12), 11, 3, 2));  // DEL, 8 days before
    EXPECT_EQ(KeyDay(chain[2]), kJan4);
    const Race del = ReadRace(stores, MakeChartKey(DateToDay(2020, 1, 12), 11, 3, 0));
    EXPECT_EQ(del.trailer.class_byte, kPartialRace | kHeaderUnknown);
    EXPECT_EQ(del.names, (std::vector<std::string>{"", "QUICK SILVER"}));
    EXPECT_EQ(del.starters[1].known, kKnownFromLastStart);
    stores.CloseForTurfbook();
    // The console page shows the start with what is known of it: 8 days before the
    // next, its date, race and track, the finish; no condition, distance or class.
    const ProcessResult page = RunGlance(Args({"--utf8", data.string() + "/"}), "QUICK SILVER\n");
    EXPECT_NE(page.out.find("  8 20Jan20- "), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("  8 12Jan20- 3Del             2-  -  "), std::string::npos) << page.out;
  }
  // Race 2 of 4 January is held, without Quick Silver: its winner's record is no key.
  std::string text = with_last_start("2020-01-20", "CD", "2", "1");
  text.replace(text.find("2020-01-12"), 10, "2020-01-04");
  WriteText(held, text);
  const fs::path other = dir.path() / "Other";
  ASSERT_EQ(Import({"--data", other.string(), kChartDay1, held.string()}).exit_code, 0);
  RacingStores stores;
  stores.OpenForTurfbook(other.string() + "/");
  const std::vector<ChartKey> chain = Chain(stores, "QUICK SILVER");
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[1] & ~ChartKey{0x1F}, MakeChartKey(kJan4, 7, 1, 0));
  stores.CloseForTurfbook();
}

TEST(PastPerformanceImport, KilledAtAnyMomentLeavesTheOldOrTheNewDatabase) {
  TempDir dir;
  const fs::path old_db = dir.path() / "Old";
  const fs::path new_db = dir.path() / "New";
  const fs::path pp = dir.path() / "pp.xml";
  Line l1, l2;
  l2.date = "20200103";
  WriteText(pp, CardXml({{"Quick Silver", "1", "3/1", {l1, l2}}, {"Slow Poke", "2", "8/1", {l2}}}));
  ASSERT_EQ(Import({"--data", old_db.string(), kChartDay1}).exit_code, 0);
  fs::copy(old_db, new_db);
  ASSERT_EQ(Import({"--data", new_db.string(), pp.string()}).exit_code, 0);
  ExpectOldOrNewWhenKilled(dir.path(), old_db, FolderBytes(new_db), CHARTIMPORT_PATH, pp.string());
}

}  // namespace
}  // namespace turfbook::testing
