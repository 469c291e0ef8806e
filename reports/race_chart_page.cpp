// SPDX-License-Identifier: MIT
#include "reports/race_chart_page.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "reports/details_pages.h"
#include "reports/figures.h"
#include "reports/start_line.h"
#include "store/coding.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

constexpr char kColumnTitles[] =
    "   last race      horse               finish  ##  trainer         jockey        ";

}  // namespace

std::string SurfaceTag(uint8_t surface) {
  const std::string letter = SurfaceChar(surface);
  if (letter == "T") return " (T)";
  if (letter == "i") return " [i]";
  if (letter == "t") return " (t)";
  if (letter == "*") return " -*-";
  return "    ";
}

namespace {

std::string VariantText(const RaceHeader& h) {
  const std::string word = ConditionText(h.Turf() ? 1 : 0, h.Condition());
  // A missing variant keeps the condition word in its column.
  if (IsExcessMissing(h.variant)) return "-- " + word;
  // The byte holds the variant plus 120, and the signed cast brings the sign back: 116 gives 252,
  // read as -4, shown as " 1-". Division by 4 drops the remainder, so -3 shows as 0 with a minus.
  const int v = static_cast<int8_t>(static_cast<uint8_t>(h.variant - 120));
  return RightAligned(std::abs(v) / 4, 2) + (v < 0 ? "-" : "+") + word;
}

std::string FinalTimeText(uint16_t t) {
  const int hundredths = t % 6000;
  std::string seconds = std::to_string(hundredths / 100) + "." + TwoDigitText(hundredths % 100);
  // Padding to five places and turning the blank into a zero keeps the seconds at one width: 6523
  // leaves 523, which becomes " 5.23", then "05.23", and the text is "1:05.23".
  seconds = RightAlignedText(seconds, 5);
  if (seconds[0] == ' ') seconds[0] = '0';
  std::string text = std::to_string(t / 6000) + ":" + seconds;
  if (text[0] == '0') text[0] = ' ';
  return text;
}

std::string PreviousRaceText(ChartKey previous) {
  // The blank form has 15 characters, so it ends just before the age column at 16.
  if (previous == kNoStart) return "       -       ";
  return ShortDateText(KeyDay(previous)) + "-" + RaceLabel(KeyLowWord(previous));
}

void WriteStarterRow(RacingStores& stores, int current_year, const RaceHeader& header,
                     const StarterRecord& s, bool partial, const StartDetails* details, int row, Page& page) {
  page.PutAt(row, 1, PreviousRaceText(s.previous));

  // The starter's 20-bit horse number goes to HORSE.MAP directly; a number without a
  // horse record leaves the age and name blank.
  const int32_t horse_record = stores.horses.ReadHorseMapEntry(s.horse);
  if (horse_record > 0) {
    const HorseRecord horse = stores.horses.ReadHorseRecord(horse_record);
    page.PutAt(row, 16,
               (horse.KnowsFoalingYear() ? RightAligned(horse.AgeIn(current_year), 2) : std::string("  ")) +
                   horse.MarkChar() +
                   UnpackName(horse.packed_name, 20));
  }
  // A race known from past-performance lines leaves the people it does not know blank.
  page.PutAt(row, 51, ShownStarterPerson(stores.trainers, s.trainer, partial));
  page.PutAt(row, 67, ShownStarterPerson(stores.jockeys, s.jockey, partial));

  std::string figure = "      ";
  WriteFigureDigits(Figure60(s.final_figure, header.par[0]), &figure[2]);
  page.PutAt(row, 45, figure);

  const int position = s.FinishPosition();
  // Covers the last two characters of the name.
  page.PutAt(row, 37, position >= 1 && position <= 30 ? RightAligned(position, 3) + "-" : "   -");
  // A dead heat or a disqualification marks the finish.
  if (const char mark = FinishMark(details); mark != ' ') page.PutAt(row, 37, std::string(1, mark));
  page.PutAt(row, 41, MarginAmount(s.margin));
}

// Starters 1..14 on rows 10..23; row 24 holds the field size; 15 on from row 25.
int StarterRow(int starter) {
  return starter <= kChartStarterRows ? starter + 9 : starter + 10;
}

// The titles of the race's fields and the rules around the column titles.
void PutChartFrame(Page& page) {
  const std::string rule(kPageWidth, kBoxHorizontal);
  page.PutAt(2, 1, "  Date: ");
  page.PutAt(2, 29, "   Race Conditions: ");
  page.PutAt(3, 1, " Track: ");
  page.PutAt(3, 29, "  Distance-Surface: ");
  page.PutAt(4, 1, " Race#: ");
  page.PutAt(4, 29, "   Track Condition: ");
  page.PutAt(5, 29, "        Final Time: ");
  page.PutAt(7, 1, rule);
  page.PutAt(8, 1, kColumnTitles);
  page.PutAt(9, 1, rule);
}

// The race's date, track and number, and its conditions, distance and surface, track
// condition and final time where they are known.
void PutRaceFields(ChartKey key, DayNumber day, const RaceHeader& header, const RaceTrailer& trailer, Page& page) {
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  page.PutAt(2, 9, LongDateText(day));
  page.PutAt(3, 9, TrackName(parts.track));
  page.PutAt(4, 9, RightAligned(parts.race, 2));
  if (trailer.class_byte & kHeaderUnknown) {
    // A race known only as a chart's last start: its track, date and number.
    page.PutAt(2, 49, "not known");
  } else {
    page.PutAt(2, 49, ClassCode(trailer.class_flags, trailer.price));
    page.PutAt(3, 49, FurlongsText(header.distance) + "f" + SurfaceTag(header.surface));
    page.PutAt(4, 49, VariantText(header));
    page.PutAt(5, 49, FinalTimeText(header.final_time));
  }
}

}  // namespace

bool RaceChartShown(ChartKey key, const StartupValues& days) {
  const DayNumber day = KeyDay(key);
  return day != kNoDay && day >= days.first_chart_date && day <= days.startup_day;
}

RaceChartResult BuildRaceChartPage(ChartKey key, int32_t record, const StartupValues& days,
                                   RacingStores& stores, Page& page) {
  RaceChartResult result;
  if (!RaceChartShown(key, days)) return result;
  const DayNumber day = KeyDay(key);
  result.redrawn = true;
  page.StartPage();
  PutChartFrame(page);

  const int32_t header_record = record - KeyLineIndex(key);
  const RaceHeader header = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
  const RaceTrailer trailer = DecodeRaceTrailer(
      stores.charts.ReadChartRecord(header_record + static_cast<int32_t>(header.starters) + 1));
  PutRaceFields(key, day, header, trailer, page);

  // Rows after the screen's last belong to this race alone: a race shown before may
  // have left starters there.
  for (int row = kStartedRows + 1; row < kPageRows; ++row) page.SetRow(row, "");
  const int listed = std::min<int>(header.starters, kChartMostStarters);
  for (int row = kStartedRows + 1; row <= StarterRow(listed); ++row)
    page.SetRow(row, std::string(kPageWidth, ' '));

  const std::optional<RaceDetails> details = stores.details.Race(key);
  for (int i = 1; i <= listed; ++i) {
    const StarterRecord s = DecodeStarterRecord(stores.charts.ReadChartRecord(header_record + i));
    WriteStarterRow(stores, days.current_year, header, s, trailer.class_byte & kPartialRace,
                    details ? details->Start(i) : nullptr, StarterRow(i), page);
    // The winner's row carries the runner-up's beaten margin as its winning margin.
    if (i == 2) page.PutAt(10, 40, "+" + MarginAmount(s.margin));
  }
  if (header.starters > kChartStarterRows)
    page.PutAt(24, 37, "(" + RightAligned(header.starters, 2) + ")");
  if (trailer.class_byte & kPartialRace) {
    // How many of the field the past-performance lines name.
    int known = 0;
    for (int i = 1; i <= header.starters; ++i)
      if (!DecodeStarterRecord(stores.charts.ReadChartRecord(header_record + i)).IsFiller()) ++known;
    page.PutAt(5, 1, "  " + std::to_string(known) + " of " + std::to_string(header.starters) + " starters known");
  }
  result.starters = header.starters;
  return result;
}

int RaceChartParts(int starters) {
  const int listed = std::min(starters, kChartMostStarters);
  if (listed <= kChartStarterRows) return 1;
  // The starters beyond the first 14 are divided by 14 and rounded up: 29 listed give 1 + (15 +
  // 13) / 14 = 3 parts.
  return 1 + (listed - kChartStarterRows + kChartStarterRows - 1) / kChartStarterRows;
}

std::vector<std::string> RaceChartPartRows(const Page& page, int starters, int part) {
  std::vector<std::string> rows;
  rows.reserve(kShownRows);
  if (part <= 0 || part >= RaceChartParts(starters)) {
    for (int r = 1; r <= kShownRows; ++r) rows.push_back(page.Row(r));
    return rows;
  }
  constexpr int kHeaderRows = 9;
  for (int r = 1; r <= kHeaderRows; ++r) rows.push_back(page.Row(r));
  const int listed = std::min(starters, kChartMostStarters);
  // Part 1 begins at starter 15 and part 2 at 29.
  const int first = kChartStarterRows * part + 1;
  const int last = std::min(first + kChartStarterRows - 1, listed);
  // Places after the last starter get blank rows, so that a part has 9 + 14 + 1 = 24 rows whatever
  // its number of starters.
  for (int i = first; i < first + kChartStarterRows; ++i)
    rows.push_back(i <= last ? page.Row(StarterRow(i)) : std::string(kPageWidth, ' '));
  std::string shown(kPageWidth, ' ');
  const std::string range =
      "(" + std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(starters) + ")";
  // As many characters are replaced as the text has, so the row keeps its 80 columns. Position 36
  // is column 37, where the first part shows the field size.
  shown.replace(36, range.size(), range);
  rows.push_back(shown);
  return rows;
}

}  // namespace turfbook
