// SPDX-License-Identifier: MIT
#include "reports/card_print.h"

#include <algorithm>

#include "reports/card_text.h"
#include "reports/cp437.h"
#include "reports/horse_page.h"
#include "reports/page_text.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Lays a card out as rows for paper. LayCardPrint starts each chosen race on a fresh sheet, then
// appends one block per entrant in program order; EntrantBlock keeps a block within one sheet, and
// blank rows move it to the next sheet when the current one has too little room. Sheet boundaries
// are not stored: they follow from the row index modulo the sheet size, so a row added or dropped
// anywhere shifts whatever follows it.
constexpr size_t kWidth = 80;
constexpr int kConditionRows = 6;
constexpr const char* kIndent = "    ";

// In code page 437 each character is one byte, so string sizes and printed columns agree.
std::string Cp(const std::string& utf8) { return Utf8ToCp437(utf8); }

std::vector<std::string> RaceHeaderRows(const CardRace& race) {
  std::string first = "Race " + std::to_string(race.number);
  if (!race.post_time.empty()) first += "   Post " + Cp(race.post_time);
  first += "   " + Cp(race.distance_text) + " " + CardSurfaceWord(race.surface);
  const std::string class_text = Cp(CardClassText(race));
  if (!class_text.empty()) first += "   " + class_text;
  first += "   Purse " + DollarsText(race.purse);
  std::vector<std::string> rows = {first};
  for (std::string& r : WrappedItems(Words(Cp(race.conditions)), kWidth, " ", kIndent, kIndent, kConditionRows))
    rows.push_back(std::move(r));
  rows.push_back("");
  return rows;
}

std::string WorkText(const CardWorkout& w) {
  // Seven dashes stand for a missing day, as many characters as 26Apr25 has. The rank follows only
  // when both its numbers are known, as in 3/25.
  std::string text = (w.day == kNoDay ? std::string("-------") : ShortDateText(w.day)) + " " + Cp(w.text);
  if (w.rank > 0 && w.rank_group > 0) text += " " + std::to_string(w.rank) + "/" + std::to_string(w.rank_group);
  return text;
}

std::vector<std::string> EntrantBlock(RacingStores& stores, DayNumber first_chart_date, int view_mode,
                                      const CardEntrant& e, int max_rows) {
  std::string first = RightAlignedText(Cp(e.program), 3) + "  PP " + (e.post > 0 ? RightAligned(e.post, 2) : " -") +
                      "  " + PadText(Cp(e.name), 24) + "  ML " + PadText(Cp(e.morning_line), 5) + "  Wgt " +
                      (e.weight > 0 ? std::to_string(e.weight) : std::string("-"));
  const std::string med = MedicationEquipmentText(e);
  if (!med.empty()) first += "  " + Cp(med);
  if (e.also_eligible) first += "  AE";
  std::vector<std::string> head = {first, std::string(kIndent) + "Jockey " + Cp(e.jockey) + "   Trainer " + Cp(e.trainer)};

  std::vector<std::string> starts;
  HorseRecord horse;
  // horse is used only when this is true, both here and in the second HorseStartLines call below.
  const bool found = FindEntrant(stores, e, horse);
  if (found) starts = HorseStartLines(horse, stores, first_chart_date, view_mode, kCardPrintStarts, true);
  std::vector<std::string> works;
  for (const CardWorkout& w : e.workouts) works.push_back(WorkText(w));
  // Both prefixes are ten characters long, so workouts on later rows line up with those after
  // "Works".
  const std::vector<std::string> work_rows =
      WrappedItems(works, kWidth, "  ", std::string(kIndent) + "Works ", std::string(kIndent) + "      ",
                   kCardPrintWorkRows);

  // Counts the block as it will be built: a horse that is not found, with three rows of workouts,
  // takes 2 + 1 + 3 + 1 = 7. The first 1 is the message that replaces the starts, the second the
  // closing blank row.
  auto total = [&] { return head.size() + std::max<size_t>(starts.size(), 1) + work_rows.size() + 1; };
  // A block that would not fit on a sheet leaves out the lines between its starts.
  if (found && total() > static_cast<size_t>(max_rows))
    starts = HorseStartLines(horse, stores, first_chart_date, view_mode, kCardPrintStarts, false);

  std::vector<std::string> block = head;
  if (starts.empty())
    block.push_back(std::string(kIndent) + (found ? "no starts in the data" : "not in the racing database"));
  block.insert(block.end(), starts.begin(), starts.end());
  block.insert(block.end(), work_rows.begin(), work_rows.end());
  // The last resort when even the shorter block is too tall: rows are cut from the end, workouts
  // first. One row is kept free for the blank one, so the block never exceeds max_rows.
  if (block.size() > static_cast<size_t>(max_rows - 1)) block.resize(static_cast<size_t>(max_rows - 1));
  block.push_back("");
  return block;
}

}  // namespace

std::string CardPrintTitle(const Card& card, std::optional<int> race_number) {
  std::string title = Cp(card.track_name.empty() ? card.track_code : card.track_name);
  // The weekday is the first three letters of the long date; a card without a day shows neither
  // weekday nor date.
  if (card.day != kNoDay) title += "  " + LongDateText(card.day).substr(0, 3) + " " + ShortDateText(card.day);
  if (race_number) title += "  Race " + std::to_string(*race_number);
  return title;
}

CardPrint LayCardPrint(RacingStores& stores, DayNumber first_chart_date, int view_mode, const Card& card,
                       std::optional<int> race_number, int rows_per_sheet) {
  CardPrint print;
  print.title = CardPrintTitle(card, race_number);
  // Fewer than 30 rows are raised to 30, which also keeps the modulo below away from zero.
  const size_t sheet = static_cast<size_t>(std::max(rows_per_sheet, 30));
  // Adds nothing when the rows already end on a boundary, so the first race does not leave an
  // empty sheet before it.
  auto to_next_sheet = [&] {
    while (print.rows.size() % sheet != 0) print.rows.emplace_back();
  };
  for (const CardRace& race : card.races) {
    // A number that matches no race leaves the title with no rows.
    if (race_number && race.number != *race_number) continue;
    to_next_sheet();
    for (std::string& r : RaceHeaderRows(race)) print.rows.push_back(std::move(r));
    for (size_t i : ProgramOrder(race)) {
      const CardEntrant& e = race.entrants[i];
      std::vector<std::string> block =
          EntrantBlock(stores, first_chart_date, view_mode, e, static_cast<int>(sheet));
      // With sheets of 50 rows and 40 used, a block of 11 loses its blank row and ends on row 50;
      // a block of 12 gets ten blank rows before it and starts the next sheet.
      const size_t used = print.rows.size() % sheet;
      if (used + block.size() > sheet) {
        // The blank row that ends a block may be left for the sheet's end.
        if (used + block.size() - 1 == sheet) block.pop_back();
        else to_next_sheet();
      }
      const size_t first = print.rows.size();
      print.rows.insert(print.rows.end(), block.begin(), block.end());
      // Steps back over the closing blank row, which may already have been dropped above, so that
      // last is a row with text.
      size_t last = print.rows.size() - 1;
      while (last > first && print.rows[last].empty()) --last;
      print.blocks.push_back({first, last, e.name});
    }
  }
  return print;
}

}  // namespace turfbook
