// SPDX-License-Identifier: MIT
#include "logic/angles.h"

#include <gtest/gtest.h>

#include "angle_fixture.h"
#include "logic/card_angles.h"

namespace turfbook::testing {
namespace {

using namespace angle_data;

// The common starting scope: it names the trainer alone, and the tests copy it and then set the
// one limit they are about.
AngleScope TrainerScope() {
  AngleScope scope;
  scope.kind = ComboKind::kTrainer;
  scope.person = kTrainer;
  return scope;
}

// The days (after kBase) of a row's starts, newest first.
std::vector<int> Days(const std::vector<HorseStarts>& horses, const AngleRow& row) {
  // A StartRef is two indices, into the horses and then into that horse's starts, so the row must
  // come from the same gathered vector that is passed here. With another vector the indices would
  // pick other starts or run past the end.
  std::vector<int> days;
  for (const StartRef& ref : row.starts) days.push_back(horses[ref.horse].starts[ref.start].Day() - kBase);
  return days;
}

TEST(Angles, EveryAngleHasTheStartsWinsAndReturnItsConstructionGives) {
  AngleDatabase data;
  const std::vector<HorseStarts> horses = data.Gather();
  const std::vector<AngleRow> rows = ComputeAngles(horses, TrainerScope());
  // ASSERT rather than EXPECT, because the loop below indexes the rows by the angle's enum value
  // and would read past the end of a shorter vector.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kAngleCount));
  struct Want {
    Angle angle;
    std::vector<int> days;  // newest first
    int wins;
    int priced;
    double returned;
  };
  // Returns are for a 2 dollar bet on each priced start. In the first row the winners of days 0,
  // 25, 80 and 236 bring 12.40 + 7.00 + 20.00 + 10.00 = 49.40. The day 10 winner has no price, so
  // there are 5 wins but only 9 priced starts out of 10.
  const Want wants[] = {
      {Angle::kAllStarts, {314, 300, 236, 206, 141, 80, 25, 20, 10, 0}, 5, 9, 49.40},
      {Angle::kFirstLasix, {20}, 0, 1, 0},
      {Angle::kBlinkersOn, {20}, 0, 1, 0},
      {Angle::kBlinkersOff, {80}, 1, 1, 20.0},  // no payoff: 2 x (9 + 1)
      {Angle::kOffClaim, {25}, 1, 1, 7.0},
      {Angle::kNewTrainer, {25}, 1, 1, 7.0},
      {Angle::kCareerFirst, {10, 0}, 2, 1, 12.40},  // the winner without a price is not a bet
      {Angle::kCareerSecond, {20}, 0, 1, 0},
      {Angle::kLayoff31To60, {80}, 1, 1, 20.0},  // 60 days
      {Angle::kLayoff61To180, {141}, 0, 1, 0},   // 61 days
      {Angle::kLayoff181Up, {206}, 0, 1, 0},     // 181 days; 30 days is in no layoff
      // Day 25 follows the other trainer's start that came 405 days after the one before.
      {Angle::kSecondOffLayoff, {236, 25}, 2, 2, 17.0},
      {Angle::kDirtToTurf, {20}, 0, 1, 0},
      {Angle::kTurfToDirt, {80}, 1, 1, 20.0},
      {Angle::kSprintToRoute, {20}, 0, 1, 0},
      {Angle::kRouteToSprint, {80}, 1, 1, 20.0},
      {Angle::kPriceUp, {20}, 0, 1, 0},      // 10,000 to 20,000
      {Angle::kPriceDown, {80}, 1, 1, 20.0},  // 20,000 to 15,000: a quarter exactly
      {Angle::kFavourite, {25}, 1, 1, 7.0},
      {Angle::kLongshot, {206, 141}, 0, 2, 0},
  };
  for (const Want& want : wants) {
    const AngleRow& row = rows[static_cast<size_t>(want.angle)];
    SCOPED_TRACE(AngleName(want.angle));
    // Holds the rows to enum order, which every lookup by static_cast in these tests relies on.
    EXPECT_EQ(row.angle, want.angle);
    EXPECT_EQ(Days(horses, row), want.days);
    EXPECT_EQ(row.figures.starts, static_cast<int>(want.days.size()));
    EXPECT_EQ(row.figures.wins, want.wins);
    EXPECT_EQ(row.figures.priced, want.priced);
    EXPECT_NEAR(row.figures.returned, want.returned, 1e-9);
    // A start without a price is left out of the stake as well as the return. Otherwise the day 10
    // winner would count as a lost bet: the stake is 2 x 9 = 18, not 20.
    EXPECT_NEAR(row.figures.staked, 2.0 * want.priced, 1e-9);
  }
  const AngleFigures& all = rows[0].figures;
  // Finishes by day are 1, 1, 2, 1, 1, 3, 5, 1, 2 and 6, so eight of the ten are in the first
  // three.
  EXPECT_EQ(all.in_the_money, 8);
  // The average is over the winners whose odds are known, so it divides by 4 although there are 5
  // wins: 20.8 / 4 = 5.20.
  EXPECT_NEAR(*all.AverageWinnerOdds(), (5.3 + 9.0 + 2.5 + 4.0) / 4, 1e-9);
  EXPECT_EQ(RoiText(all.RoiPercent()), "+174%");  // 49.40 back on 18 staked
  EXPECT_EQ(PercentText(all.WinPercent()), "50%");
  EXPECT_EQ(PercentText(all.InTheMoneyPercent()), "80%");
}

TEST(Angles, AHorseInNoAngleCountsOnlyInAllStarts) {
  AngleDatabase data;
  const std::vector<HorseStarts> horses = data.Gather();
  AngleScope scope = TrainerScope();
  // This horse's first start, on day 300, points to an earlier one on day 290 that the database
  // lacks. It is therefore no debut and no layoff, and its Lasix cannot be called the first. The
  // second start comes 14 days later with the same surface, distance and medication.
  scope.horses = std::vector<uint32_t>{kNoAngle};
  const std::vector<AngleRow> rows = ComputeAngles(horses, scope);
  EXPECT_EQ(rows[0].figures.starts, 2);
  // Begins at 1 because row 0 is "All starts", the one row this horse does count in.
  for (size_t a = 1; a < rows.size(); ++a) {
    SCOPED_TRACE(AngleName(rows[a].angle));
    EXPECT_EQ(rows[a].figures.starts, 0);
    EXPECT_TRUE(rows[a].starts.empty());
    // A zero row still has its line.
    EXPECT_EQ(AngleLine(rows[a]).substr(30), "      0     0     -      -         -      -");
  }
}

TEST(Angles, ThePartnerFilterTheDatesAndTheSurfaceChooseStarts) {
  AngleDatabase data;
  const std::vector<HorseStarts> horses = data.Gather();
  AngleScope with_partner = TrainerScope();
  // In a trainer's scope the partner is a jockey's number. This one rode days 25, 206 and 236, and
  // won on the first and the last.
  with_partner.partner = kPartner;
  std::vector<AngleRow> rows = ComputeAngles(horses, with_partner);
  EXPECT_EQ(Days(horses, rows[0]), (std::vector<int>{236, 206, 25}));
  EXPECT_EQ(rows[0].figures.wins, 2);
  // The filter picks which starts are counted, not which are looked back on: the claim was made on
  // day 5 under the other jockey, yet day 25 still counts as the start after it.
  EXPECT_EQ(rows[static_cast<size_t>(Angle::kOffClaim)].figures.starts, 1);
  EXPECT_EQ(rows[static_cast<size_t>(Angle::kCareerFirst)].figures.starts, 0);

  AngleScope dates = TrainerScope();
  // Both ends of the range are inclusive, as the starts on day 25 and on day 206 are kept.
  dates.from = kBase + 25;
  dates.to = kBase + 206;
  rows = ComputeAngles(horses, dates);
  EXPECT_EQ(Days(horses, rows[0]), (std::vector<int>{206, 141, 80, 25}));
  // The start before the range still makes the one inside it the second of a layoff.
  dates.from = kBase + 236;
  // kNoDay leaves the range open at the end; the earlier limit of day 206 would shut out day 236.
  // That start is second off a layoff because day 206 came 181 days after day 25.
  dates.to = kNoDay;
  EXPECT_EQ(Days(horses, ComputeAngles(horses, dates)[static_cast<size_t>(Angle::kSecondOffLayoff)]),
            std::vector<int>{236});

  AngleScope turf = TrainerScope();
  turf.turf = true;
  EXPECT_EQ(Days(horses, ComputeAngles(horses, turf)[0]), std::vector<int>{20});
  AngleScope routes_or_sprints = TrainerScope();
  // Setting both flags widens the choice instead of asking for a start that is a sprint and a
  // route at once, so all ten starts remain.
  routes_or_sprints.sprint = routes_or_sprints.route = true;
  EXPECT_EQ(ComputeAngles(horses, routes_or_sprints)[0].figures.starts, 10);
}

TEST(Angles, TheOtherTrainersStartsMakeHisOwnAngles) {
  AngleDatabase data;
  // The gathering and the scope below have to name the same trainer. The horses still carry their
  // starts for the first trainer, which the claim and the change of barn are read from.
  const std::vector<HorseStarts> horses = data.Gather(kOtherTrainer);
  AngleScope scope = TrainerScope();
  scope.person = kOtherTrainer;
  const std::vector<AngleRow> rows = ComputeAngles(horses, scope);
  EXPECT_EQ(Days(horses, rows[0]), (std::vector<int>{160, 5}));
  // The horse claimed from the first trainer wins first time out for the second.
  EXPECT_EQ(Days(horses, rows[static_cast<size_t>(Angle::kOffClaim)]), std::vector<int>{160});
  // Day 160 follows day 141, when the horse ran for the first trainer. The day 5 start is not
  // listed: the one before it was elsewhere, and its trainer is not in the data.
  EXPECT_EQ(Days(horses, rows[static_cast<size_t>(Angle::kNewTrainer)]), std::vector<int>{160});
  // Its first start in the data follows one 405 days before the first chart date.
  EXPECT_EQ(Days(horses, rows[static_cast<size_t>(Angle::kLayoff181Up)]), std::vector<int>{5});
  // One bet of 2 dollars returned 4.00, so the profit equals the stake.
  EXPECT_EQ(RoiText(rows[static_cast<size_t>(Angle::kOffClaim)].figures.RoiPercent()), "+100%");
}

TEST(Angles, AJockeysAnglesAreHisRidesAndThePartnerIsTheTrainer) {
  AngleDatabase data;
  // The fixture's Gather is tied to trainers, so the jockey's starts are gathered by a direct call
  // with the same first date and details lookup.
  const std::vector<HorseStarts> horses = GatherAngleStarts(data.db.stores, ComboKind::kJockey, kPartner,
                                                            data.db.stores.dates.first,
                                                            DetailsLookupOf(data.db.stores.details));
  AngleScope scope;
  scope.kind = ComboKind::kJockey;
  scope.person = kPartner;
  std::vector<AngleRow> rows = ComputeAngles(horses, scope);
  EXPECT_EQ(Days(horses, rows[0]), (std::vector<int>{236, 206, 25}));
  // The change of trainer is judged on the horse's own history, from day 5 to day 25, even though
  // the scope is now a jockey.
  EXPECT_EQ(Days(horses, rows[static_cast<size_t>(Angle::kNewTrainer)]), std::vector<int>{25});
  // The partner is now a trainer's number. kOtherTrainer and kPartner are both 2, so a filter that
  // compared it with the jockey by mistake would keep all three rides instead of none.
  scope.partner = kOtherTrainer;
  EXPECT_EQ(ComputeAngles(horses, scope)[0].figures.starts, 0);
  scope.partner = kTrainer;
  EXPECT_EQ(ComputeAngles(horses, scope)[0].figures.starts, 3);
}

TEST(Angles, WithoutDetailsTheChartAnglesStayAndTheReturnIsUnknown) {
  AngleDatabase data;
  // The details lookup is left out here, so odds, Lasix, blinkers and claims are unknown for every
  // start.
  const std::vector<HorseStarts> horses =
      GatherAngleStarts(data.db.stores, ComboKind::kTrainer, kTrainer, data.db.stores.dates.first);
  const std::vector<AngleRow> rows = ComputeAngles(horses, TrainerScope());
  EXPECT_EQ(rows[0].figures.starts, 10);
  // The claiming price is held with the race itself, so the drop from 20,000 to 15,000 is still
  // found.
  EXPECT_EQ(rows[static_cast<size_t>(Angle::kPriceDown)].figures.starts, 1);
  // Unknown medication must not be read as "no Lasix", and an unknown claim is no claim, so both
  // rows stay at zero.
  EXPECT_EQ(rows[static_cast<size_t>(Angle::kFirstLasix)].figures.starts, 0);
  EXPECT_EQ(rows[static_cast<size_t>(Angle::kOffClaim)].figures.starts, 0);
  // With nothing priced there is no stake to divide by, and the text is a dash rather than 0%,
  // which would mean breaking even.
  EXPECT_EQ(RoiText(rows[0].figures.RoiPercent()), "-");
}

TEST(Angles, TextsAndFiles) {
  AngleDatabase data;
  const std::vector<HorseStarts> horses = data.Gather();
  const std::vector<AngleRow> rows = ComputeAngles(horses, TrainerScope());
  EXPECT_EQ(AngleLine(rows[0]), "All starts                         10     5   50%    80%      5.20  +174%");
  const AngleRow& off = rows[static_cast<size_t>(Angle::kBlinkersOff)];
  // at() throws if the row is empty, where [] would read past the end. The start is the one on day
  // 80, and its 20.00 is worked out from the odds of 9.00.
  const StartRef ref = off.starts.at(0);
  EXPECT_EQ(AngleStartLine(horses[ref.horse], horses[ref.horse].starts[ref.start]),
            "25Mar20  Aqu    1  DEBUT WINNER               1    9.00   20.00");
  EXPECT_EQ(AngleStartsCsv(horses, off),
            "date,track,race,horse,finish,odds,payoff\r\n2020-03-25,Aqu,1,DEBUT WINNER,1,9.00,20.00\r\n");
  const std::string csv = AnglesCsv(rows);
  // Cuts the text after the second line end: the inner find gives the header's end, and the + 2
  // steps over its two characters so that the outer find reaches the next one.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n", csv.find("\r\n") + 2) + 2),
            "angle,starts,wins,win %,in the money %,average odds of winners,roi %\r\n"
            "All starts,10,5,50,80,5.20,174\r\n");
  // The leading line break pins the match to the start of a line. The average odds field is empty
  // because the angle has no winner, while its second place gives 100 in the money.
  EXPECT_NE(csv.find("\r\nFirst-time Lasix,1,0,0,100,,-100\r\n"), std::string::npos);
  EXPECT_EQ(RoiText(0.0), "0%");
  EXPECT_EQ(RoiText(-23.4), "-23%");
}

TEST(Angles, TodaysStartOnTheCard) {
  // Built by hand without a database. Against today's start it gives 45 days off, dirt to turf,
  // 1320 to 1870 yards, and 40,000 down to 25,000, a cut of more than a quarter. Blinkers and
  // trainer are the same in both, so they give no angle.
  AngleStart before;
  before.key = MakeChartKey(kBase, kAqu, 3, 2);
  before.trainer = kTrainer;
  before.race_found = true;
  before.distance = 1320;
  before.claiming_price = 40000;
  before.details.lasix = false;
  before.details.blinkers = true;
  TodayStart today;
  today.day = kBase + 45;
  today.trainer = kTrainer;
  today.turf = true;
  today.distance = 1870;
  today.claiming_price = 25000;
  today.lasix = true;
  today.blinkers = true;

  // Walks the angles in enum order, so the expected lists below must be written in that order too.
  auto names = [](AngleSet set) {
    std::vector<std::string> out;
    for (int a = 0; a < kAngleCount; ++a)
      if (Fits(set, static_cast<Angle>(a))) out.push_back(AngleShortName(static_cast<Angle>(a)));
    return out;
  };
  EXPECT_EQ(names(TodayAngles({before}, today)),
            (std::vector<std::string>{"1st Lasix", "31-60 days off", "Dirt to turf", "Sprint to route",
                                      "Down in price"}));
  // What the card says of Lasix and blinkers stands over what the past starts show.
  today.first_lasix = false;
  // The past start and today both show blinkers, so only the card's own mark can bring in
  // "Blinkers off" here.
  today.blinkers_off = true;
  today.trainer = kOtherTrainer;
  EXPECT_EQ(names(TodayAngles({before}, today)),
            (std::vector<std::string>{"Blinkers off", "1st for trainer", "31-60 days off", "Dirt to turf",
                                      "Sprint to route", "Down in price"}));
  // A start whose trainer is not known (a past-performance line) may have been his.
  AngleStart unknown = before;
  // Trainer 0 stands for unknown. It differs from today's trainer, yet must not count as a change,
  // so only "1st for trainer" drops out.
  unknown.trainer = 0;
  EXPECT_EQ(names(TodayAngles({unknown}, today)),
            (std::vector<std::string>{"Blinkers off", "31-60 days off", "Dirt to turf", "Sprint to route",
                                      "Down in price"}));
  TodayStart debut;
  debut.day = kBase;
  debut.first_career_start = true;
  EXPECT_EQ(names(TodayAngles({}, debut)), std::vector<std::string>{"Debut"});
  // An empty history alone does not make a debut; the flag has to say so. Without it no angle fits
  // and the set has no bit on.
  debut.first_career_start = false;  // it has raced, where the database does not say
  EXPECT_EQ(TodayAngles({}, debut), AngleSet{0});

  std::vector<AngleRow> rows(kAngleCount);
  // Rows made by hand need their angle set, as ComputeAngles would do; default rows would all
  // carry the same one.
  for (int a = 0; a < kAngleCount; ++a) rows[static_cast<size_t>(a)].angle = static_cast<Angle>(a);
  AngleFigures& lasix = rows[static_cast<size_t>(Angle::kFirstLasix)].figures;
  lasix.starts = lasix.priced = 9;
  lasix.wins = 3;
  lasix.staked = 18;
  // (25.38 - 18) / 18 = 0.41, shown as +41%, and 3 wins in 9 starts as 33%.
  lasix.returned = 25.38;
  rows[static_cast<size_t>(Angle::kLayoff31To60)].figures.starts = 0;
  AngleFigures& turf = rows[static_cast<size_t>(Angle::kDirtToTurf)].figures;
  // With a start but nothing staked, the text ends after the win percentage and shows no return.
  turf.starts = 1;  // no price known
  // An AngleSet holds one bit for each angle, at the position of its enum value.
  auto bit = [](Angle a) { return AngleSet{1} << static_cast<int>(a); };
  const AngleSet fits = bit(Angle::kFirstLasix) | bit(Angle::kLayoff31To60) | bit(Angle::kDirtToTurf);
  EXPECT_EQ(CardAngleTexts(fits, rows),
            (std::vector<std::string>{"1st Lasix: 9 starts 33% +41%", "31-60 days off: 0 starts",
                                      "Dirt to turf: 1 start 0%"}));
}

}  // namespace
}  // namespace turfbook::testing

namespace turfbook::testing {
namespace {

using namespace angle_data;

// A card gives horse and trainer as text, not by number, so both have to be matched with the
// database by name.
CardEntrant Entrant(std::string name, std::string trainer) {
  CardEntrant e;
  e.name = std::move(name);
  e.trainer = std::move(trainer);
  return e;
}

// The card's entrants with their trainers' figures: a horse the database holds, a
// first starter, a trainer the registry does not hold, and what the card marks.
TEST(CardAngles, EachEntrantShowsTheAnglesItFitsTodayWithItsTrainersFigures) {
  AngleDatabase data;
  CardAngles angles(data.db.stores, data.db.stores.dates.first);
  Card card;
  card.track_code = "AQU";
  // 40 days after the horse's last start on day 314, which was on Lasix and without blinkers. So
  // "b" is a change and "L" is not.
  card.day = kBase + 354;
  CardRace race;
  race.surface = 1;
  race.distance = 1320;
  CardEntrant back = Entrant("NO ANGLE", "Angle Ann");  // 40 days after a dirt sprint
  back.medication = "L";
  back.equipment = "b";
  // The figures are the trainer's with all his horses: the layoff win is another horse's on day
  // 80, where 20.00 back on 2 gives +900%.
  EXPECT_EQ(angles.EntrantAngles(card, race, back),
            (std::vector<std::string>{"Blinkers on: 1 start 0% -100%", "31-60 days off: 1 start 100% +900%",
                                      "Dirt to turf: 1 start 0% -100%"}));
  // The doubled and trailing spaces must not matter, just as the mixed case above did not, or the
  // trainer would not be found.
  CardEntrant debut = Entrant("NEW SHOOTER", "ANGLE  ANN ");
  // An empty lifetime record is what marks a first starter. The two debut wins hold one price,
  // 12.40 on a stake of 2, hence +520%.
  debut.splits = {{"Lifetime", {}}};
  EXPECT_EQ(angles.EntrantColumn(card, race, debut), "Debut: 2 starts 100% +520%");
  debut.splits = {{"LIFETIME", {}}};  // as a past-performance file names it
  EXPECT_EQ(angles.EntrantColumn(card, race, debut), "Debut: 2 starts 100% +520%");
  EXPECT_TRUE(angles.EntrantAngles(card, race, Entrant("NO ANGLE", "Nobody Here")).empty());

  card.day = kBase + 200;  // 40 days after its start for the other trainer
  race.surface = 0;
  CardEntrant marked = Entrant("DEBUT WINNER", "Claimer Cal");
  // The horse already ran on Lasix on day 20, but the card's mark takes precedence. This trainer
  // has no start in either angle, so the texts stop at "0 starts".
  marked.first_lasix = true;
  marked.medication = "L";
  EXPECT_EQ(angles.EntrantAngles(card, race, marked),
            (std::vector<std::string>{"1st Lasix: 0 starts", "31-60 days off: 0 starts"}));
}

}  // namespace
}  // namespace turfbook::testing
