// SPDX-License-Identifier: MIT
#include "logic/card_rows.h"

#include <algorithm>
#include <cctype>

#include "reports/cp437.h"
#include "reports/figures.h"
#include "reports/form_chart.h"
#include "reports/page_text.h"
#include "logic/program_state.h"
#include "reports/start_line.h"
#include "store/start_walk.h"
#include "store/text.h"

namespace turfbook {

namespace {

// A field of the file as a fixed-width column: code page 437, cut or padded.
std::string Column(const std::string& utf8, size_t width) { return PadText(Utf8ToCp437(utf8), width); }

// A missing number takes the same width as a present one, so the columns after it stay in place.
std::string OptionalNumber(std::optional<int> n, size_t width) {
  return n ? RightAligned(*n, width) : RightAlignedText("-", width);
}

}  // namespace

std::string CardListLine(const CardListing& card) {
  // The eleven question marks are as wide as a weekday and date such as "Sat 26Apr25".
  std::string line = Column(card.track_code, 4) + " " +
                     (card.day == kNoDay ? std::string("???????????") : LongDateText(card.day).substr(0, 3) + " " +
                                                                             ShortDateText(card.day));
  if (!card.error.empty()) return line + "  damaged: " + Utf8ToCp437(card.error);
  return line + "  " + RightAligned(card.races, 2) + (card.races == 1 ? " race" : " races");
}

std::string CardRaceListLine(const CardRace& race) {
  // Text is converted before it is padded, so that an accented letter counts as one column and not
  // as its two UTF-8 bytes.
  return RightAligned(race.number, 2) + "  " + RightAlignedText(Utf8ToCp437(race.post_time), 7) + "  " +
         Column(race.distance_text, 8) + " " + Column(CardSurfaceWord(race.surface), 5) + " " +
         Column(CardClassText(race), 14) + " " + RightAlignedText(DollarsText(race.purse), 10) + "  " +
         RightAligned(static_cast<long long>(race.entrants.size()), 2);
}

EntrantFacts ReadEntrantFacts(RacingStores& stores, DayNumber first_chart_date, const CardRace& race,
                              DayNumber card_day, const CardEntrant& entrant) {
  EntrantFacts facts;
  HorseRecord horse;
  if (!FindEntrant(stores, entrant, horse)) return facts;
  facts.in_database = true;
  // This header carries nothing but today's surface, so that SurfaceClassOf sorts today's race by
  // the same rule as the past ones.
  RaceHeader today;
  today.surface = race.surface & 3;
  const SurfaceClass surface = SurfaceClassOf(today);
  const auto today_distance = static_cast<uint16_t>(std::clamp(race.distance, 0, 0xFFFF));
  // The walk goes from the latest start backwards and ends after kMaxListedStarts at most, so the
  // best figure is the best of the starts walked, not necessarily of the whole career.
  WalkStarts(stores.charts, horse.latest_start, first_chart_date, kMaxListedStarts, kMatchStart,
             [&](const WalkedStart& start) {
               const StarterRecord starter = DecodeStarterRecord(start.record);
               // The line index in the key counts back from the starter's record to its race
               // header: a starter found at 1203 with index 3 has its header at 1200.
               const RaceHeader header =
                   DecodeRaceHeader(stores.charts.ReadChartRecord(start.found - KeyLineIndex(start.key)));
               const std::optional<int> figure = ShownFigure(header, starter);
               // Only the latest start sets these two. If it has no figure, last_figure stays
               // missing and isn't filled from an older start.
               if (start.index == 0) {
                 facts.last_figure = figure;
                 // Without a card date, or with a latest start after the card's day, the days stay
                 // missing rather than turn negative; a start on the same day gives 0.
                 if (card_day != kNoDay && card_day >= KeyDay(start.key))
                   facts.days = std::min(card_day - KeyDay(start.key), 999);
               }
               // The first figure that qualifies stands in for the missing best, and later ones
               // can only raise it: 41, 47, 44 leaves 47.
               if (figure && SurfaceClassOf(header) == surface &&
                   !OtherSideOfMile(header.distance, today_distance))
                 facts.best_figure = std::max(facts.best_figure.value_or(*figure), *figure);
               // The key of the start before this one tells the walk where to go next.
               return starter.previous;
             });
  return facts;
}

// Captions stand where CardEntrantLine puts their fields, 98 columns in all before the extra text,
// so a width changed there has to change here too.
std::string CardEntrantHeading() {
  return "Pgm PP Horse                    ML    Jockey           Trainer          Wgt Med/Eq    Days Lst Bst";
}

std::string CardEntrantLine(const CardEntrant& e, const EntrantFacts& facts, const std::string& extra) {
  std::string line = RightAlignedText(Utf8ToCp437(e.program), 3) + " " +
                     (e.post > 0 ? RightAligned(e.post, 2) : std::string(" -")) + " " + Column(e.name, 24) + " " +
                     Column(e.morning_line, 5) + " " + Column(e.jockey, 16) + " " + Column(e.trainer, 16) + " " +
                     (e.weight > 0 ? RightAligned(e.weight, 3) : std::string("  -")) + " " +
                     Column(MedicationEquipmentText(e), 9) + " " + OptionalNumber(facts.days, 4) + " " +
                     OptionalNumber(facts.last_figure, 3) + " " + OptionalNumber(facts.best_figure, 3);
  // The extra text is added as it comes, neither converted nor cut, so it has to be code page 437
  // already.
  if (!extra.empty()) line += "  " + extra;
  return line;
}

std::string RaceCopyText(const CardRace& race) {
  std::string text;
  // ProgramOrder gives indexes into the entrants, so the race itself keeps its order.
  for (size_t i : ProgramOrder(race)) {
    const CardEntrant& e = race.entrants[i];
    text += e.program + "  " + e.name + "  " + e.morning_line + "\n";
  }
  return text;
}

void EntrantWalk::Start(std::vector<std::string> names, int at) {
  names_ = std::move(names);
  // A position outside the names, or an empty list, leaves the walk inactive: with 8 names, 0 to 7
  // are accepted and 8 becomes -1.
  at_ = at >= 0 && static_cast<size_t>(at) < names_.size() ? at : -1;
}

void EntrantWalk::Stop() {
  names_.clear();
  at_ = -1;
}

std::optional<std::string> EntrantWalk::Step(bool forward) {
  if (!Active()) return std::nullopt;
  // The new position is tested before it is stored: at 7 of 8 names, a step forward gives 8 and
  // at_ stays 7.
  const int next = at_ + (forward ? 1 : -1);
  if (next < 0 || static_cast<size_t>(next) >= names_.size()) return std::nullopt;
  at_ = next;
  return names_[static_cast<size_t>(at_)];
}

// The pointer leads into names_, so it must not be used after the next Start or Stop.
const std::string* EntrantWalk::Current() const { return Active() ? &names_[static_cast<size_t>(at_)] : nullptr; }

}  // namespace turfbook
