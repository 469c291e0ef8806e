// SPDX-License-Identifier: MIT
#include "logic/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "logic/csv_text.h"
#include "reports/cp437.h"
#include "store/start_walk.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

// A chain longer than this is damaged: no horse starts so often.
constexpr int kMostChainStarts = 4000;
// The trailer's price word counts units of 250 dollars: 40 stands for 10,000.
constexpr uint32_t kPriceWordDollars = 250;

constexpr int kNameWidth = 30;

struct AngleNames {
  const char* name;
  const char* short_name;
};
// Indexed by the value of Angle, so the rows must stand in the enum's order; leaving one out would
// shift the later names and put null pointers at the end.
constexpr std::array<AngleNames, kAngleCount> kNames = {{
    {"All starts", "All starts"},
    {"First-time Lasix", "1st Lasix"},
    {"Blinkers on", "Blinkers on"},
    {"Blinkers off", "Blinkers off"},
    {"First start off a claim", "Off a claim"},
    {"First start for the trainer", "1st for trainer"},
    {"First start of a career", "Debut"},
    {"Second start of a career", "2nd career start"},
    {"Layoff of 31-60 days", "31-60 days off"},
    {"Layoff of 61-180 days", "61-180 days off"},
    {"Layoff of 181 days or more", "181+ days off"},
    {"Second start off 61+ days", "2nd off layoff"},
    {"Dirt to turf", "Dirt to turf"},
    {"Turf to dirt", "Turf to dirt"},
    {"Sprint to route", "Sprint to route"},
    {"Route to sprint", "Route to sprint"},
    {"Up in claiming price", "Up in price"},
    {"Down in claiming price", "Down in price"},
    {"Favourites", "Favourite"},
    {"Odds of 10 or more", "10-1 or more"},
}};

AngleSet Bit(Angle angle) { return AngleSet{1} << static_cast<int>(angle); }

// The claiming price of a race from its class bytes: a claimer or a maiden claimer
// with a price word, in dollars.
std::optional<uint32_t> ClaimingPrice(const RaceTrailer& trailer) {
  const uint8_t flags = trailer.class_flags;
  // A maiden claimer has bit 0 set and bits 3 to 7 clear; a claimer has bits 0, 1, 3 and 4 clear.
  // So 0x01 with price word 40 gives 10,000 dollars, while 0x09 fits neither and gives no price.
  const bool maiden_claimer = (flags & 0x01) && !(flags & 0xF8);
  const bool claimer = !(flags & 0x03) && !(flags & 0x18);
  if (!(maiden_claimer || claimer) || trailer.price == 0) return std::nullopt;
  return static_cast<uint32_t>(trailer.price) * kPriceWordDollars;
}

// A group of boxes lets a start through when no box of it is checked or a checked one
// matches.
bool GroupPasses(bool first_checked, bool first_matches, bool second_checked, bool second_matches) {
  if (!first_checked && !second_checked) return true;
  return (first_checked && first_matches) || (second_checked && second_matches);
}

// Both end dates are included, and the partner is whoever fills the other role. A start whose race
// was not found matches no surface or distance box, so it passes only while those boxes are
// unchecked.
bool InScope(const AngleStart& s, const AngleScope& scope) {
  const bool trainers = scope.kind == ComboKind::kTrainer;
  if ((trainers ? s.trainer : s.jockey) != scope.person) return false;
  if (s.Day() < scope.from || s.Day() > scope.to) return false;
  if (scope.partner && (trainers ? s.jockey : s.trainer) != *scope.partner) return false;
  if (scope.track && SplitKeyWord(KeyLowWord(s.key)).track != *scope.track) return false;
  if (!GroupPasses(scope.dirt, s.race_found && !s.turf, scope.turf, s.race_found && s.turf)) return false;
  return GroupPasses(scope.sprint, s.race_found && s.distance < kRouteYards, scope.route,
                     s.race_found && s.distance >= kRouteYards);
}

// Adds one start to a row's figures. A finish of 0 counts as a start but not as a win or in the
// money, and a start without a known return stays out of the stakes.
void Add(AngleFigures& f, const AngleStart& s) {
  ++f.starts;
  const bool won = s.finish == 1;
  f.wins += won ? 1 : 0;
  f.in_the_money += s.finish >= 1 && s.finish <= 3 ? 1 : 0;
  if (const std::optional<double> back = WinBetReturn(s)) {
    ++f.priced;
    f.staked += 2.0;
    f.returned += *back;
  }
  if (!won) return;
  std::optional<double> odds = s.details.odds;
  // Odds worked back from the two-dollar payoff: 7.40 / 2 - 1 = 2.70, the reverse of the sum in
  // WinBetReturn.
  if (!odds && s.details.win_payoff) odds = *s.details.win_payoff / 2.0 - 1.0;
  if (odds) {
    ++f.winners_with_odds;
    f.winner_odds_sum += *odds;
  }
}

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const char* AngleName(Angle angle) { return kNames[static_cast<size_t>(angle)].name; }
const char* AngleShortName(Angle angle) { return kNames[static_cast<size_t>(angle)].short_name; }

// Rests on the stored previous day and not on the chain, so a layoff can be known even when the
// earlier start was not gathered.
std::optional<int> AngleStart::LayoffDays() const {
  if (!previous_day) return std::nullopt;
  return static_cast<int>(Day()) - static_cast<int>(*previous_day);
}

// The returned function keeps a reference to details, which must outlive it. Without details it is
// an empty function, which GatherHorseStarts tests for before calling.
AngleDetailsLookup DetailsLookupOf(const Details& details) {
  if (!details.HasDetails()) return {};
  return [&details](ChartKey key, int32_t) -> std::optional<AngleDetails> {
    const std::optional<RaceDetails> race = details.Race(key);
    if (!race) return std::nullopt;
    const StartDetails* start = race->Start(KeyLineIndex(key));
    if (!start) return std::nullopt;
    AngleDetails d;
    // Amounts are held in hundredths, so 270 becomes odds of 2.70; kNoAmount leaves the field
    // empty, meaning unknown and not zero.
    if (start->odds != kNoAmount) d.odds = start->odds / 100.0;
    d.favourite = start->favourite;
    // A no is stored as false, not left empty: AnglesOf needs a known false at the previous start
    // to see first Lasix or blinkers put on.
    d.lasix = start->HasLasix();
    d.blinkers = start->HasBlinkers();
    d.claimed = start->claimed_price > 0;
    if (start->claiming_price > 0) d.claiming_price = start->claiming_price;
    if (start->win_payoff != kNoAmount) d.win_payoff = start->win_payoff / 100.0;
    return d;
  };
}

// Follows each starter record's link to the previous start, which yields newest first, then
// reverses the list, because AnglesOf needs the oldest first.
HorseStarts GatherHorseStarts(RacingStores& stores, const HorseRecord& record, DayNumber first_chart_date,
                              const AngleDetailsLookup& details) {
  HorseStarts horse;
  horse.horse = record.number & 0xFFFFF;
  horse.name = UnpackName(record.packed_name, kHorseNameChars);
  WalkStarts(
      stores.charts, record.latest_start, first_chart_date, kMostChainStarts, kMatchStart,
      [&](const WalkedStart& walked) {
        const StarterRecord starter = DecodeStarterRecord(walked.record);
        AngleStart s;
        s.key = walked.key;
        s.record = walked.found;
        s.horse = starter.horse;
        s.trainer = starter.trainer;
        s.jockey = starter.jockey;
        s.finish = starter.FinishPosition();
        if (s.finish > 30) s.finish = 0;
        // Only the end marker proves a debut; any other link that is no usable key leaves the
        // previous day unknown.
        s.debut = starter.previous == kNoStart;
        if (!s.debut && !IsNoKey(starter.previous)) s.previous_day = KeyDay(starter.previous);
        const int32_t header_record = walked.found - KeyLineIndex(walked.key);
        if (header_record >= 1) {
          const RaceHeader header = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
          s.race_found = true;
          s.turf = header.Turf();
          s.distance = header.distance;
          const RaceTrailer trailer =
              DecodeRaceTrailer(stores.charts.ReadChartRecord(header_record + header.starters + 1));
          s.claiming_price = ClaimingPrice(trailer);
        }
        if (details) {
          if (std::optional<AngleDetails> d = details(walked.key, walked.found)) {
            s.details = *d;
            // The details give this starter's own price, which takes the place of the race's price
            // from the trailer.
            if (d->claiming_price) s.claiming_price = d->claiming_price;
          }
        }
        horse.starts.push_back(s);
        return starter.previous;
      },
      ChainGuard::kOlderKeys);
  std::reverse(horse.starts.begin(), horse.starts.end());
  return horse;
}

// Gathers whole chains for the horses on the person's list, including starts made for other
// people: AnglesOf needs those as history, and ComputeAngles filters by person afterwards.
std::vector<HorseStarts> GatherAngleStarts(RacingStores& stores, ComboKind kind, uint16_t person,
                                           DayNumber first_chart_date, const AngleDetailsLookup& details) {
  const Registry& people = kind == ComboKind::kTrainer ? static_cast<const Registry&>(stores.trainers)
                                                      : static_cast<const Registry&>(stores.jockeys);
  std::vector<HorseStarts> horses;
  for (const int32_t h : people.ReadHorseList(person)) {
    if (h <= 0 || h >= stores.horses.MapEntryCount()) continue;
    HorseRecord record;
    if (stores.horses.HorseNameByNumber(static_cast<uint32_t>(h), &record).empty()) continue;
    HorseStarts horse = GatherHorseStarts(stores, record, first_chart_date, details);
    horse.horse = static_cast<uint32_t>(h);
    horses.push_back(std::move(horse));
  }
  return horses;
}

// Judges start i against the starts before it in the chain, which must run oldest first. Angles
// that compare with an earlier start stay unset for the first entry; debut, layoff, favourite and
// odds rest on the start alone. An empty optional equals neither true nor false, so an unknown
// flag does not pass for a yes or a no.
AngleSet AnglesOf(const std::vector<AngleStart>& chain, size_t i) {
  const AngleStart& s = chain[i];
  const AngleStart* prev = i > 0 ? &chain[i - 1] : nullptr;
  AngleSet set = Bit(Angle::kAllStarts);
  auto mark = [&set](Angle angle, bool fits) {
    if (fits) set |= Bit(angle);
  };
  if (prev) {
    bool lasix_before = false, trainer_before = false;
    for (size_t j = 0; j < i; ++j) {
      // Unknown counts as no Lasix here; only a known earlier use rules the angle out.
      lasix_before = lasix_before || chain[j].details.lasix.value_or(false);
      // A start whose trainer is not known (0: a race known from past-performance
      // lines) may have been with this trainer.
      trainer_before = trainer_before || chain[j].trainer == s.trainer || chain[j].trainer == 0;
    }
    mark(Angle::kFirstLasix, s.details.lasix == true && prev->details.lasix == false && !lasix_before);
    mark(Angle::kBlinkersOn, s.details.blinkers == true && prev->details.blinkers == false);
    mark(Angle::kBlinkersOff, s.details.blinkers == false && prev->details.blinkers == true);
    mark(Angle::kOffClaim, prev->details.claimed == true);
    mark(Angle::kNewTrainer, !trainer_before);
    mark(Angle::kCareerSecond, prev->debut);
    // The layoff that matters is the one before the previous start, not the gap before this one.
    const std::optional<int> prev_layoff = prev->LayoffDays();
    mark(Angle::kSecondOffLayoff, prev_layoff && *prev_layoff >= kLongLayoffFirstDay);
    if (prev->race_found && s.race_found) {
      mark(Angle::kDirtToTurf, !prev->turf && s.turf);
      mark(Angle::kTurfToDirt, prev->turf && !s.turf);
      // Without this test a distance of 0 would pass as a sprint.
      if (prev->distance > 0 && s.distance > 0) {
        mark(Angle::kSprintToRoute, prev->distance < kRouteYards && s.distance >= kRouteYards);
        mark(Angle::kRouteToSprint, prev->distance >= kRouteYards && s.distance < kRouteYards);
      }
    }
    if (prev->claiming_price && s.claiming_price && *prev->claiming_price > 0) {
      // Up means at least 25 percent more, down at least 25 percent less: from 10,000 dollars,
      // 12,500 and 7,500 just fit and 12,000 fits neither. The 64-bit values keep the products
      // from overflowing.
      const uint64_t now = *s.claiming_price, before = *prev->claiming_price;
      mark(Angle::kPriceUp, now * 4 >= before * 5);
      mark(Angle::kPriceDown, now * 4 <= before * 3);
    }
  }
  // Taken from the record and not from the place in the chain, because a chain cut at the first
  // chart date can begin in mid-career.
  mark(Angle::kCareerFirst, s.debut);
  if (const std::optional<int> layoff = s.LayoffDays()) {
    mark(Angle::kLayoff31To60, *layoff >= kShortLayoffFirstDay && *layoff < kLongLayoffFirstDay);
    mark(Angle::kLayoff61To180, *layoff >= kLongLayoffFirstDay && *layoff < kLongestLayoffFirstDay);
    mark(Angle::kLayoff181Up, *layoff >= kLongestLayoffFirstDay);
  }
  mark(Angle::kFavourite, s.details.favourite == true);
  mark(Angle::kLongshot, s.details.odds && *s.details.odds >= kLongshotOdds);
  return set;
}

// What a two-dollar win bet brought back, stake included. A recorded payoff goes before one worked
// out from the odds, where 2.70 gives 2 x 3.70 = 7.40. No value means the price is unknown, and
// Add then counts no stake.
std::optional<double> WinBetReturn(const AngleStart& s) {
  if (s.finish == 1) {
    if (s.details.win_payoff) return *s.details.win_payoff;
    if (s.details.odds) return 2.0 * (*s.details.odds + 1.0);
    return std::nullopt;
  }
  // A loser's bet is known lost where the odds say the race had a price for it.
  if (s.details.odds) return 0.0;
  return std::nullopt;
}

// Like the three functions below, gives no value instead of dividing by zero when nothing was
// counted.
std::optional<double> AngleFigures::WinPercent() const {
  if (starts == 0) return std::nullopt;
  return 100.0 * wins / starts;
}
std::optional<double> AngleFigures::InTheMoneyPercent() const {
  if (starts == 0) return std::nullopt;
  return 100.0 * in_the_money / starts;
}
std::optional<double> AngleFigures::AverageWinnerOdds() const {
  if (winners_with_odds == 0) return std::nullopt;
  return winner_odds_sum / winners_with_odds;
}
std::optional<double> AngleFigures::RoiPercent() const {
  if (priced == 0) return std::nullopt;
  // Net gain on the stakes: two bets of 2.00 that bring back 7.40 give 85 percent, and nothing
  // brought back gives -100.
  return 100.0 * (returned - staked) / staked;
}

// Builds one row for each angle in enum order, even when no start fits. A start goes into every
// row it fits, so the rows overlap and their counts must not be summed.
std::vector<AngleRow> ComputeAngles(const std::vector<HorseStarts>& horses, const AngleScope& scope) {
  std::vector<AngleRow> rows(kAngleCount);
  for (int a = 0; a < kAngleCount; ++a) rows[static_cast<size_t>(a)].angle = static_cast<Angle>(a);
  std::vector<uint32_t> chosen;
  if (scope.horses) {
    // The scope is const and binary_search needs sorted numbers, hence the sorted copy. A list
    // that is set but empty lets no horse through.
    chosen = *scope.horses;
    std::sort(chosen.begin(), chosen.end());
  }
  for (size_t h = 0; h < horses.size(); ++h) {
    const HorseStarts& horse = horses[h];
    if (scope.horses && !std::binary_search(chosen.begin(), chosen.end(), horse.horse)) continue;
    for (size_t i = 0; i < horse.starts.size(); ++i) {
      const AngleStart& s = horse.starts[i];
      if (!InScope(s, scope)) continue;
      // The whole chain goes in, so starts outside the scope, such as those for another trainer,
      // still count as history.
      const AngleSet set = AnglesOf(horse.starts, i);
      for (int a = 0; a < kAngleCount; ++a) {
        if (!Fits(set, static_cast<Angle>(a))) continue;
        AngleRow& row = rows[static_cast<size_t>(a)];
        Add(row.figures, s);
        // A start is kept as positions in horses, so the rows are usable only with that same
        // vector, its order unchanged.
        row.starts.push_back({h, i});
      }
    }
  }
  for (AngleRow& row : rows) {
    std::stable_sort(row.starts.begin(), row.starts.end(), [&](const StartRef& x, const StartRef& y) {
      return horses[x.horse].starts[x.start].key > horses[y.horse].starts[y.start].key;
    });
  }
  return rows;
}

std::string PercentText(std::optional<double> percent) {
  if (!percent) return "-";
  return std::to_string(static_cast<long long>(std::lround(*percent))) + "%";
}

std::string RoiText(std::optional<double> percent) {
  if (!percent) return "-";
  // Rounded before the sign is chosen, so 0.4 shows as 0% and not +0%; negative numbers bring
  // their own minus.
  const long long rounded = std::llround(*percent);
  return (rounded > 0 ? "+" : "") + std::to_string(rounded) + "%";
}

std::string OddsText(std::optional<double> odds) { return odds ? Fixed2(*odds) : "-"; }
std::string PayoffText(std::optional<double> dollars) { return dollars ? Fixed2(*dollars) : "-"; }

// The column widths repeat those in AngleLine: the name, then 7, 6, 6, 7, 10 and 7 characters.
// Change both together.
std::string AngleHeading() {
  return PadText("Angle", kNameWidth) + " Starts  Wins  Win%   ITM%  Avg odds    ROI";
}

std::string AngleLine(const AngleRow& row) {
  const AngleFigures& f = row.figures;
  return PadText(AngleName(row.angle), kNameWidth) + RightAligned(f.starts, 7) + RightAligned(f.wins, 6) +
         RightAlignedText(PercentText(f.WinPercent()), 6) + RightAlignedText(PercentText(f.InTheMoneyPercent()), 7) +
         RightAlignedText(OddsText(f.AverageWinnerOdds()), 10) + RightAlignedText(RoiText(f.RoiPercent()), 7);
}

std::string AngleStartHeading() {
  return "Date     Trk Race  " + PadText("Horse", kHorseNameChars) + " Fin    Odds  Payoff";
}

std::string AngleStartLine(const HorseStarts& horse, const AngleStart& s) {
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(s.key));
  // A winner without payoff or odds shows a dash below, while other finishers get a blank column.
  const std::optional<double> payoff = s.finish == 1 ? WinBetReturn(s) : std::nullopt;
  return ShortDateText(s.Day()) + "  " + TrackCode(parts.track) + RightAligned(parts.race, 5) + "  " +
         PadText(horse.name, kHorseNameChars) + RightAlignedText(s.finish ? std::to_string(s.finish) : "-", 4) +
         RightAlignedText(OddsText(s.details.odds), 8) +
         RightAlignedText(s.finish == 1 ? PayoffText(payoff) : "", 8);
}

std::string AnglesCsv(const std::vector<AngleRow>& rows) {
  std::string csv = CsvRecord({"angle", "starts", "wins", "win %", "in the money %", "average odds of winners",
                               "roi %"});
  // Missing values become empty fields, not dashes, and percentages are bare whole numbers, so the
  // columns stay numeric.
  auto number = [](std::optional<double> value, bool whole) -> std::string {
    if (!value) return {};
    return whole ? std::to_string(std::llround(*value)) : Fixed2(*value);
  };
  for (const AngleRow& row : rows) {
    const AngleFigures& f = row.figures;
    csv += CsvRecord({AngleName(row.angle), std::to_string(f.starts), std::to_string(f.wins),
                      number(f.WinPercent(), true), number(f.InTheMoneyPercent(), true),
                      number(f.AverageWinnerOdds(), false), number(f.RoiPercent(), true)});
  }
  return csv;
}

// Lists the starts behind one row in the row's order. The horses must be the vector given to
// ComputeAngles, since the row holds positions in it.
std::string AngleStartsCsv(const std::vector<HorseStarts>& horses, const AngleRow& row) {
  std::string csv = CsvRecord({"date", "track", "race", "horse", "finish", "odds", "payoff"});
  for (const StartRef& ref : row.starts) {
    const HorseStarts& horse = horses[ref.horse];
    const AngleStart& s = horse.starts[ref.start];
    const KeyWordParts parts = SplitKeyWord(KeyLowWord(s.key));
    const std::optional<double> payoff = s.finish == 1 ? WinBetReturn(s) : std::nullopt;
    csv += CsvRecord({IsoDateText(s.Day()), Cp437ToUtf8(Trimmed(TrackCode(parts.track))), std::to_string(parts.race),
                      Cp437ToUtf8(Trimmed(horse.name)), s.finish ? std::to_string(s.finish) : "",
                      s.details.odds ? Fixed2(*s.details.odds) : "", payoff ? Fixed2(*payoff) : ""});
  }
  return csv;
}

// Adds today's entry as a made-up start at the end of a copy of the past, so that AnglesOf applies
// the same rules to it as to starts already run. The past must run oldest first, as its last entry
// supplies the previous day.
AngleSet TodayAngles(const std::vector<AngleStart>& past, const TodayStart& today) {
  std::vector<AngleStart> chain = past;
  AngleStart s;
  s.key = MakeChartKey(today.day, today.track, 0, 0);
  s.trainer = today.trainer;
  s.jockey = today.jockey;
  // An empty past alone is no proof of a debut, since earlier starts may not have been gathered;
  // the caller has to say so too.
  s.debut = past.empty() && today.first_career_start;
  if (!past.empty()) s.previous_day = past.back().Day();
  // Needed for the surface and distance angles, which AnglesOf skips when a race is not found.
  s.race_found = true;
  s.turf = today.turf;
  s.distance = today.distance;
  s.claiming_price = today.claiming_price;
  s.details.lasix = today.lasix;
  s.details.blinkers = today.blinkers;
  s.details.odds = today.odds;
  chain.push_back(s);
  AngleSet set = AnglesOf(chain, chain.size() - 1) & ~Bit(Angle::kAllStarts);
  // A definite yes or no given for today replaces the computed answer in either direction; an
  // empty value leaves it as it is.
  auto force = [&set](Angle angle, std::optional<bool> said) {
    if (!said) return;
    set = *said ? set | Bit(angle) : set & ~Bit(angle);
  };
  force(Angle::kFirstLasix, today.first_lasix);
  force(Angle::kBlinkersOn, today.blinkers_on);
  force(Angle::kBlinkersOff, today.blinkers_off);
  return set;
}

// Gives one text for each fitting angle in the order of rows, such as "1st Lasix: 20 starts 15%
// -8%". Percentages without a base are left out, so an angle with no history ends at "0 starts".
std::vector<std::string> CardAngleTexts(AngleSet fits, const std::vector<AngleRow>& rows) {
  std::vector<std::string> texts;
  for (const AngleRow& row : rows) {
    if (row.angle == Angle::kAllStarts || !Fits(fits, row.angle)) continue;
    const AngleFigures& f = row.figures;
    std::string text = std::string(AngleShortName(row.angle)) + ": " + Count(f.starts, "start", "starts");
    if (f.starts > 0) text += " " + PercentText(f.WinPercent());
    if (f.RoiPercent()) text += " " + RoiText(f.RoiPercent());
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace turfbook
