// SPDX-License-Identifier: MIT
#include "reports/details_pages.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "reports/box_chars.h"
#include "reports/cp437.h"
#include "reports/figures.h"
#include "reports/page_text.h"
#include "reports/start_line.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Builds the rows that show a race or a horse's starts together with their kept details.
// FullChartRows takes the chart page's header rows and has the summary, the starter table and the
// results appended below them; HorseDetailsRows copies a page and puts the lines of
// StartDetailsLines under each start. Rows stay in code page 437, one byte to a column, until
// DetailsText turns them into UTF-8; DetailsPartRows cuts the same rows into screens. Chart
// records are found by their distance from the race header, so the header's record number must be
// right before anything else is read.
constexpr size_t kWidth = kPageWidth;
constexpr int kChartHeaderRows = 6;  // rows 1..6 of the race chart page

// The part after the point keeps its leading zero: 205 gives 2.05.
std::string Hundredths(uint32_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%u.%02u", v / 100, v % 100);
  return buf;
}

// 1:10.45 or 58.12 (hundredths of a second).
std::string TimeText(uint32_t t) {
  // 7045 is 1 minute with 1045 left over, written 1:10.45; 5812 has no minute and is written
  // 58.12.
  const uint32_t minutes = t / 6000, rest = t % 6000;
  char buf[24];
  if (minutes == 0) std::snprintf(buf, sizeof buf, "%u.%02u", rest / 100, rest % 100);
  else std::snprintf(buf, sizeof buf, "%u:%02u.%02u", minutes, rest / 100, rest % 100);
  return buf;
}

std::string Ordinal(int n) {
  // The last two digits decide first, so 11, 12, 13 and 112 take "th" while 21 takes "st".
  const int tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

// Lengths in hundredths as the charts write them: 0, 1.5, 2.25.
std::string LengthsText(uint32_t h) {
  // The point stops the loop, so zeros of the whole part survive: 1000 goes from 10.00 to "10."
  // and then 10, and 0 ends as 0.
  std::string text = Hundredths(h);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// Cuts but never pads; callers that need a full column pad the result themselves.
std::string Fitted(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// Words of `text` in lines of at most kWidth columns, the first after `first`, the
// others after `indent` spaces.
void Wrapped(std::vector<std::string>& rows, const std::string& first, const std::string& text, size_t indent) {
  // Text that fits is kept as it is, including the double blanks between fields; longer text is
  // rejoined from its words with single blanks.
  if (first.size() + text.size() <= kWidth) {
    rows.push_back(first + text);
    return;
  }
  const std::vector<std::string> words = Words(text);
  if (words.empty()) {
    // Blanks alone: a row only for a label of its own.
    if (first != std::string(indent, ' ')) rows.push_back(first);
    return;
  }
  for (std::string& row :
       WrappedItems(words, kWidth, " ", first, std::string(indent, ' '), std::numeric_limits<int>::max()))
    rows.push_back(std::move(row));
}

std::string Shown(const std::string& utf8) { return Utf8ToCp437(utf8); }

std::string NoDetailsText(const Details& details) {
  // A problem with the details as a whole is reported in place of the plain statement that this
  // race has none.
  if (!details.Problem().empty()) return "  No details: " + Shown(details.Problem());
  return "  No details are kept for this race.";
}

std::string OddsText(const StartDetails& s) {
  // Both forms are six characters wide, so the favourite's asterisk falls in the same column.
  if (s.odds == kNoAmount) return "     -";
  return RightAlignedText(Hundredths(s.odds), 6);
}

std::string MedicationEquipment(const StartDetails& s) {
  // Missing medication still takes one column, so equipment "b" alone becomes " b". The cut to
  // four keeps the text clear of the odds at column 36.
  return Fitted(PadText(Shown(s.medication), 1) + Shown(s.equipment), 4);
}

std::string CallsText(const StartDetails& s) {
  std::string text;
  for (const CallDetail& c : s.calls) {
    if (!text.empty()) text += "  ";
    text += (c.which == kFinalCall ? std::string("fin ") : std::to_string(c.which) + ": ") + std::to_string(c.position);
    // A leader with no lengths shows the position alone. Third by 225 at call 2 reads "2: 3/2.25",
    // and a horse level with another in second reads "2/0".
    if (c.position != 1 || c.lengths != 0) text += "/" + LengthsText(c.lengths);
  }
  return text;
}

std::string ClaimText(const StartDetails& s) {
  const std::string text = "claimed for " + DollarsText(s.claimed_price);
  return s.claimed_by.empty() ? text : text + " by " + LowerText(Shown(s.claimed_by));
}

// The race's kind, name and purse; its variant, par and ratings; its fractions and
// times; its conditions.
void AppendRaceSummary(std::vector<std::string>& rows, const RaceDetails& d, const RaceHeader& header) {
  std::string line = "  " + Shown(d.race_type);
  if (!d.race_name.empty()) line += "  " + Shown(d.race_name);
  if (d.grade) line += " (Grade " + std::to_string(d.grade) + ")";
  if (d.purse) line += "  Purse " + DollarsText(d.purse);
  if (!d.age_restrictions.empty()) line += "  Ages " + Shown(d.age_restrictions);
  Wrapped(rows, "", line, 2);
  line = "  Variant " + (d.variant == kNoVariant ? std::string("-") : std::to_string(d.variant));
  if (!IsExcessMissing(header.par[0]))
    line += "  Par " + TwoDigitText(Scale60(RawPar(header.par[0])));
  if (d.class_rating != kNoRating) line += " (class rating " + std::to_string(d.class_rating) + ")";
  // The first or the third rating brings up the list; the middle one alone does not. Once the list
  // is shown, a missing rating keeps its place as a dash.
  if (d.pace_ratings[0] != kNoRating || d.pace_ratings[2] != kNoRating) {
    line += "  Pace ratings";
    for (int16_t p : d.pace_ratings) line += " " + (p == kNoRating ? std::string("-") : std::to_string(p));
  }
  rows.push_back(line);
  line = "  Fractions";
  for (uint32_t f : d.fractions) line += " " + TimeText(f);
  if (d.fractions.empty()) line += " -";
  if (d.final_time != kNoAmount) line += "  Final " + TimeText(d.final_time);
  if (d.par_time != kNoAmount) line += "  Par time " + TimeText(d.par_time);
  rows.push_back(line);
  if (!d.conditions.empty()) Wrapped(rows, "  ", Shown(d.conditions), 2);
}

// The row of starter i of the race: its program, post, horse, weight, medication and
// equipment, odds, finish, margin, figure, rating and jockey.
std::string StarterRow(RacingStores& stores, const RaceHeader& header, bool partial, int i, const StarterRecord& s,
                       const StartDetails* sd, uint8_t runner_up_margin) {
  // The columns used here are those of the titles in AppendStarterTable, so the two must change
  // together. Without details the row still carries what the chart records hold: name, finish,
  // margin, figure and jockey.
  std::string row(kWidth, ' ');
  std::string name;
  // An entry that is not above zero leads to no horse record, and the name stays blank.
  const int32_t horse_record = stores.horses.ReadHorseMapEntry(s.horse);
  if (horse_record > 0) name = UnpackName(stores.horses.ReadHorseRecord(horse_record).packed_name, 18);
  if (sd) {
    PlaceText(row, 1, RightAlignedText(Fitted(Shown(sd->program), 3), 3));
    if (sd->post) PlaceText(row, 5, RightAligned(sd->post, 2));
    if (sd->weight) PlaceText(row, 27, RightAligned(sd->weight, 3));
    PlaceText(row, 31, MedicationEquipment(*sd));
    PlaceText(row, 36, OddsText(*sd) + (sd->favourite ? "*" : ""));
  }
  PlaceText(row, 8, Fitted(name, 18));
  const int position = s.FinishPosition();
  // The mark takes one column before the number, so positions stay aligned; a position outside 1
  // to 30 is written as a dash.
  PlaceText(row, 44, std::string(1, FinishMark(sd)) +
                         (position >= 1 && position <= 30 ? RightAligned(position, 2) : std::string(" -")));
  // The winner's row shows the runner-up's margin with a plus, the distance it won by; the others
  // show their own with a minus. A lone starter has no runner-up and so does not count as a winner
  // here.
  const bool winner = i == 1 && position == 1 && header.starters > 1;
  PlaceText(row, 48, (winner ? "+" : "-") + MarginAmount(winner ? runner_up_margin : s.margin));
  // WriteFigureDigits writes into this buffer, so the string must have its two characters
  // beforehand.
  std::string figure = "  ";
  WriteFigureDigits(Figure60(s.final_figure, header.par[0]), &figure[0]);
  PlaceText(row, 55, figure);
  if (sd && sd->speed_rating != kNoRating) PlaceText(row, 58, RightAligned(sd->speed_rating, 3));
  PlaceText(row, 63, Fitted(ShownStarterPerson(stores.jockeys, s.jockey, partial), 18));
  return row;
}

// The table of the starters between rules, each row with the starter's calls, claim
// and trip below it, and the race's par under the figures.
void AppendStarterTable(std::vector<std::string>& rows, RacingStores& stores, const RaceDetails& d,
                        const RaceHeader& header, int32_t header_record) {
  const std::string rule(kWidth, kBoxHorizontal);
  rows.push_back(rule);
  std::string titles(kWidth, ' ');
  for (const auto& [column, title] : {std::pair<int, const char*>{1, "pgm"}, {5, "pp"}, {8, "horse"}, {27, "wt"},
                                      {31, "m/eq"}, {38, "odds"}, {44, "fin"}, {48, "margin"}, {55, "##"},
                                      {58, "rtg"}, {63, "jockey"}})
    PlaceText(titles, column, title);
  rows.push_back(titles);
  rows.push_back(rule);
  // The runner-up is the second starter record. With fewer than two starters that position is not
  // a starter, so it is not read; StarterRow does not use the 255 then.
  const uint8_t runner_up_margin =
      header.starters >= 2 ? DecodeStarterRecord(stores.charts.ReadChartRecord(header_record + 2)).margin : 255;
  // The trailer follows the last starter: with the header at record 100 and 8 starters, the
  // starters are 101 to 108 and the trailer is 109.
  const bool partial =
      DecodeRaceTrailer(stores.charts.ReadChartRecord(header_record + header.starters + 1)).class_byte & kPartialRace;
  for (int i = 1; i <= header.starters; ++i) {
    const StarterRecord s = DecodeStarterRecord(stores.charts.ReadChartRecord(header_record + i));
    // Null when the details lack this starter; its row is written all the same, without lines
    // below it.
    const StartDetails* sd = d.Start(i);
    rows.push_back(StarterRow(stores, header, partial, i, s, sd, runner_up_margin));
    if (!sd) continue;
    std::string more = CallsText(*sd);
    // Both positions must be known, as in "crossed 1st, placed 4th"; otherwise only the x of
    // FinishMark tells of the disqualification.
    if (sd->disqualified && sd->crossed && sd->official_finish)
      more += "  crossed " + Ordinal(sd->crossed) + ", placed " + Ordinal(sd->official_finish);
    if (sd->dead_heat) more += "  dead heat";
    if (sd->claimed_price) more += "  " + ClaimText(*sd);
    Wrapped(rows, "       ", more, 7);
    // The indent of 13 is the length of the label, so wrapped lines start under the comment's
    // first word.
    if (!sd->comment.empty()) Wrapped(rows, "       trip: ", Shown(sd->comment), 13);
  }
  // The race's par, under the figures.
  if (!IsExcessMissing(header.par[0])) {
    std::string par_row(kWidth, ' ');
    PlaceText(par_row, 48, "par");
    PlaceText(par_row, 55, TwoDigitText(Scale60(RawPar(header.par[0]))));
    // The class rating goes in the starters' rating column, as the par goes in their figure
    // column, so each can be compared straight down.
    if (d.class_rating != kNoRating) PlaceText(par_row, 58, RightAligned(d.class_rating, 3));
    rows.push_back(par_row);
  }
  rows.push_back(rule);
}

// The scratches, the claims, the payoffs, the wagers and the footnotes.
void AppendRaceResults(std::vector<std::string>& rows, const RaceDetails& d) {
  if (!d.scratches.empty()) {
    std::string text;
    for (const ScratchDetail& s : d.scratches)
      text += (text.empty() ? "" : ", ") + Shown(s.horse) + (s.reason.empty() ? "" : " (" + Shown(s.reason) + ")");
    // As with the claims below, the indent equals the label's length, here 11.
    Wrapped(rows, "Scratched: ", text, 11);
  }
  if (!d.claims.empty()) {
    std::string text;
    for (const ClaimDetail& c : d.claims)
      text += (text.empty() ? "" : "; ") + Shown(c.horse) + " for " + DollarsText(c.price) + " by " +
              LowerText(Shown(c.trainer)) + (c.owner.empty() ? "" : " for " + Shown(c.owner));
    Wrapped(rows, "Claimed: ", text, 9);
  }
  bool paid = false;
  for (const StartDetails& s : d.starters) {
    // A starter with no payoff gets no row, and the heading waits for the first one that has any,
    // so a race without payoffs shows neither.
    if (s.win_payoff == kNoAmount && s.place_payoff == kNoAmount && s.show_payoff == kNoAmount) continue;
    if (!paid) {
      std::string title(kWidth, ' ');
      PlaceText(title, 1, "Payoffs for $2:");
      PlaceText(title, 29, "win");
      PlaceText(title, 36, "place");
      PlaceText(title, 46, "show");
      rows.push_back(title);
    }
    paid = true;
    std::string row(kWidth, ' ');
    PlaceText(row, 3, RightAlignedText(Fitted(Shown(s.program), 3), 3) + " " + Fitted(UpperText(Shown(s.horse)), 18));
    // A missing amount keeps its eight blanks. From column 24 the amounts end at columns 31, 40
    // and 49, which is where the headings win, place and show end too.
    auto amount = [](uint32_t a) { return a == kNoAmount ? std::string(8, ' ') : RightAlignedText(Hundredths(a), 8); };
    PlaceText(row, 24, amount(s.win_payoff) + " " + amount(s.place_payoff) + " " + amount(s.show_payoff));
    rows.push_back(row);
  }
  for (const WagerDetail& w : d.wagers) {
    // An unknown base is left out together with its dollar sign, while an unknown payoff is shown
    // as a dash.
    std::string text = (w.base == kNoAmount ? std::string() : "$" + Hundredths(w.base) + " ") + Shown(w.kind) +
                       " " + Shown(w.winners) + " paid " +
                       (w.payoff == kNoAmount ? std::string("-") : Hundredths(w.payoff));
    if (w.pool != kNoAmount) text += " (pool " + DollarsText(w.pool) + ")";
    Wrapped(rows, "  ", text, 4);
  }
  if (!d.footnotes.empty()) Wrapped(rows, "Footnotes: ", Shown(d.footnotes), 2);
}

}  // namespace

char FinishMark(const StartDetails* details) {
  if (!details) return ' ';
  // A disqualification outranks a dead heat, since there is room for one mark only.
  if (details->disqualified) return 'x';
  if (details->dead_heat) return '=';
  return ' ';
}

std::vector<std::string> StartDetailsLines(const StartDetails& s, const StartDetails* previous) {
  std::string line = "odds " + (s.odds == kNoAmount ? std::string("-") : Hundredths(s.odds)) +
                     (s.favourite ? "*" : "");
  if (s.post) line += "  post " + std::to_string(s.post);
  if (s.weight) line += "  " + std::to_string(s.weight) + " lb";
  // Changes are judged against previous alone. When it is null nothing is known to compare with,
  // so the plain word is written.
  if (s.HasLasix()) line += (previous && !previous->HasLasix()) ? "  Lasix 1st time" : "  Lasix";
  if (s.HasBlinkers()) line += (previous && !previous->HasBlinkers()) ? "  blinkers on" : "  blinkers";
  else if (previous && previous->HasBlinkers()) line += "  blinkers off";
  std::string other;
  // The letter b is left out because the blinkers have their own words above.
  for (char c : s.equipment)
    if (c != 'b') other += c;
  if (!other.empty()) line += "  equip " + Shown(other);
  std::vector<std::string> rows;
  Wrapped(rows, "       ", line, 7);
  if (s.claimed_price) Wrapped(rows, "       ", ClaimText(s), 7);
  if (!s.comment.empty()) Wrapped(rows, "       trip: ", Shown(s.comment), 13);
  return rows;
}

std::vector<std::string> FullChartRows(RacingStores& stores, const StartList& starts, const Page& chart_page) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kChartHeaderRows; ++r) rows.push_back(chart_page.Row(r));
  // Entry 0 of the list stands for the chart's own race; HorseDetailsRows reads its starts from
  // entry 1.
  const ChartKey key = starts.keys[0];
  const int32_t header_record = starts.records[0] - KeyLineIndex(key);
  const std::optional<RaceDetails> found = stores.details.Race(key);
  if (!found) {
    rows.push_back(PadText(NoDetailsText(stores.details), kWidth));
    return rows;
  }
  // d refers into found, which must stay alive and unchanged while the rows are built.
  const RaceDetails& d = *found;
  const RaceHeader header = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
  AppendRaceSummary(rows, d, header);
  AppendStarterTable(rows, stores, d, header, header_record);
  AppendRaceResults(rows, d);
  // The summary and the wrapped lines come in varying lengths; padding them here gives each row
  // the full width.
  for (std::string& r : rows) r = PadText(r, kWidth);
  return rows;
}

std::vector<std::string> HorseDetailsRows(RacingStores& stores, const StartList& starts, const Page& page) {
  // Blank rows at the foot of the page are dropped, so a closing message follows the last text
  // directly. Row 1 is kept even when blank.
  int last = kShownRows;
  while (last > 1 && page.Row(last).find_first_not_of(' ') == std::string::npos) --last;
  std::vector<std::string> rows;
  bool any = false;
  for (int r = 1; r <= last; ++r) {
    rows.push_back(page.Row(r));
    for (int i = 1; i <= starts.count && i < kStartListEntries; ++i) {
      if (starts.page_rows[i] != r) continue;
      const std::optional<RaceDetails> race = stores.details.Race(starts.keys[i]);
      // s points into race, so race must outlive its use below.
      const StartDetails* s = race ? race->Start(KeyLineIndex(starts.keys[i])) : nullptr;
      if (!s) continue;
      any = true;
      // Declared outside the condition because previous points into it and is still needed when
      // the lines are made.
      std::optional<RaceDetails> previous_race;
      const StartDetails* previous = nullptr;
      // The next entry in the list is the horse's earlier start. The limit is the array's size and
      // not starts.count, so the last counted start can still be compared when a key follows it.
      if (i + 1 < kStartListEntries && !IsNoKey(starts.keys[i + 1])) {
        previous_race = stores.details.Race(starts.keys[i + 1]);
        if (previous_race) previous = previous_race->Start(KeyLineIndex(starts.keys[i + 1]));
      }
      for (std::string& line : StartDetailsLines(*s, previous)) rows.push_back(PadText(line, kWidth));
    }
  }
  if (!any) rows.push_back(PadText(stores.details.Problem().empty()
                                       ? "  No details are kept for these starts."
                                       : "  No details: " + Shown(stores.details.Problem()),
                                   kWidth));
  return rows;
}

// Blanks at the end of a row are dropped, and an empty row still gives its line break, so the text
// has one line per row.
std::string DetailsText(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    std::string line = Cp437ToUtf8(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

int DetailsParts(const std::vector<std::string>& rows) {
  // Rounds up: one row more than kShownRows makes two parts. No rows at all still make one, which
  // keeps the clamp in DetailsPartRows valid.
  return std::max<int>(1, static_cast<int>((rows.size() + kShownRows - 1) / kShownRows));
}

std::vector<std::string> DetailsPartRows(const std::vector<std::string>& rows, int part) {
  // Parts count from 0; a number outside the range shows the nearest part.
  part = std::clamp(part, 0, DetailsParts(rows) - 1);
  std::vector<std::string> shown;
  // The loop ends on the number of rows collected, not on the end of the input, so the last part
  // is filled up with blank rows to a whole screen.
  for (size_t r = static_cast<size_t>(part) * kShownRows; shown.size() < static_cast<size_t>(kShownRows); ++r)
    shown.push_back(r < rows.size() ? rows[r] : std::string(kWidth, ' '));
  return shown;
}

}  // namespace turfbook
