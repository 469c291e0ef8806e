// SPDX-License-Identifier: MIT
// Reading result-chart files: every field's mapping on a small hand-written chart,
// the names, the track codes, and each kind of file that is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "chartimport/chart_file.h"
#include "chartimport/chart_names.h"
#include "chart_text.h"
#include "store/text.h"

namespace turfbook::chartimport {
namespace {

const DayNumber kToday = DateToDay(2020, 1, 26);

std::string ChartText(const std::string& name) {
  std::ifstream in(std::string(CHARTS_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ChartDay ReadDay1(std::vector<std::string>* notes = nullptr) {
  NameReport names;
  ChartReading r = ReadChartText("cd_day1.xml", ChartText("cd_day1.xml"), kToday, names);
  EXPECT_EQ(r.error, "");
  if (notes) *notes = r.notes;
  return r.day.value_or(ChartDay{});
}

TEST(ChartFile, RaceFields) {
  const ChartDay day = ReadDay1();
  EXPECT_EQ(day.day, DateToDay(2020, 1, 4));
  EXPECT_EQ(day.track, 7);  // CDx
  EXPECT_EQ(day.track_code, "CD");
  ASSERT_EQ(day.races.size(), 2u);

  const ChartRace& sprint = day.races[0];
  EXPECT_EQ(sprint.number, 1);
  EXPECT_EQ(sprint.distance, 1430);         // 6 1/2 furlongs
  EXPECT_EQ(sprint.surface, 2 << 2);        // dirt, sloppy
  EXPECT_EQ(sprint.variant, 120 + 12 * 4);  // DTV 12 in quarter points
  EXPECT_EQ(sprint.final_time, 7845);
  EXPECT_EQ(sprint.par, 120 + 2 * 80 - 100);  // CLASS_RATING 80
  EXPECT_EQ(sprint.class_flags, 0x01);       // maiden claimer ...
  EXPECT_EQ(sprint.price, 25000 / 250);      // ... for $25,000: M25

  const ChartRace& stake = day.races[1];
  EXPECT_EQ(stake.distance, 1980);
  EXPECT_EQ(stake.surface, 1);  // turf, firm
  EXPECT_EQ(stake.variant, 120 - 16);
  EXPECT_EQ(stake.class_flags, 0x18 | (2 << 5));  // a stake of grade 2: S2
  EXPECT_EQ(stake.price, 0);
}

TEST(ChartFile, StartersInOfficialOrderWithTheirFigures) {
  const ChartDay day = ReadDay1();
  const std::vector<ChartStarter>& s = day.races.at(0).starters;
  ASSERT_EQ(s.size(), 4u);  // the scratched horse is no starter
  // The winner, the dead heat for second in the chart's order, then the horse that
  // did not finish.
  EXPECT_EQ(s[0].horse, "ELAN VITAL");
  EXPECT_EQ(s[1].horse, "QUICK SILVER");
  EXPECT_EQ(s[2].horse, "HONG KONG HARRY");
  EXPECT_EQ(s[2].chart_name, "Hong Kong Harry (IRE)");
  EXPECT_EQ(s[3].horse, "SLOW POKE");
  EXPECT_EQ((std::vector<int>{s[0].finish, s[1].finish, s[2].finish, s[3].finish}), (std::vector<int>{1, 2, 2, 0}));
  EXPECT_EQ((std::vector<int>{s[0].margin, s[1].margin, s[2].margin, s[3].margin}),
            (std::vector<int>{0, 6, 6, 255}));  // 1.6 lengths to the nearest quarter

  // Figures: twice the speed rating less the class rating; partials from the pace
  // figures less 13/furlongs points a length at 2 and 4 furlongs.
  EXPECT_EQ(s[0].final_figure, 120 + 2 * (82 - 80));
  EXPECT_EQ(s[0].partial, (std::array<uint8_t, 3>{120 + 2 * (90 - 3 - 80), 120 + 2 * (85 - 5 - 80), 120 + 2 * (82 - 80)}));
  EXPECT_EQ(s[1].final_figure, 120 + 2 * (78 - 80));
  EXPECT_EQ(s[3].final_figure, 255);  // a rating of 0 is no figure
  EXPECT_EQ(s[3].partial, (std::array<uint8_t, 3>{255, 255, 255}));

  // Foaling year from the age; the mark (bit 7) for a colt, horse, gelding or
  // ridgling, none for a filly or mare.
  EXPECT_EQ(s[0].foaling, 0x80 | (2016 - 1980));  // G
  EXPECT_EQ(s[1].foaling, 2017 - 1980);           // F
  EXPECT_EQ(s[2].foaling, 0x80 | (2017 - 1980));  // C
  EXPECT_EQ(s[3].foaling, 2015 - 1980);           // M
  EXPECT_EQ(day.races.at(1).starters.at(1).foaling, 0x80 | (2016 - 1980));  // H

  EXPECT_EQ(s[1].jockey.name, "CASTELLANO JAVIER");
  EXPECT_EQ(s[1].jockey.key, "101");
  EXPECT_EQ(s[1].trainer.name, "PLETCHER TODD A");
  EXPECT_EQ(s[2].jockey.name, "ORTIZ IRAD JR");
  EXPECT_EQ(s[3].jockey.key, "");
  EXPECT_EQ(s[3].jockey.name, "ROSARIO JOEL");
  EXPECT_EQ(s[1].last_start, MakeChartKey(DateToDay(2019, 12, 15), 2, 4, 5));  // Aqu, race 4, fifth
  EXPECT_EQ(s[0].last_start, kNoStart);

  // A route: the pace calls at 4 and 6 furlongs are points of call 2 and 3.
  const ChartStarter& beaten = day.races.at(1).starters.at(1);
  EXPECT_EQ(beaten.horse, "ANOTHER HORSE");
  EXPECT_EQ(beaten.margin, 9);
  EXPECT_EQ(beaten.partial, (std::array<uint8_t, 3>{120 + 2 * (98 - 3 - 100), 120 + 2 * (96 - 4 - 100), 120 + 2 * (101 - 3 - 100)}));
}

TEST(ChartFile, ChangedCharactersAreReportedOnce) {
  std::vector<std::string> notes;
  ReadDay1(&notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("\xC3\x89 is written as E"), std::string::npos) << notes[0];
}

// Files read apart, each with a report of its own, say through the run's report what
// one report over all of them in turn would have said.
TEST(ChartNames, ReportsOfFilesReadApartSayWhatOneReportWould) {
  const auto note = [](NameReport& report, const std::string& name) {
    NameChanges changes;
    const std::string packed = HorseName(name, &changes);
    return report.Note("horse", name, packed, changes);
  };
  const std::vector<std::vector<std::string>> files = {
      {"Se\xC3\xB1or Star", "Supercalifragilistic Expialidocious"},
      {"Ni\xC3\xB1o", "Star*Gazer", "Supercalifragilistic Expialidocious"},
      {"Zo\xC3\xAB Star*Gazer", "Ni\xC3\xB1o Zo\xC3\xAB", "Supercalifragilistic Expialidocious Two"}};
  NameReport one;
  std::vector<std::string> in_turn;
  for (const auto& file : files)
    for (const std::string& name : file)
      for (std::string& line : note(one, name)) in_turn.push_back(std::move(line));
  NameReport run;
  std::vector<std::string> apart;
  for (const auto& file : files) {
    NameReport own;
    std::vector<std::string> lines;
    for (const std::string& name : file)
      for (std::string& line : note(own, name)) lines.push_back(std::move(line));
    for (std::string& line : run.Fresh(own, lines)) apart.push_back(std::move(line));
  }
  EXPECT_EQ(apart, in_turn);
  // n tilde once, the cut name once, the star and e with diaeresis once each.
  EXPECT_EQ(in_turn.size(), 4u);
}

TEST(ChartNames, Horses) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dh-Hong Kong Harry (IRE)", "HONG KONG HARRY"},
      {"dq-Bad Boy", "BAD BOY"},
      {"Toto'srubyslippers", "TOTO'SRUBYSLIPPERS"},
      {"Mr. Smith & Co", "MR. SMITH CO"},
      {"Se\xC3\xB1or Stra\xC3\x9F" "e", "SENOR STRASSE"},
      {"Number 9  Dream", "NUMBER DREAM"},
      {"Sak\xE9", "SAKE"},  // Latin-1, not UTF-8
      {"Supercalifragilistic Expialidocious", "SUPERCALIFRAGILISTIC EXP"},
      {"@@@@", ""},  // the at sign marks an empty place in the programs
      {"A@Bee", "ABEE"},
  };
  for (const auto& [chart, want] : cases) EXPECT_EQ(HorseName(chart), want) << chart;
  NameChanges changes;
  HorseName("Supercalifragilistic Expialidocious", &changes);
  EXPECT_TRUE(changes.cut);
}

TEST(ChartNames, People) {
  EXPECT_EQ(PersonName("Ortiz", "Irad", "", "Jr"), "ORTIZ IRAD JR");
  EXPECT_EQ(PersonName("Jones Jr", "Michael", "E", ""), "JONES MICHAEL E JR");
  EXPECT_EQ(PersonName("Vasquez Sr.", "German", "", ""), "VASQUEZ GERMAN SR.");
  EXPECT_EQ(PersonName("Evans II", "Michael", "", ""), "EVANS MICHAEL II");
  EXPECT_EQ(PersonName("Van Berg", "Thomas", "", ""), "VAN BERG THOMAS");
  EXPECT_EQ(PersonName("Jr", "Ann", "", ""), "JR ANN");
  EXPECT_EQ(PersonName(" Castellano ", "Javier", "", ""), "CASTELLANO JAVIER");
}

TEST(ChartFile, TrackCodes) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"CD", 7}, {"DEL", 11}, {"KEE", 25}, {"GP", 18}, {"gp", 18}, {"GPW", 10},
      {"SA", 38}, {"PRX", 34}, {"prx", 34}, {"APX", 1}, {"AP", 1}, {"FXX", 118}, {"FX", 118},
      {"CDXX", -1}, {"ZZZ", -1}, {"000", -1}, {"102", -1}, {"", -1}};
  for (const auto& [code, track] : cases) EXPECT_EQ(TrackNumberOfCode(code), track) << code;
}

// Each kind of bad file: refused with its name, the line and what is wrong.
TEST(ChartFile, RefusedFiles) {
  struct Case {
    const char* what;
    std::string from, to;
    std::string at;  // a text on the line the message names
    std::string message;
  };
  const std::vector<Case> cases = {
      {"malformed", "</RACE>", "", "</CHART>", "malformed XML: Start-end tags mismatch"},
      {"missing element", "<DISTANCE>650</DISTANCE>", "", "<RACE NUMBER=\"1\">", "race 1 has no DISTANCE"},
      {"not a number", "<DISTANCE>650</DISTANCE>", "<DISTANCE>six</DISTANCE>", "<DISTANCE>six",
       "race 1 DISTANCE is \"six\", not a number"},
      {"out of range", "<SPEED_RATING>78</SPEED_RATING>", "<SPEED_RATING>999</SPEED_RATING>",
       "<SPEED_RATING>999", "SPEED_RATING is 999, outside 0..200"},
      {"before 1980", "RACE_DATE=\"2020-01-04\"", "RACE_DATE=\"1979-12-31\"", "<CHART", "before 1980"},
      {"after today", "RACE_DATE=\"2020-01-04\"", "RACE_DATE=\"2020-01-27\"", "<CHART", "after today"},
      {"unknown track", "<CODE>CD</CODE>", "<CODE>ZZZ</CODE>", "<CODE>ZZZ",
       "the track code \"ZZZ\" is not in the track table"},
      {"unknown surface", "<SURFACE>T</SURFACE>", "<SURFACE>Q</SURFACE>", "<SURFACE>Q", "surface \"Q\""},
      {"a second day", "</CHART>", "</CHART>\n<CHART RACE_DATE=\"2020-01-05\"><TRACK><CODE>CD</CODE></TRACK></CHART>",
       "<CHART RACE_DATE=\"2020-01-05\"", "a second root element CHART; a chart file holds one CHART"},
      {"an entity of its own", "<NAME>Quick Silver</NAME>", "<NAME>&lol9;</NAME>", "&lol9;",
       "the entity reference &lol9; is not one of XML's own"},
      {"a bare ampersand", "<NAME>Turf Master</NAME>", "<NAME>Turf & Master</NAME>", "Turf &",
       "a \"&\" that begins no reference"},
      {"a document type", "<CHART RACE_DATE", "<!DOCTYPE CHART [<!ENTITY e \"E\">]>\n<CHART RACE_DATE",
       "<!DOCTYPE", "a document type or declaration (\"<!DOCTYPE\") is not read"},
      {"a key with a line end", "<KEY>101</KEY>", "<KEY>77&#10;J 999 1</KEY>", "<KEY>77",
       "race 1, starter 1 (Quick Silver) has a JOCKEY KEY with a control character"},
      {"a name of at signs", "<NAME>Quick Silver</NAME>", "<NAME>@@@@</NAME>", "<NAME>@@@@",
       "race 1, starter 1: the name \"@@@@\" keeps no letters"},
      {"a person of marks",
       "<JOCKEY>\n            <FIRST_NAME>Luis</FIRST_NAME>\n            <MIDDLE_NAME></MIDDLE_NAME>\n"
       "            <LAST_NAME>Saez</LAST_NAME>",
       "<JOCKEY><!-- marks -->\n<FIRST_NAME>@</FIRST_NAME><LAST_NAME>--</LAST_NAME>", "<JOCKEY><!--",
       "has a JOCKEY without a name (no letters)"},
      {"a huge last race number", "<RACE_NUMBER>4</RACE_NUMBER>", "<RACE_NUMBER>4294967299</RACE_NUMBER>",
       "<RACE_NUMBER>", "(Quick Silver) LAST_PP RACE_NUMBER is 4294967299, outside 0..99"},
      {"a last finish with letters", "<OFL_FINISH>5</OFL_FINISH>", "<OFL_FINISH>3abc</OFL_FINISH>", "<OFL_FINISH>",
       "LAST_PP OFL_FINISH is \"3abc\", not a number"},
      {"a last race on the day", "<RACE_DATE>2019-12-15</RACE_DATE>", "<RACE_DATE>2020-01-04</RACE_DATE>",
       "<RACE_DATE>2020-01-04", "LAST_PP RACE_DATE 2020-01-04 is not before the race"},
      {"a finish beyond the field", "<OFFICIAL_FIN>2</OFFICIAL_FIN>", "<OFFICIAL_FIN>31</OFFICIAL_FIN>",
       "<OFFICIAL_FIN>31", "race 1, starter 1 (Quick Silver) OFFICIAL_FIN is 31 in a race of 4 starters"},
      {"one horse twice", "dh-Hong Kong Harry (IRE)", "Quick Silver (GB)", "Quick Silver (GB)",
       "race 1, starter 2: the horse QUICK SILVER stands twice (lines 26 and 70)"},
  };
  const std::string good = ChartText("cd_day1.xml");
  for (const Case& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    NameReport names;
    const ChartReading r = ReadChartText("bad.xml", text, kToday, names);
    EXPECT_FALSE(r.day) << c.what;
    const size_t anchor = text.find(c.at);
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(anchor), '\n'));
    EXPECT_EQ(r.error.rfind("bad.xml:" + std::to_string(line) + ": ", 0), 0u) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
  }
}

// Each element costs the parser's memory: a file of more than any day's chart holds is
// refused before it is parsed.
TEST(ChartFile, AFileOfMillionsOfElementsIsRefused) {
  std::string text = "<CHART RACE_DATE=\"2020-01-04\">\n";
  for (int i = 1; i < 1000000; ++i) text += "<a/>";  // with CHART, a million
  NameReport names;
  EXPECT_EQ(ReadChartText("many.xml", text + "</CHART>\n", kToday, names).error.find("more than"), std::string::npos);
  text += "\n<b/></CHART>\n";
  EXPECT_EQ(ReadChartText("many.xml", text, kToday, names).error,
            "many.xml:3: more than 1000000 elements; a day's chart holds a few thousand");
}

TEST(ChartFile, RaceWithoutStartersIsRefused) {
  const std::string text =
      "<CHART RACE_DATE=\"2020-01-04\">\n<TRACK><CODE>CD</CODE></TRACK>\n"
      "<RACE NUMBER=\"3\">\n<TYPE>Claiming</TYPE><DISTANCE>600</DISTANCE><DIST_UNIT>F</DIST_UNIT>"
      "<SURFACE>D</SURFACE><TRK_COND>FT</TRK_COND>\n</RACE>\n</CHART>\n";
  NameReport names;
  const ChartReading r = ReadChartText("empty.xml", text, kToday, names);
  EXPECT_EQ(r.error, "empty.xml:3: race 3 has no starters (no ENTRY)");
}

// Real charts give a horse that fell or was pulled up an official placing among the
// last, with no lengths at the final call; a dead heat for the win has none either.
// The second winner of a dead heat holds the margin of the horse behind them both.
TEST(ChartFile, PulledUpHorseDidNotFinish) {
  using testing::EntryXml;
  const std::string text =
      testing::ChartXml(EntryXml("Fell Upper", "5", "0.00") + EntryXml("First Home", "1", "0.0") +
                        EntryXml("Eased Off", "4", "0") + EntryXml("Also First", "1", "0.0") +
                        EntryXml("Third Home", "3", "2.5"));
  NameReport names;
  const ChartReading r = ReadChartText("pulled_up.xml", text, kToday, names);
  ASSERT_TRUE(r.day) << r.error;
  const std::vector<ChartStarter>& s = r.day->races.at(0).starters;
  ASSERT_EQ(s.size(), 5u);
  std::vector<std::string> horses;
  std::vector<int> finishes, margins;
  for (const ChartStarter& starter : s) {
    horses.push_back(starter.horse);
    finishes.push_back(starter.finish);
    margins.push_back(starter.margin);
  }
  // The horses that did not finish last, in the order of their placings.
  EXPECT_EQ(horses, (std::vector<std::string>{"FIRST HOME", "ALSO FIRST", "THIRD HOME", "EASED OFF", "FELL UPPER"}));
  EXPECT_EQ(finishes, (std::vector<int>{1, 1, 3, 0, 0}));
  EXPECT_EQ(margins, (std::vector<int>{0, 10, 10, 255, 255}));
}

}  // namespace
}  // namespace turfbook::chartimport

namespace turfbook::chartimport {
namespace {

TEST(ChartFileDetails, EveryFieldOfTheRaceAndItsStarters) {
  NameReport names;
  const ChartReading r = ReadChartText("details_day.xml", ChartText("details_day.xml"), kToday, names);
  ASSERT_EQ(r.error, "");
  const ChartRace& race = r.day->races.at(0);
  const RaceDetails& d = race.details;
  EXPECT_EQ(d.race_type, "Claiming");
  EXPECT_EQ(d.grade, 3);
  EXPECT_EQ(d.race_name, "Sample Cup Grade 3");
  EXPECT_EQ(d.conditions, "CHURCHILL DOWNS RACE 5 6F Dirt CR: 80. Claiming Purse 30000. FOR FOUR YEAR OLDS AND UPWARD.");
  EXPECT_EQ(d.purse, 30000u);
  EXPECT_EQ(d.age_restrictions, "4U");
  EXPECT_EQ(d.fractions, (std::vector<uint32_t>{2210, 4530}));  // 0.00 is no fraction
  EXPECT_EQ(d.final_time, 7045u);
  EXPECT_EQ(d.par_time, 7012u);
  EXPECT_EQ(d.variant, 43);  // as written, though the header's byte holds at most 30
  EXPECT_EQ(d.class_rating, 80);
  EXPECT_EQ((std::vector<int>{d.pace_ratings[0], d.pace_ratings[1], d.pace_ratings[2]}), (std::vector<int>{90, 85, 84}));
  EXPECT_EQ(d.scratches, (std::vector<ScratchDetail>{{"Stayed Home", "Veterinarian"}}));
  EXPECT_EQ(d.claims, (std::vector<ClaimDetail>{{"FIRST LIGHT", 16000, "NEWMAN NORA", "New Owner Stable"}}));
  EXPECT_EQ(d.wagers, (std::vector<WagerDetail>{{"Exacta", "1A-3", 200, 1540, 50000}, {"Trifecta", "1A-3-2", 50, 4025, 30000}}));
  EXPECT_EQ(d.footnotes, "FIRST LIGHT broke sharply and won. BAD MANNERS bobbled start, checked 3/8.");

  // Official order: the disqualified horse crossed second and is placed third.
  ASSERT_EQ(race.starters.size(), 3u);
  const StartDetails& win = race.starters[0].details;
  const StartDetails& second = race.starters[1].details;
  const StartDetails& dq = race.starters[2].details;
  EXPECT_EQ(second.horse, "Clean Trip");
  EXPECT_EQ((std::vector<int>{win.line, second.line, dq.line}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(win.program, "1A");
  EXPECT_EQ(win.post, 1);
  EXPECT_EQ(win.odds, 120u);
  EXPECT_TRUE(win.favourite);
  EXPECT_FALSE(second.favourite || dq.favourite);
  EXPECT_EQ(win.weight, 122);
  EXPECT_EQ(win.medication, "L");
  EXPECT_EQ(dq.medication, "");
  EXPECT_EQ(dq.equipment, "bf");
  EXPECT_EQ(win.claiming_price, 16000u);
  EXPECT_EQ(win.claimed_price, 16000u);
  EXPECT_EQ(win.claimed_by, "NEWMAN NORA");
  EXPECT_EQ(second.claimed_price, 0u);
  EXPECT_EQ(win.start_position, 1);
  // A call of position 0 is one the distance does not use.
  EXPECT_EQ(win.calls, (std::vector<CallDetail>{{1, 1, 0}, {2, 1, 0}, {kFinalCall, 1, 0}}));
  EXPECT_EQ(dq.calls, (std::vector<CallDetail>{{1, 2, 100}, {2, 2, 150}, {kFinalCall, 2, 225}}));
  EXPECT_EQ(dq.official_finish, 3);
  EXPECT_EQ(dq.crossed, 2);
  EXPECT_TRUE(dq.disqualified);
  EXPECT_FALSE(dq.dead_heat || win.disqualified);
  EXPECT_EQ(dq.speed_rating, 80);
  EXPECT_EQ(dq.comment, "bobbled start,checked 3/8");
  EXPECT_EQ((std::vector<uint32_t>{win.win_payoff, win.place_payoff, win.show_payoff}),
            (std::vector<uint32_t>{440, 300, 220}));
  EXPECT_EQ((std::vector<uint32_t>{dq.win_payoff, dq.place_payoff, dq.show_payoff}),
            (std::vector<uint32_t>{kNoAmount, kNoAmount, 310}));
}

TEST(ChartFileDetails, TheDeadHeatMarkOfTheName) {
  const ChartDay day = ReadDay1();
  const std::vector<ChartStarter>& s = day.races.at(0).starters;
  EXPECT_TRUE(s[2].details.dead_heat);  // "dh-Hong Kong Harry (IRE)"
  EXPECT_TRUE(s[1].details.dead_heat);  // shares its second place
  EXPECT_FALSE(s[0].details.dead_heat);
  EXPECT_EQ(s[2].details.horse, "Hong Kong Harry (IRE)");
}

}  // namespace
}  // namespace turfbook::chartimport

#include "reports/figures.h"

namespace turfbook::chartimport {
namespace {

// Two rating points make one figure point, ratings 10..130 fill the 0-60 scale, a
// higher rating never shows lower, and the par a figure floats against is the class
// rating on the same scale.
TEST(ChartFigures, TwoRatingPointsMakeOneFigurePoint) {
  for (int class_rating : {56, 80, 108, 110}) {
    SCOPED_TRACE(class_rating);
    const uint8_t par = ParByte(class_rating);
    EXPECT_EQ(Scale60(RawPar(par)), (class_rating - 10) / 2);
    std::optional<int> before;
    for (int rating = 1; rating <= 140; ++rating) {
      if (std::abs(rating - class_rating) > 60) continue;  // beyond any chart's spread
      const std::optional<int> shown = Figure60(FinalFigureByte(rating, class_rating), par);
      ASSERT_TRUE(shown);
      EXPECT_EQ(*shown, std::clamp((rating - 10) / 2, 0, 60)) << rating;
      if (before) {
        EXPECT_GE(*shown, *before);
      }
      before = shown;
    }
  }
  // Two horses two rating points apart show two figures.
  const uint8_t par = ParByte(77);
  EXPECT_EQ(*Figure60(FinalFigureByte(73, 77), par) + 1, *Figure60(FinalFigureByte(75, 77), par));
  // No rating, no figure; no class rating, no par, the figure the same.
  EXPECT_EQ(FinalFigureByte(0, 77), 255);
  EXPECT_EQ(ParByte(0), 255);
  EXPECT_EQ(Figure60(FinalFigureByte(90, 0), 255), Figure60(FinalFigureByte(90, 77), par));
}

}  // namespace
}  // namespace turfbook::chartimport
