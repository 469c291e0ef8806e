// SPDX-License-Identifier: MIT
// Angles: how a trainer or jockey does in each situation (first-time Lasix, off a
// claim, after a layoff, a switch of surface, ...), with starts, wins, win and
// in-the-money rates, the average odds of the winners and the return of a $2 win bet.
// Every figure is computed from the starts each time; nothing is stored.
//
// The starts are gathered from the chart chains of the person's horses: every start
// of each horse, oldest first, so that a start's situation (first of a career, days
// since the one before, the surface, distance, claiming price and trainer of the one
// before) follows from the starts before it. Facts the charts do not hold (odds, the
// favourite, Lasix, blinkers, claims, payoffs) come from the details where a database
// has them; a start without them is in no angle that needs them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/person_pick.h"
#include "store/records.h"
#include "store/stores.h"

namespace turfbook {

enum class Angle : int {
  kAllStarts,
  kFirstLasix,
  kBlinkersOn,
  kBlinkersOff,
  kOffClaim,
  kNewTrainer,
  kCareerFirst,
  kCareerSecond,
  kLayoff31To60,
  kLayoff61To180,
  kLayoff181Up,
  kSecondOffLayoff,
  kDirtToTurf,
  kTurfToDirt,
  kSprintToRoute,
  kRouteToSprint,
  kPriceUp,
  kPriceDown,
  kFavourite,
  kLongshot,
};
inline constexpr int kAngleCount = 20;

// The row caption ("First-time Lasix") and the short form the card shows ("1st Lasix").
const char* AngleName(Angle angle);
const char* AngleShortName(Angle angle);

// The layoff buckets, in days since the start before.
inline constexpr int kShortLayoffFirstDay = 31;
inline constexpr int kLongLayoffFirstDay = 61;
inline constexpr int kLongestLayoffFirstDay = 181;
// A mile, in yards: a start this long or longer is a route, a shorter one a sprint.
inline constexpr uint16_t kRouteYards = 1760;
// A longshot starts at these odds (to 1) or more.
inline constexpr double kLongshotOdds = 10.0;

// What the details hold of one start; every field is missing where the details are.
struct AngleDetails {
  std::optional<double> odds;          // to 1: 4.5 is 9-2
  std::optional<bool> favourite;
  std::optional<bool> lasix;
  std::optional<bool> blinkers;
  std::optional<bool> claimed;         // claimed out of this race
  std::optional<uint32_t> claiming_price;  // dollars, the price it ran for
  std::optional<double> win_payoff;    // $2 win payoff, for a winner
};
// The details of a start by its key and starter record number; nothing when the
// database has none for it.
using AngleDetailsLookup = std::function<std::optional<AngleDetails>(ChartKey key, int32_t starter_record)>;
// The lookup in a details store: a start of a race it holds has its odds, favourite,
// Lasix and blinkers (known absent where the chart names no such medication or
// equipment), its claim, the price it ran for and its win payoff. Empty for a store
// without details.
AngleDetailsLookup DetailsLookupOf(const Details& details);

// One start, as the charts and the details give it.
struct AngleStart {
  ChartKey key = 0;             // the start's own key: date, track, race, line index
  int32_t record = 0;           // its starter record in CHART.IDX
  uint32_t horse = 0;
  uint16_t trainer = 0;
  uint16_t jockey = 0;
  bool debut = false;           // the chain holds no start before it: the first of a career
  std::optional<DayNumber> previous_day;  // the date of the start before, when there is one
  bool race_found = false;      // the race header was read: surface and distance hold
  bool turf = false;
  uint16_t distance = 0;        // yards
  std::optional<uint32_t> claiming_price;  // dollars, in a claiming race
  int finish = 0;               // official place 1..30, 0 none
  AngleDetails details;

  DayNumber Day() const { return KeyDay(key); }
  // Days since the start before; nothing without one.
  std::optional<int> LayoffDays() const;
};

// A horse and its starts, oldest first; each start's predecessor in the vector is the
// start before it (a chain broken by a race the database does not hold ends there).
struct HorseStarts {
  uint32_t horse = 0;
  std::string name;  // 24 characters
  std::vector<AngleStart> starts;
};

// Every start of one horse, oldest first, from its record's latest start.
HorseStarts GatherHorseStarts(RacingStores& stores, const HorseRecord& record, DayNumber first_chart_date,
                              const AngleDetailsLookup& details = {});

// Gathers every start of each horse of the person's horse list. The chain of each
// horse is walked to its first start, the first chart date or a start the chart store
// does not find. details may be empty (no details store).
std::vector<HorseStarts> GatherAngleStarts(RacingStores& stores, ComboKind kind, uint16_t person,
                                           DayNumber first_chart_date, const AngleDetailsLookup& details = {});

// The angles a start fits: bit a stands for Angle a. chain[i] is the start; chain[0..i)
// the starts before it, oldest first.
using AngleSet = uint32_t;
AngleSet AnglesOf(const std::vector<AngleStart>& chain, size_t i);
inline bool Fits(AngleSet set, Angle angle) { return set & (AngleSet{1} << static_cast<int>(angle)); }

// Which starts count: the person's own (as trainer or jockey, by kind), within the
// dates, of the horses chosen, and passing the start filters. Boxes of one group
// combine with "or"; a group without a box checked lets every start through.
struct AngleScope {
  ComboKind kind = ComboKind::kTrainer;
  uint16_t person = 0;
  DayNumber from = 0;
  DayNumber to = kNoDay;
  bool dirt = false, turf = false;
  bool sprint = false, route = false;
  std::optional<int> track;         // only starts at this track
  std::optional<int> partner;       // only starts with this jockey (trainer angles) or trainer
  // Only the horses of these numbers; every horse when missing.
  std::optional<std::vector<uint32_t>> horses;
};

// Where a start stands in the gathered starts.
struct StartRef {
  size_t horse = 0;  // in the gathered vector
  size_t start = 0;  // in that horse's starts
};

struct AngleFigures {
  int starts = 0;
  int wins = 0;
  int in_the_money = 0;        // first, second or third
  int priced = 0;              // starts whose bet's return is known
  double staked = 0;           // $2 for each priced start
  double returned = 0;         // what the winning bets paid
  int winners_with_odds = 0;
  double winner_odds_sum = 0;

  // Nothing where no start (or no priced start, for the return) makes the figure.
  std::optional<double> WinPercent() const;
  std::optional<double> InTheMoneyPercent() const;
  std::optional<double> AverageWinnerOdds() const;
  std::optional<double> RoiPercent() const;  // (returned - staked) / staked
};

struct AngleRow {
  Angle angle = Angle::kAllStarts;
  AngleFigures figures;
  std::vector<StartRef> starts;  // newest first
};

// One row for every angle, "All starts" first; an angle without a start has a zero row.
std::vector<AngleRow> ComputeAngles(const std::vector<HorseStarts>& horses, const AngleScope& scope);

// What a $2 win bet on the start returned: the winner's payoff, or 2 x (odds + 1)
// without one; 0 for a loser whose odds are known. Nothing for a winner without a
// payoff or odds, and for a loser without odds: a start without a price is left out
// of the return rather than counted as a lost bet.
std::optional<double> WinBetReturn(const AngleStart& start);

// Texts of the figures: "33%", "-23%" / "+41%", "4.60"; "-" where there is none.
std::string PercentText(std::optional<double> percent);
std::string RoiText(std::optional<double> percent);
std::string OddsText(std::optional<double> odds);
std::string PayoffText(std::optional<double> dollars);

// The rows the Angles view shows, the heading first: angle, starts, wins, win %,
// in the money %, average odds of winners, ROI.
std::string AngleHeading();
std::string AngleLine(const AngleRow& row);
// The starts behind a row: date, track, race, horse, finish, odds, payoff.
std::string AngleStartHeading();
std::string AngleStartLine(const HorseStarts& horse, const AngleStart& start);

// CSV (a header row, then one record per row), as the horse list's Save List writes.
std::string AnglesCsv(const std::vector<AngleRow>& rows);
std::string AngleStartsCsv(const std::vector<HorseStarts>& horses, const AngleRow& row);

// ---- the card ----

// Today's start of a horse on a card, for the angles it fits.
struct TodayStart {
  DayNumber day = 0;
  int track = 0;
  uint16_t trainer = 0;
  uint16_t jockey = 0;
  bool turf = false;
  uint16_t distance = 0;                   // yards, 0 unknown
  std::optional<uint32_t> claiming_price;  // dollars
  std::optional<bool> lasix;
  std::optional<bool> blinkers;
  std::optional<double> odds;              // the morning line
  // What the card says outright of today's change, over what the past starts show.
  std::optional<bool> first_lasix;
  std::optional<bool> blinkers_on;
  std::optional<bool> blinkers_off;
  // The card says the horse has never started (its lifetime record), where the
  // database holds none of its starts.
  bool first_career_start = false;
};

// The angles today's start fits, after the horse's past starts (oldest first, as
// GatherAngleStarts gives them). "All starts" is not among them.
AngleSet TodayAngles(const std::vector<AngleStart>& past, const TodayStart& today);

// For each angle of `fits` (in angle order), its short name with the trainer's figures
// of that angle: "1st Lasix: 9 starts 33% +41%". rows are ComputeAngles' rows.
std::vector<std::string> CardAngleTexts(AngleSet fits, const std::vector<AngleRow>& rows);

}  // namespace turfbook
