// SPDX-License-Identifier: MIT
#include "sampledata/generator.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

#include "sampledata/names.h"
#include "sampledata/prng.h"
#include "sampledata/sample_details.h"
#include "store/charts.h"
#include "store/horse_lists.h"
#include "store/horses.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook::sampledata {

namespace {

// Marks an empty person slot in the 16-bit ids. NewPerson stops before a registry grows far enough
// for a real id to equal it.
constexpr uint16_t kNobody = 0xFFFF;
// Waiting horses are sorted by level into 24 buckets of 8 points, starting at -60. Level 45 falls
// in bucket (45 + 60) / 8 = 13, whose centre is 48. Levels below or above the covered span share
// the first or last bucket.
constexpr int kBuckets = 24;
constexpr int kBucketLow = -60;
constexpr int kBucketWidth = 8;
constexpr int kJuvenile = 0;
constexpr int kOlder = 1;
// Weekday numbers here are the day number modulo 7, as RunCard computes them, so 3 and 4 hold only
// for the day numbering this database uses.
constexpr int kSaturday = 3;
constexpr int kSunday = 4;

constexpr uint8_t kMissing = 255;  // an excess-120 byte with no value


// A horse is known by its index in horses_, and pools and return lists hold that index. Pointers
// or references would not do, because NewHorse appends to horses_ and may move the whole vector.
// Between races a horse waits in a pool, waits in returning_, or has left the simulation.
struct Horse {
  int16_t peak = 0;   // raw figure at its best
  int16_t form = 0;   // the ups and downs around the age curve
  // Chooses the pool bucket in AddToPool. AfterRace changes it while the horse is out of the
  // pools, so a waiting horse stays in the bucket that fits its level.
  int16_t level = 0;  // where its trainer thinks it belongs (raw figure scale)
  uint16_t foal_year = 0;
  uint16_t trainer = kNobody;         // saddles its next start
  uint16_t record_trainer = kNobody;  // the trainer of its horse record
  uint16_t jockey = kNobody;          // rider of its latest start
  uint16_t starts = 0;
  uint16_t dist_pref = 1320;
  DayNumber last_start = 0;
  DayNumber pool_since = 0;
  uint8_t circuit = 0;  // where it races now
  uint8_t home = 0;     // where it goes back to when that circuit races again
  int8_t turf_pref = 0;
  int8_t synth_pref = 0;
  int8_t mud_pref = 0;
  int8_t style = 0;  // early speed: positive horses go to the front
  uint8_t losses_in_row = 0;
  bool female = false;
  bool maiden = true;
  bool retired = false;
  bool iron = false;  // one of the rare horses that run on into their teens
  bool jumper = false;
  bool in_pool = false;
  bool experienced = false;  // started before the data begin
};

// The weight sets a person's share of the random draws, and the skill is added to a horse's
// performance. The replaced flag makes sure that someone who has quit is followed by one newcomer
// and not by another at each roster refresh.
struct Person {
  uint8_t circuit = 0;
  int8_t skill = 0;
  uint16_t weight = 1;
  bool claimer = false;
  bool replaced = false;
  DayNumber from = 0;
  DayNumber to = 0xFFFF;
};

// The three vectors after members run in parallel: entry i of each belongs to the same person, and
// the two sums hold running totals up to and including that person. RefreshRosters rebuilds them
// together. NewPerson adds to members alone, so a newcomer can be drawn only after the next
// refresh.
struct Roster {
  std::vector<uint16_t> members;  // everyone who ever worked the circuit
  std::vector<uint16_t> active;
  std::vector<uint64_t> cumulative;        // by weight
  std::vector<uint64_t> claim_cumulative;  // claiming trainers weigh more
};

// The race is an index into races_ and the line counts from 1. Claims are appended as races are
// run, so they are sorted by race and then by line, and NumberInKeyOrder depends on that order.
struct Claim {
  uint32_t race = 0;
  uint8_t line = 0;
  uint16_t trainer = 0;
};

struct DistanceChoice {
  uint16_t yards;
  uint16_t weight;
};

// Distances are in yards, 220 to the furlong. The weights are relative and need not add up to 100:
// here they sum to 92, so 1320 yards is drawn 35 times in 92.
constexpr DistanceChoice kDirtSprints[] = {{1100, 10}, {1210, 12}, {1320, 35}, {1430, 15}, {1540, 20}};
constexpr DistanceChoice kSmallSprints[] = {{880, 4},   {990, 8},   {1100, 18}, {1210, 15},
                                            {1320, 30}, {1430, 10}, {1540, 10}};
constexpr DistanceChoice kDirtRoutes[] = {{1760, 25}, {1830, 12}, {1870, 35},
                                          {1980, 18}, {2200, 6},  {2640, 1}};
constexpr DistanceChoice kSmallRoutes[] = {{1760, 30}, {1830, 20}, {1870, 40}, {1980, 10}};
constexpr DistanceChoice kTurfSprints[] = {{1100, 45}, {1210, 35}, {1430, 20}};
constexpr DistanceChoice kTurfRoutes[] = {{1760, 25}, {1870, 30}, {1980, 20}, {2090, 5},
                                          {2200, 10}, {2420, 5},  {2640, 5}};
constexpr DistanceChoice kJuvenileSprints[] = {{880, 10}, {990, 20}, {1100, 35}, {1210, 20}, {1320, 15}};
constexpr DistanceChoice kJuvenileRoutes[] = {{1760, 40}, {1830, 20}, {1870, 40}};
constexpr DistanceChoice kHurdles[] = {{3520, 30}, {3740, 20}, {3960, 25}, {4180, 15}, {4620, 10}};
constexpr DistanceChoice kTimber[] = {{5280, 50}, {6160, 30}, {7040, 20}};

// Target field sizes 5..16 in per mille: mostly small fields, as in North America.
constexpr int kFieldPerMille[] = {190, 222, 200, 140, 90, 60, 35, 25, 15, 12, 7, 4};
// As in the flat table, entry 0 stands for five runners, so jump fields run from 5 to 12.
constexpr int kJumpFieldPerMille[] = {150, 200, 200, 180, 120, 80, 40, 30};

// Winning times (hundredths) on fast dirt of a race whose winner runs a raw figure of
// 40 on a variant of 60.
constexpr std::pair<int, int> kDirtTimes[] = {
    {880, 4660},   {990, 5260},   {1100, 5880},  {1210, 6520},  {1320, 7140},
    {1430, 7790},  {1540, 8440},  {1760, 9840},  {1830, 10260}, {1870, 10490},
    {1980, 11200}, {2090, 11900}, {2200, 12550}, {2420, 13950}, {2640, 15250}};

// Raw figure points a horse is off its peak at an age, by month of the year.
int AgeCurve(int age, int month, bool iron) {
  // The curve climbs without a large jump from year to year: a two-year-old goes from -20 in
  // January to -15 in December, a three-year-old from -12 to -4, then come -2 at four and 0 at
  // five.
  if (age <= 2) return -20 + (month - 1) / 2;
  if (age == 3) return -12 + (month - 1) * 8 / 11;
  if (age <= 5) return age == 4 ? -2 : 0;
  static constexpr int kDecline[] = {-2, -6, -10, -15, -20};  // ages 6..10
  // Past ten the loss grows by 5 points a year, so a horse of 12 is 30 points below its peak, or
  // 15 if it is one of the iron ones.
  int drop = age <= 10 ? kDecline[age - 6] : -20 - 5 * (age - 10);
  if (iron) drop /= 2;
  return drop;
}

// Rounds down for negative numbers as well: -5 by 8 gives -1, where plain division gives 0. The
// divisor must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int BucketOf(int level) {
  return std::clamp(FloorDiv(level - kBucketLow, kBucketWidth), 0, kBuckets - 1);
}
int BucketCentre(int bucket) { return kBucketLow + bucket * kBucketWidth + kBucketWidth / 2; }

// The clamp comes before the encoding so that a real value fills bytes 0 to 240 and cannot be
// mistaken for kMissing.
uint8_t Excess(int raw) { return EncodeExcess120(std::clamp(raw, -120, 120)); }

// Gives hundredths of a second. Between two table rows the time is interpolated: 1375 yards lies
// halfway from 1320 to 1430, so it takes 7140 + 650 * 55 / 110 = 7465. Outside the table the end
// row is scaled in proportion. Jump races use a flat speed instead, 15 yards a second below 5000
// yards and 13.5 from there on.
int WinningTime(int yards, int surface_code, bool jump) {
  if (jump) return yards * 10000 / (yards >= 5000 ? 1350 : 1500);
  int t;
  const auto* table = kDirtTimes;
  const size_t n = std::size(kDirtTimes);
  if (yards <= table[0].first) {
    t = table[0].second * yards / table[0].first;
  } else if (yards >= table[n - 1].first) {
    t = table[n - 1].second * yards / table[n - 1].first;
  } else {
    // The search needs no end test, because the two branches above have already taken distances at
    // or beyond the ends of the table. Starting at 1 guarantees a row before the one found.
    size_t i = 1;
    while (table[i].first < yards) ++i;
    const auto [y0, t0] = table[i - 1];
    const auto [y1, t1] = table[i];
    t = t0 + (t1 - t0) * (yards - y0) / (y1 - y0);
  }
  // Turf times come out 1.5 percent shorter than dirt below a mile and 2 percent shorter from a
  // mile up; surface code 2 comes out 1 percent longer.
  if (surface_code == 1 || surface_code == 3) t = t * (yards < 1760 ? 985 : 980) / 1000;
  if (surface_code == 2) t = t * 1010 / 1000;
  return t;
}

template <size_t N>
uint16_t PickDistance(Rng& rng, const DistanceChoice (&choices)[N]) {
  std::vector<uint32_t> w;
  for (const auto& c : choices) w.push_back(c.weight);
  return choices[rng.Weighted(w)].yards;
}

template <size_t N>
int PickPerMille(Rng& rng, const int (&per_mille)[N]) {
  std::vector<uint32_t> w(std::begin(per_mille), std::end(per_mille));
  return static_cast<int>(rng.Weighted(w));
}

// Circuits whose racing a circuit's horses move to when their own goes dark.
const std::vector<Circuit>& Alternates(int circuit) {
  // Indexed by circuit number, so the rows must stand in the order of the Circuit values. Callers
  // try a row from left to right and usually take the first circuit that is racing, so the nearest
  // choice belongs first. The steeplechase row is empty: its horses have nowhere else to go.
  static const std::vector<Circuit> kAlternates[kCircuitCount] = {
      {kFlorida, kMidAtlantic},               // New York
      {kNewYork, kFlorida, kPennWest},        // Mid-Atlantic
      {kMidAtlantic, kOhioValley},            // western Pennsylvania
      {kMidAtlantic, kNewYork, kFlorida},     // New Jersey
      {kNewYork, kKentucky},                  // Florida
      {kFlorida, kLouisiana, kOhioValley},    // Kentucky
      {kKentucky, kPennWest, kIllinois},      // Ohio valley
      {kKentucky, kOhioValley, kLouisiana},   // Illinois
      {kOklahoma, kIllinois, kLouisiana},     // upper Midwest
      {kKentucky, kTexas, kOklahoma},         // Louisiana
      {kLouisiana, kOklahoma},                // Texas
      {kLouisiana, kKentucky, kTexas},        // Oklahoma and Arkansas
      {kNorCal},                              // southern California
      {kSoCal, kNorthwest},                   // northern California
      {kSoCal, kRockies},                     // Southwest
      {kNorCal, kCanadaWest},                 // Northwest
      {kNorthwest},                           // western Canada
      {kFlorida, kPennWest, kNewYork},        // eastern Canada
      {kSouthwest, kUpperMidwest},            // Rockies
      {kMidAtlantic, kNewYork},               // New England
      {},                                     // steeplechase
  };
  return kAlternates[circuit];
}

// The horse lists: each person lists the horses that ran for them lately, newest
// first (by day, one day's horses by number), reaching back as far as the positions
// of the list file allow. Gives how many last days of the data the lists cover, for
// trainers and for jockeys.
std::pair<int, int> BuildHorseLists(const std::vector<RaceDraft>& races, DayNumber first, DayNumber last,
                                    std::vector<PersonDraft>& trainers, std::vector<PersonDraft>& jockeys) {
  // Expects races whose starters already carry final horse and person numbers, that is, after
  // NumberInKeyOrder. The highest horse number sizes the collector before any start is added.
  uint32_t highest = 0;
  for (const RaceDraft& race : races)
    for (const StarterDraft& s : race.starters) highest = std::max(highest, s.horse);
  HorseListStarts starts(highest);
  for (const RaceDraft& race : races)
    for (const StarterDraft& s : race.starters)
      starts.Add(s.trainer, s.jockey, s.horse, MakeChartKey(race.day, race.track, race.race, 0));
  HorseListPolicy policy;
  policy.order = HorseListPolicy::Order::kByDay;
  policy.fit = HorseListPolicy::Fit::kRecentDays;
  policy.first_day = first;
  policy.last_day = last;
  const int trainer_days = starts.MakeLists(true, trainers, policy);
  return {trainer_days, starts.MakeLists(false, jockeys, policy)};
}

class Simulation {
 public:
  // Keeps a reference to the options, so they must outlive the simulation. The plain seed is kept
  // next to the generator because the schedule, the going and the names are derived from it
  // directly and do not draw from rng_.
  explicit Simulation(const GeneratorOptions& options)
      : options_(options), rng_(options.seed * 0x9E3779B97F4A7C15ull + 0x5A3D1E),
        seed_(options.seed) {}

  SampleDatabase Run();

 private:
  struct Entry {
    uint32_t horse = 0;
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    int perf = 0;
    int tiebreak = 0;
    bool dnf = false;
  };
  // The state of one track's day, shared by its races. It changes as the card goes on: stakes
  // counts the feature events already written, up to a limit of three, and the main track's
  // condition may improve halfway.
  struct CardState {
    const PlannedTrack* track = nullptr;
    DayNumber day = 0;
    int year = 0;
    int month = 0;
    int weekday = 0;
    int races = 0;
    int stakes = 0;
    Going main;
    Going turf;
    bool turf_season = false;

    bool Weekend() const { return weekday == kSaturday || weekday == kSunday; }
    // The last three races of a card are its features.
    bool Feature(int race_number) const { return race_number > races - 3; }
    // How far the track's class level lifts or lowers its pars.
    int TrackAdjust() const { return (track->profile.tier - 40) / 6; }
  };

  void PlanDays();
  void SetUpPeople();
  uint16_t NewPerson(bool trainer, uint8_t circuit, DayNumber from, DayNumber to, bool rookie);
  void RefreshRosters(DayNumber day);
  uint16_t PickTrainer(uint8_t circuit, bool claiming, uint16_t not_this);
  uint16_t PickJockey(uint8_t circuit, bool contender, const std::vector<uint16_t>& taken);

  uint32_t NewHorse(uint8_t circuit, int age, int level, bool maiden, bool jumper, bool shipper,
                    const CardState& card);
  // Lays four blocks of 24 buckets per circuit one after another: juvenile open, juvenile maiden,
  // older open, older maiden. Circuit 2, older, maiden, bucket 5 gives ((2 * 2 + 1) * 2 + 1) * 24
  // + 5 = 269. Called with the circuit count and zeros it gives the total number of pools.
  size_t PoolIndex(int circuit, int group, int maiden, int bucket) const {
    return ((static_cast<size_t>(circuit) * 2 + group) * 2 + maiden) * kBuckets + bucket;
  }
  // The group follows the calendar year, not a birthday. On the first day of a new year the horses
  // already waiting are therefore in the wrong group until MoveJuvenilesUp has run.
  int GroupOf(const Horse& h, int year) const {
    return (!h.jumper && year - h.foal_year <= 2) ? kJuvenile : kOlder;
  }
  void AddToPool(uint32_t id, DayNumber day, int year);
  uint32_t TakeFromPool(size_t pool, size_t position);
  bool ChooseLead(int circuit, int group, int maiden, int lo, int hi, int& bucket);
  void FillFrom(int circuit, int group, int maiden, int centre, int want, std::vector<uint32_t>& field);
  void ReleaseReturning(DayNumber day, int year);
  void SweepPools(DayNumber day, int year);
  void MoveJuvenilesUp(int year);
  bool CircuitActiveSoon(int circuit, DayNumber day) const;

  // What a race is for: its class, course and the size of field it wants.
  struct RacePlan {
    uint8_t circuit = 0;
    int group = kOlder;
    bool juvenile = false;
    bool maiden = false;
    bool jump = false;
    // When this is false no waiting horse suited the race, and centre_bucket is still -1 and must
    // not be used as an index.
    bool have_lead = false;  // written for horses waiting in centre_bucket
    int centre_bucket = -1;
    int lead_level = 0;
    RaceClass kind = RaceClass::kClaiming;
    int digit = 0;
    int ladder_step = -1;
    int par = 0;
    uint16_t yards = 0;
    int surface_code = 0;
    bool star = false;  // taken off the turf
    int want = 0;
    bool OnTurf() const { return surface_code == 1 || surface_code == 3; }
    bool Claiming() const { return kind == RaceClass::kClaiming || kind == RaceClass::kMaidenClaiming; }
  };

  void RunCard(const TrackDay& td);
  void RunRace(CardState& card, int race_number);
  void PlanRace(CardState& card, int race_number, RacePlan& plan);
  void ChooseClass(CardState& card, int race_number, RacePlan& plan);
  void PlanCourse(const CardState& card, RacePlan& plan);
  std::vector<uint32_t> GatherField(const CardState& card, const RacePlan& plan);
  void RunField(CardState& card, int race_number, const RacePlan& plan,
                const std::vector<uint32_t>& field);
  // The steps of RunField, in the order they draw from the generator.
  // The field's trainers and jockeys and how each runs.
  std::vector<Entry> EnterField(const CardState& card, const RacePlan& plan, const Going& going,
                                const std::vector<uint32_t>& field);
  // Who did not finish, then the order past the post.
  void FinishOrder(std::vector<Entry>& entries, bool jump);
  // How the starters' figures are stored.
  struct RaceScoring {
    int par_base = 0;  // subtracted from every figure; 0 without pars
    bool no_partials = false;
  };
  // The race's header and trailer: course, going, class, pars and final time.
  RaceDraft DraftRace(const CardState& card, int race_number, const RacePlan& plan, const Going& going,
                      int winner, RaceScoring& scoring);
  // Official places, figures and beaten margins, in finishing order.
  struct Placings {
    std::vector<int> official;
    std::vector<int> figures;
    std::vector<uint8_t> margins;
  };
  Placings PlaceField(const std::vector<Entry>& entries, uint16_t yards);
  void AddStarters(const std::vector<Entry>& entries, const Placings& placings, const RaceScoring& scoring,
                   RaceDraft& race);
  int Performance(const Horse& h, const CardState& card, int yards, int surface_code, bool wet,
                  uint16_t trainer, uint16_t jockey);
  void AfterRace(uint32_t id, const Entry& e, int official, int figure, bool claiming,
                 uint32_t race_index, int line, const CardState& card);

  void Finish(SampleDatabase& out);
  // The steps of Finish.
  // Gives up the oldest days while the chart file would be too large; the chart
  // records left.
  size_t DropOldestDays();
  // The numbers the races give their horses and people, in order of first appearance.
  struct Numbering {
    std::vector<uint32_t> horse_number;  // by horse id, 0 for a horse that never ran
    std::vector<uint16_t> trainer_number, jockey_number;
    std::vector<uint32_t> by_number;  // horse id by number
    uint32_t horses = 0;
    uint16_t trainers = 0, jockeys = 0;
    size_t second_horses = 0, second_trainers = 0, second_jockeys = 0, second_races = 0;
    // By horse id: the race of its latest and of its first start, its line in that
    // first race, its starts, and whether it was claimed in its latest start.
    std::vector<uint32_t> latest_race, starts, first_race;
    std::vector<uint8_t> first_line, claimed_last;
    // The claims, by race and line, with the claiming trainer's number.
    std::vector<SampleClaim> claims;
  };
  // Numbers the races' starters in place.
  Numbering NumberInKeyOrder();
  void WriteHorseRecords(const Numbering& numbers, DatabaseDraft& contents);
  void AddPreviousStarts(const Numbering& numbers, SampleDatabase& out);
  void NamePeople(uint16_t count, Trade trade, std::vector<PersonDraft>& people) const;
  void Summarise(const Numbering& numbers, size_t records, SampleDatabase& out) const;
  void PickHorsesToTry(const Numbering& numbers, SampleDatabase& out) const;

  const GeneratorOptions& options_;
  // The main simulation draws from this one stream. Adding, removing or moving a draw changes the
  // outcome of everything drawn later, so the same seed then gives a different database.
  Rng rng_;
  uint64_t seed_;

  std::vector<PlannedTrack> tracks_;
  std::vector<TrackDay> schedule_;
  DayNumber first_ = 0;
  DayNumber last_ = 0;
  DayNumber second_run_from_ = 0;
  size_t second_run_days_ = 0;
  std::array<bool, kCircuitCount> present_{};
  std::vector<std::vector<uint8_t>> active_soon_;  // [circuit][day - first_]

  std::vector<Horse> horses_;
  std::vector<std::vector<uint32_t>> pools_;
  std::vector<std::vector<uint32_t>> returning_;  // [day - first_]

  std::vector<Person> trainers_;
  std::vector<Person> jockeys_;
  std::array<Roster, kCircuitCount> trainer_rosters_;
  std::array<Roster, kCircuitCount> jockey_rosters_;
  // The newcomers that RefreshRosters creates for the second run. EnterField uses each of them
  // once and sets the slot back to kNobody, while forced_circuit_ stays set so that no second pair
  // is made.
  uint16_t forced_trainer_ = kNobody;
  uint16_t forced_jockey_ = kNobody;
  int forced_circuit_ = -1;

  std::vector<RaceDraft> races_;
  std::vector<Claim> claims_;
};

// ---------------------------------------------------------------- planning

void Simulation::PlanDays() {
  const DayNumber today = options_.today;
  // The data stop at the day before today, so the last day of racing is complete.
  last_ = static_cast<DayNumber>(today - 1);
  tracks_ = TracksForScale(options_.scale, today);
  const CalendarDate t = DayToDate(today);
  switch (options_.scale) {
    case Scale::kTiny:
      first_ = static_cast<DayNumber>(today - 30);
      second_run_days_ = 3;
      break;
    case Scale::kDemo: {
      // Counting back 18 months can give a month below 1: March gives -15, which two turns of the
      // loop bring to September two years earlier. The day is held to 28 so that the date exists
      // in whatever month results.
      int month = t.month - 18, year = t.year;
      while (month < 1) {
        month += 12;
        --year;
      }
      first_ = DateToDay(year, month, std::min(t.day, 28));
      second_run_days_ = 4;
      break;
    }
    case Scale::kFull:
      first_ = DateToDay(t.year - 12, t.month, std::min(t.day, 28));
      second_run_days_ = 7;
      break;
  }
  schedule_ = BuildSchedule(tracks_, first_, last_, seed_);
  if (options_.scale == Scale::kFull) {
    // Reach back from today until the target number of races, whole days only.
    size_t total = 0, cut = schedule_.size();
    while (cut > 0 && total < kFullScaleRaces) total += schedule_[--cut].races;
    while (cut > 0 && schedule_[cut - 1].day == schedule_[cut].day) total += schedule_[--cut].races;
    // At this point cut is the first card of a racing day, so the erase removes whole days and
    // leaves no day half filled.
    schedule_.erase(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  // Tested before the first and last cards are read; an empty schedule would leave front() without
  // an element.
  if (schedule_.empty()) throw FormatError("no track races in the chosen days");
  first_ = schedule_.front().day;

  // The newest few racing days form the second run.
  size_t distinct = 0;
  DayNumber previous = 0xFFFF;
  // Walks from the newest card to the oldest and stops when enough different days are counted. On
  // leaving the loop second_run_from_ is the oldest racing day of the second run; days without
  // racing are not counted.
  for (size_t i = schedule_.size(); i-- > 0;) {
    if (schedule_[i].day != previous) {
      if (distinct == second_run_days_) break;
      ++distinct;
      previous = schedule_[i].day;
      second_run_from_ = previous;
    }
  }
  // With fewer racing days than wanted, the number really found replaces the target, so the
  // summary reports the true count.
  second_run_days_ = distinct;

  // Must follow the last change to first_, because the day tables below are indexed by the
  // distance from it.
  const size_t span = static_cast<size_t>(last_ - first_) + 1;
  for (const auto& tr : tracks_) present_[tr.profile.circuit] = true;
  active_soon_.assign(kCircuitCount, std::vector<uint8_t>(span, 0));
  for (const auto& td : schedule_) {
    const int c = tracks_[td.track].profile.circuit;
    const size_t at = static_cast<size_t>(td.day - first_);
    // A racing day marks itself and up to 13 days before it. A circuit is thus active soon on a
    // day when it races that day or within the next 13, and the test on at keeps the marking from
    // running before the first day.
    for (size_t back = 0; back < 14 && back <= at; ++back) active_soon_[c][at - back] = 1;
  }
  returning_.assign(span, {});
  pools_.assign(PoolIndex(kCircuitCount, 0, 0, 0), {});
}

bool Simulation::CircuitActiveSoon(int circuit, DayNumber day) const {
  if (!present_[circuit]) return false;
  const size_t at = static_cast<size_t>(day - first_);
  return at < active_soon_[circuit].size() && active_soon_[circuit][at];
}

// ---------------------------------------------------------------- people

uint16_t Simulation::NewPerson(bool trainer, uint8_t circuit, DayNumber from, DayNumber to,
                               bool rookie) {
  auto& people = trainer ? trainers_ : jockeys_;
  auto& roster = trainer ? trainer_rosters_[circuit] : jockey_rosters_[circuit];
  // Stops while ids are still below kNobody, so a valid person can never look like an empty slot.
  if (people.size() >= kNobody - 1) throw FormatError("too many people for the registries");
  Person p;
  p.circuit = circuit;
  // A few big stables and busy riders, many small ones.
  const int rank = static_cast<int>(rng_.Below(48));
  // An established person gets 2400 divided by a rank from 1 to 48, so weights run from 2400 down
  // to 50 and four ranks reach 600, the band with the best skills. Newcomers start at 30 to 220
  // and cannot enter that band.
  p.weight = static_cast<uint16_t>(rookie ? rng_.Range(30, 220) : 2400 / (1 + rank));
  p.skill = static_cast<int8_t>(p.weight >= 600   ? rng_.Range(2, 6)
                                : p.weight >= 150 ? rng_.Range(-1, 4)
                                                  : rng_.Range(-4, 2));
  p.claimer = trainer && rng_.Percent(30);
  p.from = from;
  p.to = to;
  people.push_back(p);
  const auto id = static_cast<uint16_t>(people.size() - 1);
  roster.members.push_back(id);
  return id;
}

void Simulation::SetUpPeople() {
  std::array<size_t, kCircuitCount> races{}, days{};
  std::array<DayNumber, kCircuitCount> last_day{};
  for (const auto& td : schedule_) {
    const int c = tracks_[td.track].profile.circuit;
    races[c] += td.races;
    // Counts the different racing days of a circuit. The second test is needed for the first card,
    // since last_day starts at 0, which is itself a possible day number.
    if (last_day[c] != td.day || days[c] == 0) ++days[c];
    last_day[c] = td.day;
  }
  for (int c = 0; c < kCircuitCount; ++c) {
    if (!present_[c] || days[c] == 0) continue;
    // Estimates starters per racing day at 7.3 runners a race. With 300 races on 20 days that is
    // 300 * 73 / 200 = 109 starts, which leads to 45 jockeys and 218 trainers. The clamps below
    // keep small circuits staffed and large ones within bounds.
    const size_t mounts = races[c] * 73 / (10 * days[c]);
    size_t jockeys = std::clamp<size_t>(mounts * 10 / 24, 18, 600);
    size_t trainers = std::clamp<size_t>(mounts * 2, 30, 3000);
    if (c == kSteeplechase) {
      jockeys = 24;
      trainers = 45;
    }
    const auto circuit = static_cast<uint8_t>(c);
    for (size_t i = 0; i < jockeys; ++i)
      NewPerson(false, circuit, static_cast<DayNumber>(std::max(0, first_ - rng_.Range(0, 5000))),
                static_cast<DayNumber>(std::min(65000, first_ + rng_.Range(60, 4400))), false);
    for (size_t i = 0; i < trainers; ++i)
      NewPerson(true, circuit, static_cast<DayNumber>(std::max(0, first_ - rng_.Range(0, 5000))),
                static_cast<DayNumber>(std::min(65000, first_ + rng_.Range(60, 4400))), false);
  }
}

void Simulation::RefreshRosters(DayNumber day) {
  for (int c = 0; c < kCircuitCount; ++c) {
    if (!present_[c]) continue;
    for (int kind = 0; kind < 2; ++kind) {
      const bool trainer = kind == 1;
      auto& people = trainer ? trainers_ : jockeys_;
      Roster& roster = trainer ? trainer_rosters_[c] : jockey_rosters_[c];
      // Someone who has quit is followed by a newcomer, so the circuit keeps its size.
      const size_t members = roster.members.size();
      // The member count is fixed before the loop because NewPerson appends to the same list;
      // newcomers made here are not examined in this pass.
      for (size_t i = 0; i < members; ++i) {
        Person& p = people[roster.members[i]];
        if (p.to < day && !p.replaced) {
          // Set before NewPerson is called. That call appends to the vector p refers into, which
          // may move it, so p must not be touched afterwards.
          p.replaced = true;
          NewPerson(trainer, static_cast<uint8_t>(c), day,
                    static_cast<DayNumber>(std::min(65000, day + rng_.Range(700, 5000))), true);
        }
      }
      roster.active.clear();
      roster.cumulative.clear();
      roster.claim_cumulative.clear();
      uint64_t sum = 0, claim_sum = 0;
      for (uint16_t id : roster.members) {
        const Person& p = people[id];
        if (p.from > day || p.to < day) continue;
        roster.active.push_back(id);
        sum += p.weight;
        // The two running sums grow in step, one entry each per active person, so an index found
        // in either one points at the same place in active.
        claim_sum += p.weight * (p.claimer ? 5u : 1u);
        roster.cumulative.push_back(sum);
        roster.claim_cumulative.push_back(claim_sum);
      }
    }
  }
  // Runs once, on the first refresh inside the second run. It takes the circuit of the next card,
  // so the newcomers find a race soon. They join the roster after the active lists were rebuilt,
  // which is why EnterField hands them a mount directly instead of waiting for a draw.
  if (day >= second_run_from_ && forced_circuit_ < 0) {
    // Somebody new in the newest days, so the second run of each registry is not empty.
    for (const auto& td : schedule_) {
      if (td.day < day) continue;
      const int c = tracks_[td.track].profile.circuit;
      forced_circuit_ = c;
      const auto circuit = static_cast<uint8_t>(c);
      forced_trainer_ = NewPerson(true, circuit, day, static_cast<DayNumber>(day + 4000), true);
      forced_jockey_ = NewPerson(false, circuit, day, static_cast<DayNumber>(day + 4000), true);
      break;
    }
  }
}

// Draws in proportion to weight: x falls below the total, and upper_bound finds the first running
// sum above it. With weights 5, 1 and 3 the sums are 5, 6 and 9, and x = 5 picks the second
// trainer. After four draws of the unwanted trainer a plain draw decides, so not_this is a
// preference and may still come back.
uint16_t Simulation::PickTrainer(uint8_t circuit, bool claiming, uint16_t not_this) {
  const Roster& r = trainer_rosters_[circuit];
  const auto& cum = claiming ? r.claim_cumulative : r.cumulative;
  if (r.active.empty()) return NewPerson(true, circuit, first_, 0xFFFE, true);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint64_t x = rng_.Next() % cum.back();
    const size_t i = static_cast<size_t>(std::upper_bound(cum.begin(), cum.end(), x) - cum.begin());
    if (r.active[i] != not_this) return r.active[i];
  }
  return r.active[rng_.Below(static_cast<uint32_t>(r.active.size()))];
}

// Gives a jockey who is not yet in taken: first ten weighted draws, then the first free rider in
// roster order, then a new one. The last two steps make the search end even when the popular
// riders are all engaged.
uint16_t Simulation::PickJockey(uint8_t circuit, bool contender, const std::vector<uint16_t>& taken) {
  const Roster& r = jockey_rosters_[circuit];
  auto free = [&](uint16_t id) { return std::find(taken.begin(), taken.end(), id) == taken.end(); };
  if (!r.active.empty()) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      auto draw = [&] {
        const uint64_t x = rng_.Next() % r.cumulative.back();
        return r.active[static_cast<size_t>(
            std::upper_bound(r.cumulative.begin(), r.cumulative.end(), x) - r.cumulative.begin())];
      };
      uint16_t id = draw();
      if (contender) {
        // The live horses get the better riders.
        const uint16_t other = draw();
        if (jockeys_[other].skill > jockeys_[id].skill) id = other;
      }
      if (free(id)) return id;
    }
    for (uint16_t id : r.active)
      if (free(id)) return id;
  }
  return NewPerson(false, circuit, first_, 0xFFFE, true);
}

// ---------------------------------------------------------------- horses and pools

uint32_t Simulation::NewHorse(uint8_t circuit, int age, int level, bool maiden, bool jumper,
                              bool shipper, const CardState& card) {
  Horse h;
  h.circuit = circuit;
  h.home = circuit;
  h.jumper = jumper;
  h.iron = age >= 11;
  h.foal_year = static_cast<uint16_t>(card.year - age);
  h.female = rng_.Percent(jumper ? 25 : 46);
  const int curve = AgeCurve(age, card.month, h.iron);
  // Works back from the level wanted now to the horse's best. Level 30 for a three-year-old in
  // January, where the age curve is -12, gives a peak of 42 before the random part, so the horse
  // runs near 30 today and has room to improve.
  int peak = level - curve + (shipper ? rng_.Bell(30) : rng_.Bell(54));
  if (!shipper && rng_.PerMille(25)) peak += rng_.Range(10, 30);  // now and then a good one
  h.peak = static_cast<int16_t>(std::clamp(peak, -100, 150));
  h.form = static_cast<int16_t>(rng_.Bell(12));
  h.level = static_cast<int16_t>(level + rng_.Bell(15));
  h.maiden = maiden;
  // Marks horses that must have raced before their first race here. They skip the penalty for a
  // debut, and AddPreviousStarts may give them an invented earlier start.
  h.experienced = shipper || age >= 4;
  h.turf_pref = static_cast<int8_t>(rng_.Bell(12) / 2);
  h.synth_pref = static_cast<int8_t>(rng_.Bell(10) / 2);
  h.mud_pref = static_cast<int8_t>(rng_.Bell(12) / 2);
  h.style = static_cast<int8_t>(rng_.Bell(18) / 3);
  h.dist_pref = static_cast<uint16_t>(jumper ? rng_.Range(3520, 6160)
                                      : rng_.Percent(55) ? rng_.Range(1100, 1540)
                                                         : rng_.Range(1700, 2200));
  h.trainer = PickTrainer(circuit, false, kNobody);
  h.record_trainer = h.trainer;
  horses_.push_back(h);
  return static_cast<uint32_t>(horses_.size() - 1);
}

// The pool is worked out from the circuit, group, maiden state and level at this moment. Whoever
// changes the circuit of a waiting horse has to take it out and add it again. Horses join at the
// back, so the front of a pool has in general waited longest.
void Simulation::AddToPool(uint32_t id, DayNumber day, int year) {
  Horse& h = horses_[id];
  pools_[PoolIndex(h.circuit, GroupOf(h, year), h.maiden ? 1 : 0, BucketOf(h.level))].push_back(id);
  h.in_pool = true;
  h.pool_since = day;
}

// Erases in place rather than swapping in the last horse, because the order matters: FillFrom
// favours the front of the pool and PlanCourse reads the front horse's tastes.
uint32_t Simulation::TakeFromPool(size_t pool, size_t position) {
  auto& v = pools_[pool];
  const uint32_t id = v[position];
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(position));
  horses_[id].in_pool = false;
  return id;
}

// A bucket's weight is its number of horses times 4 when its centre lies within lo..hi, times 1 up
// to 16 points outside, and 0 beyond. For 20..60, three horses at centre 48 weigh 12, at 72 they
// weigh 3, and at 80 nothing. If nothing fits, it returns false and leaves bucket as it was.
bool Simulation::ChooseLead(int circuit, int group, int maiden, int lo, int hi, int& bucket) {
  std::vector<uint32_t> weights(kBuckets, 0);
  uint64_t total = 0;
  for (int b = 0; b < kBuckets; ++b) {
    const size_t n = pools_[PoolIndex(circuit, group, maiden, b)].size();
    const int centre = BucketCentre(b);
    const int fit = centre >= lo && centre <= hi ? 4 : (centre >= lo - 16 && centre <= hi + 16) ? 1 : 0;
    weights[b] = static_cast<uint32_t>(n) * static_cast<uint32_t>(fit);
    total += weights[b];
  }
  if (total == 0) return false;
  bucket = static_cast<int>(rng_.Weighted(weights));
  return true;
}

void Simulation::FillFrom(int circuit, int group, int maiden, int centre, int want,
                          std::vector<uint32_t>& field) {
  // The chance, in per mille, of looking first 0, 1, 2 or 3 buckets from the centre, so most
  // rivals come from the same class or the next one.
  static constexpr int kRingPerMille[] = {550, 330, 100, 20};
  for (int slot = 0; slot < want; ++slot) {
    const int ring = PickPerMille(rng_, kRingPerMille);
    const int side = rng_.Below(2) ? 1 : -1;
    bool taken = false;
    // Try the drawn distance first, then widen; the nearest classes are the usual rivals.
    for (int step = 0; step <= 6 && !taken; ++step) {
      // Visits the distances 0 to 3 once each, outward from the drawn one and then back inward. A
      // draw of 1 tries 1, 2, 3, 0; a draw of 2 tries 2, 3, 1, 0. The next step gives a negative
      // distance and ends the search.
      const int distance = step <= 3 - ring ? ring + step : 3 - step;
      if (distance < 0) break;
      for (int s : {side, -side}) {
        const int b = centre + s * distance;
        if (b < 0 || b >= kBuckets) continue;
        auto& v = pools_[PoolIndex(circuit, group, maiden, b)];
        if (v.empty()) continue;
        // The front horse is taken about two times in three; otherwise the place is drawn from the
        // whole bucket, so fields do not simply follow the order of arrival.
        const size_t pos = rng_.Percent(65) ? 0 : rng_.Below(static_cast<uint32_t>(v.size()));
        field.push_back(TakeFromPool(PoolIndex(circuit, group, maiden, b), pos));
        taken = true;
        break;
      }
    }
    // An empty search means that no bucket within three of the centre holds a horse, and the
    // remaining slots would fare no better. The field can therefore come back shorter than want,
    // and the caller has to check its size.
    if (!taken) return;
  }
}

// Puts the horses due on this day back into the pools. The circuit is settled first, since
// AddToPool files a horse under it: first a possible return home, then a move away from a circuit
// that is about to be idle.
void Simulation::ReleaseReturning(DayNumber day, int year) {
  auto& list = returning_[static_cast<size_t>(day - first_)];
  for (uint32_t id : list) {
    Horse& h = horses_[id];
    if (h.retired) continue;
    if (h.circuit != h.home && CircuitActiveSoon(h.home, day) && rng_.Percent(70)) {
      // Back home for the new meet, usually with the trainer it left with.
      h.circuit = h.home;
      if (trainers_[h.trainer].circuit != h.home && rng_.Percent(50))
        h.trainer = PickTrainer(h.home, false, h.trainer);
    }
    // The first listed neighbour that is racing is the one considered, and one horse in four stays
    // behind anyway. Home is left unchanged, so the test above can bring the horse back later,
    // unlike the move in SweepPools.
    if (!h.jumper && !CircuitActiveSoon(h.circuit, day)) {
      for (Circuit alt : Alternates(h.circuit)) {
        if (!CircuitActiveSoon(alt, day)) continue;
        if (rng_.Percent(75)) {
          h.circuit = alt;
          if (rng_.Percent(50)) h.trainer = PickTrainer(alt, false, h.trainer);
        }
        break;
      }
    }
    AddToPool(id, day, year);
  }
  list.clear();
  list.shrink_to_fit();
}

void Simulation::SweepPools(DayNumber day, int year) {
  for (size_t p = 0; p < pools_.size(); ++p) {
    auto& v = pools_[p];
    // Horses that move are collected apart and added after this pool's loop. Adding them at once
    // could append to the vector being walked and invalidate the loop.
    std::vector<uint32_t> keep;
    std::vector<uint32_t> moved;
    keep.reserve(v.size());
    for (uint32_t id : v) {
      Horse& h = horses_[id];
      const int waited = day - h.pool_since;
      const int retire_after = h.jumper ? 420 : 330;
      // With a sweep every 30 days, a horse past its limit faces an even chance of retirement at
      // each one, so long waits end at scattered times and not all on one day.
      if (waited > retire_after && rng_.Percent(50)) {
        h.retired = true;
        h.in_pool = false;
        continue;
      }
      if (h.circuit != h.home && CircuitActiveSoon(h.home, day) && rng_.Percent(70)) {
        h.circuit = h.home;
        moved.push_back(id);
        continue;
      }
      if (!h.jumper && waited > 75 && CircuitActiveSoon(h.circuit, day) && rng_.Percent(40)) {
        // Not wanted where it races: try the circuits nearby, for good.
        bool moved_on = false;
        for (Circuit alt : Alternates(h.circuit)) {
          if (!CircuitActiveSoon(alt, day)) continue;
          h.circuit = alt;
          h.home = alt;
          h.trainer = PickTrainer(alt, false, h.trainer);
          moved_on = true;
          break;
        }
        if (moved_on) {
          moved.push_back(id);
          continue;
        }
      }
      keep.push_back(id);
    }
    v.swap(keep);
    for (uint32_t id : moved) {
      // AddToPool restarts the waiting time, so the old date is put back. Without this a horse
      // moved from pool to pool would look freshly arrived and put off its retirement.
      const DayNumber since = horses_[id].pool_since;
      AddToPool(id, day, year);
      horses_[id].pool_since = since;
    }
  }
}

// Has to run at the change of year before horses are added or taken, so that pools agree with
// GroupOf again. The unraced horses that have reached four are removed from the older maidens
// first; then the former juveniles are appended behind the horses already waiting, each in the
// same bucket and maiden state.
void Simulation::MoveJuvenilesUp(int year) {
  for (int c = 0; c < kCircuitCount; ++c)
    for (int b = 0; b < kBuckets; ++b) {
      // Unraced horses turning four never make it to the races.
      auto& older = pools_[PoolIndex(c, kOlder, 1, b)];
      std::erase_if(older, [&](uint32_t id) {
        Horse& h = horses_[id];
        if (h.starts > 0 || h.experienced || year - h.foal_year < 4) return false;
        h.retired = true;
        h.in_pool = false;
        return true;
      });
      for (int m = 0; m < 2; ++m) {
        auto& from = pools_[PoolIndex(c, kJuvenile, m, b)];
        auto& to = pools_[PoolIndex(c, kOlder, m, b)];
        to.insert(to.end(), from.begin(), from.end());
        from.clear();
      }
    }
}

// ---------------------------------------------------------------- racing

void Simulation::RunCard(const TrackDay& td) {
  CardState card;
  card.track = &tracks_[td.track];
  card.day = td.day;
  const CalendarDate date = DayToDate(td.day);
  card.year = date.year;
  card.month = date.month;
  card.weekday = td.day % 7;
  card.races = td.races;
  card.main = DayGoing(*card.track, td.day, false, seed_);
  card.turf = DayGoing(*card.track, td.day, true, seed_);
  const TrackProfile& p = card.track->profile;
  // Month and day as one number, so that seasons can be compared directly: 410 is 10 April and
  // 1120 is 20 November. Tracks in the northern climate have turf racing between those days; other
  // tracks with a turf course have it all year.
  const int md = date.month * 100 + date.day;
  card.turf_season = p.turf != 0 && (p.climate != Climate::kNorth || (md >= 410 && md <= 1120));
  if (p.turf_only || p.jump) card.turf_season = true;
  if (!p.jump) {
    // Unraced horses join the barns all the time: a few for every card.
    const int per_mille = td.races * 7 * 45;  // about 4.5 in 100 starts
    // The fraction is settled by a draw so that the average comes out right. Nine races give 2835
    // per mille, which means two new horses and a third with a chance of 835 in 1000.
    int crop = per_mille / 1000 + (rng_.PerMille(per_mille % 1000) ? 1 : 0);
    // Late in the year only two-year-olds come, so that debuts fall at two or three.
    static constexpr int kJuvenileCropPercent[13] = {0, 5, 5, 10, 25, 40, 45, 45, 45, 60, 100, 100, 100};
    const auto circuit = static_cast<uint8_t>(p.circuit);
    for (; crop > 0; --crop) {
      const bool juvenile = rng_.Percent(kJuvenileCropPercent[card.month]);
      const int level = p.tier - 10 + (juvenile ? -12 : 0) + rng_.Bell(40);
      const uint32_t id = NewHorse(circuit, juvenile ? 2 : 3, level, true, false, false, card);
      AddToPool(id, td.day, card.year);
    }
  }
  for (int r = 1; r <= td.races; ++r) {
    // A wet track dries out as the afternoon goes on.
    if (r == td.races / 2 + 1 && (card.main.condition == 2 || card.main.condition == 3) &&
        rng_.Percent(30))
      card.main.condition = 1;
    RunRace(card, r);
  }
}

int Simulation::Performance(const Horse& h, const CardState& card, int yards, int surface_code,
                            bool wet, uint16_t trainer, uint16_t jockey) {
  // The result is on the raw figure scale, the same as a horse's level and a race's par, so the
  // three can be compared and subtracted directly.
  const int age = card.year - h.foal_year;
  int p = h.peak + AgeCurve(age, card.month, h.iron) + h.form;
  p += (trainers_[trainer].skill + jockeys_[jockey].skill) / 2;
  // One surface preference applies: turf, then surface code 2, and the mud preference is reached
  // only on the remaining main track when it is wet. The turf preference counts double.
  if (surface_code == 1 || surface_code == 3) p += h.turf_pref * 2;
  else if (surface_code == 2) p += h.synth_pref;
  else if (wet) p += h.mud_pref;
  // Being off the favourite distance costs a point for each full 60 yards, or 200 for jumpers, up
  // to 15. A horse that prefers 1320 yards loses 550 / 60 = 9 points over 1870.
  p -= std::min(15, std::abs(yards - h.dist_pref) / (h.jumper ? 200 : 60));
  if (h.starts == 0 && !h.experienced) p -= rng_.Range(0, 8);  // green first time out
  if (h.last_start != 0 && card.day - h.last_start > 90) p -= rng_.Range(0, 8);
  p += rng_.Bell(36);
  if (rng_.PerMille(60)) p -= rng_.Range(12, 45);  // a troubled trip
  if (rng_.PerMille(12)) p -= rng_.Range(40, 90);  // eased
  return p;
}

// The order is fixed: planning looks at horses still waiting in the pools, gathering takes them
// out, and running sends the survivors to returning_. Planning after gathering would judge the
// race by horses already gone.
void Simulation::RunRace(CardState& card, int race_number) {
  RacePlan plan;
  PlanRace(card, race_number, plan);
  const std::vector<uint32_t> field = GatherField(card, plan);
  RunField(card, race_number, plan, field);
}

// Fills the plan from the general to the particular: who may run, which level the race is aimed
// at, then class and par, then course, distance and field size. Each step reads what the earlier
// ones have set.
void Simulation::PlanRace(CardState& card, int race_number, RacePlan& plan) {
  const TrackProfile& tp = card.track->profile;
  const auto circuit = static_cast<uint8_t>(tp.circuit);
  const int tier = tp.tier;
  const bool jump = tp.jump;
  const bool weekend = card.Weekend();
  const bool feature = card.Feature(race_number);
  const auto& ladder = ClaimingLadder();
  const int track_adjust = card.TrackAdjust();
  plan.circuit = circuit;
  plan.jump = jump;

  // Who the race is for.
  bool& juvenile = plan.juvenile;
  if (!jump) {
    const int from_month = tier >= 40 ? 5 : 6;
    static constexpr int kJuvenilePercent[13] = {0, 0, 0, 0, 0, 5, 8, 11, 13, 15, 15, 15, 15};
    int share = card.month >= from_month ? kJuvenilePercent[card.month] : 0;
    if (tier < 20) share /= 2;
    juvenile = rng_.Percent(share);
  }
  plan.group = juvenile ? kJuvenile : kOlder;
  const int group = plan.group;
  bool& maiden = plan.maiden;
  if (jump) {
    maiden = rng_.Percent(25);
  } else if (juvenile) {
    size_t open = 0;
    for (int b = 0; b < kBuckets; ++b) open += pools_[PoolIndex(circuit, kJuvenile, 0, b)].size();
    // With fewer than six juvenile winners waiting, an open race would find no field, so the race
    // is then a maiden race without a draw.
    maiden = open < 6 || rng_.Percent(75);
  } else {
    // More maiden races when few winners are waiting for a race, so more graduate.
    size_t open = 0, maidens = 0;
    for (int b = 0; b < kBuckets; ++b) {
      open += pools_[PoolIndex(circuit, kOlder, 0, b)].size();
      maidens += pools_[PoolIndex(circuit, kOlder, 1, b)].size();
    }
    int share = card.month <= 6 ? 24 : 18;
    if (open < 60) share += 7;
    if (maidens > open) share += 5;
    maiden = rng_.Percent(share);
  }

  // The class is then chosen for the horse the race is written for.
  const int juvenile_adjust = juvenile ? -12 : 0;
  // The classes this track can write; jump races go by a scale of their own.
  const int lowest_par = jump ? -10 : ladder[tp.claim_low].par + track_adjust - 14 + juvenile_adjust;
  // The better the track, the better the races it may write: tier 50 allows a par of up to 100 for
  // older horses and 88 for juveniles.
  const int highest_par = jump ? 60 : std::min(120, tier + 50 + juvenile_adjust);
  int& centre_bucket = plan.centre_bucket;
  bool& have_lead = plan.have_lead;
  if (!maiden && !juvenile && feature && weekend && rng_.Percent(55)) {
    // The weekend's feature races are written for the best horses on the grounds.
    int seen = 0;
    for (int b = BucketOf(highest_par); b >= BucketOf(tier); --b) {
      seen += static_cast<int>(pools_[PoolIndex(circuit, group, 0, b)].size());
      if (seen >= 4) {
        // Aims one bucket above the point where four horses have been counted from the top. With 1
        // horse in bucket 17, 2 in 16 and 3 in 15, the count passes four at 15 and the centre
        // becomes 16. The step down that follows must stop at b at the latest, because b itself
        // held horses that completed the count.
        centre_bucket = std::min(kBuckets - 1, b + 1);
        while (pools_[PoolIndex(circuit, group, 0, centre_bucket)].empty()) --centre_bucket;
        have_lead = true;
        break;
      }
    }
  }
  if (!have_lead)
    have_lead = ChooseLead(circuit, group, maiden ? 1 : 0, lowest_par, highest_par, centre_bucket);
  int& lead_level = plan.lead_level;
  if (have_lead) {
    lead_level = BucketCentre(centre_bucket) + rng_.Range(-3, 3);
  } else if (jump) {
    lead_level = maiden ? rng_.Range(0, 16) : rng_.Range(8, 40);
  } else {
    // Nobody suitable is waiting: the race goes to newcomers near the track's middle.
    lead_level = maiden ? tier - 6 + juvenile_adjust + rng_.Bell(30) : tier - 10 + rng_.Bell(36);
  }
  // Lets the target go 8 points beyond the track's range, so that a lead from a bordering bucket
  // keeps some of its difference.
  lead_level = std::clamp(lead_level, lowest_par - 8, highest_par + 8);

  ChooseClass(card, race_number, plan);
  PlanCourse(card, plan);
}

void Simulation::ChooseClass(CardState& card, int race_number, RacePlan& plan) {
  const TrackProfile& tp = card.track->profile;
  const int tier = tp.tier;
  const bool jump = tp.jump;
  const bool weekend = card.Weekend();
  const bool feature = card.Feature(race_number);
  const auto& ladder = ClaimingLadder();
  const int track_adjust = card.TrackAdjust();
  const bool juvenile = plan.juvenile;
  const bool maiden = plan.maiden;
  const int lead_level = plan.lead_level;
  const int juvenile_adjust = juvenile ? -12 : 0;
  RaceClass& kind = plan.kind;
  int& digit = plan.digit;
  int& ladder_step = plan.ladder_step;
  int& par = plan.par;
  // Finds the claiming step whose adjusted par is closest to the target. A tie keeps the lower
  // step, because a later one must be strictly closer. If top lies below the track's lowest step,
  // that lowest step is returned.
  auto nearest_step = [&](int target, int offset, int top) {
    int best = tp.claim_low, best_gap = 1 << 30;
    for (int i = tp.claim_low; i <= top; ++i) {
      const int gap = std::abs(ladder[i].par + track_adjust + offset - target);
      if (gap < best_gap) {
        best_gap = gap;
        best = i;
      }
    }
    return best;
  };
  if (jump) {
    // Jump races carry no pars; their classes go by the usual jump conditions.
    if (maiden) {
      kind = RaceClass::kMaidenSpecial;
    } else if (lead_level >= 30) {
      kind = rng_.Percent(15) ? RaceClass::kHandicap : RaceClass::kStakes;
      digit = lead_level >= 44 ? 1 : lead_level >= 38 ? 2 : lead_level >= 34 ? 3 : 0;
    } else if (lead_level >= 18) {
      kind = RaceClass::kAllowance;
      digit = lead_level >= 24 ? 2 : 1;
    } else {
      kind = RaceClass::kClaiming;
      ladder_step = rng_.Range(tp.claim_low, tp.claim_high);
    }
    par = lead_level;
  } else if (maiden) {
    // A maiden near the track's own level runs in a special; a weaker one goes into a claiming
    // race, whose par is set 14 points below the open claiming race at the same price.
    if (lead_level >= tier - 8 + juvenile_adjust) {
      kind = RaceClass::kMaidenSpecial;
      par = tier + juvenile_adjust;
    } else {
      kind = RaceClass::kMaidenClaiming;
      ladder_step = nearest_step(lead_level + 2, -14 + juvenile_adjust,
                                 std::max(tp.claim_low, tp.claim_high - 2));
      par = ladder[ladder_step].par + track_adjust - 14 + juvenile_adjust;
    }
  } else if (juvenile) {
    if (lead_level >= tier + 14 + juvenile_adjust && (weekend || rng_.Percent(20)) && feature &&
        card.stakes < 3) {
      kind = RaceClass::kStakes;
      const int over = lead_level - tier - juvenile_adjust;
      // A smaller digit is the higher grade, and 0 means none. Both the track's tier and the lead
      // horse's margin over it must reach the limits, so a small track writes no graded race
      // however good its horses are.
      digit = (tier >= 60 && over >= 40) ? 1 : (tier >= 50 && over >= 32) ? 2
              : (tier >= 44 && over >= 26) ? 3 : 0;
      par = tier + 28 + 6 * (digit == 0 ? 0 : 4 - digit) + juvenile_adjust;
      ++card.stakes;
    } else {
      kind = RaceClass::kAllowance;
      digit = 1;
      par = tier + 8 + juvenile_adjust;
    }
  } else if (lead_level >= tier + 16 && feature && card.stakes < 3 &&
             (weekend ? rng_.Percent(75) : rng_.Percent(15))) {
    const int over = lead_level - tier;
    digit = (tier >= 66 && over >= 34) ? 1 : (tier >= 56 && over >= 28) ? 2
            : (tier >= 44 && over >= 23) ? 3 : 0;
    kind = digit == 0 && rng_.Percent(25) ? RaceClass::kHandicap : RaceClass::kStakes;
    // The grade lifts a stakes par by 21, 14 or 7 points for digits 1, 2 and 3. At tier 66 a lead
    // level of 92 is 26 over, which gives digit 3 and a par of 66 + 22 + 7 = 95.
    par = kind == RaceClass::kHandicap ? tier + 20 : tier + 22 + 7 * (digit == 0 ? 0 : 4 - digit);
    ++card.stakes;
  } else if (lead_level >= tier + 4) {
    const int over = lead_level - tier;
    if (rng_.Percent(3)) {
      kind = RaceClass::kHandicap;
      par = tier + 24;
    } else if (rng_.Percent(20)) {
      kind = RaceClass::kOptionalClaiming;
      ladder_step = tp.claim_high;
      par = tier + 20;
    } else {
      kind = RaceClass::kAllowance;
      // For an allowance race the digit rises with quality, the reverse of a stakes grade: less
      // than 10 points over the tier gives 1 and a par of tier + 8, and each further digit adds 5.
      digit = over < 10 ? 1 : over < 16 ? 2 : 3;
      par = tier + 8 + 5 * (digit - 1);
    }
  } else {
    ladder_step = nearest_step(lead_level - 2, 0, tp.claim_high);
    kind = rng_.Percent(4) ? RaceClass::kStarter : RaceClass::kClaiming;
    par = ladder[ladder_step].par + track_adjust + (kind == RaceClass::kStarter ? 5 : 0);
  }
  // The upper limit equals the largest value Excess can store. The par written to the race is then
  // the same par that is subtracted from the figures, and adding it back gives the original
  // figure.
  par = std::clamp(par, -100, 120);
}

void Simulation::PlanCourse(const CardState& card, RacePlan& plan) {
  const TrackProfile& tp = card.track->profile;
  const int tier = tp.tier;
  const bool jump = plan.jump;
  const bool juvenile = plan.juvenile;
  const RaceClass kind = plan.kind;
  // Points into horses_ at the front horse of the chosen bucket, whose tastes decide course and
  // distance. It is used before any horse is created, so it stays valid; with no lead the tastes
  // are drawn instead.
  const Horse* lead = nullptr;
  if (plan.have_lead) {
    const auto& bucket = pools_[PoolIndex(plan.circuit, plan.group, plan.maiden ? 1 : 0, plan.centre_bucket)];
    if (!bucket.empty()) lead = &horses_[bucket.front()];
  }
  int& surface_code = plan.surface_code;
  surface_code = tp.artificial_main ? 2 : 0;
  bool& star = plan.star;
  uint16_t& yards = plan.yards;
  const int lead_turf = lead ? lead->turf_pref : rng_.Bell(12) / 2;
  const int lead_distance = lead ? lead->dist_pref : (rng_.Percent(55) ? 1320 : 1870);
  if (jump) {
    surface_code = 1;
    yards = rng_.Percent(25) ? PickDistance(rng_, kTimber) : PickDistance(rng_, kHurdles);
  } else {
    bool turf = false;
    if (card.turf_season && !juvenile) {
      turf = tp.turf_only || (lead_turf >= 2 ? rng_.Percent(75) : rng_.Percent(18));
    } else if (card.turf_season && juvenile && card.month >= 8) {
      turf = rng_.Percent(15);
    }
    const bool route = juvenile ? (card.month >= 9 && rng_.Percent(30)) : lead_distance >= 1650;
    if (turf) {
      yards = route ? PickDistance(rng_, kTurfRoutes) : PickDistance(rng_, kTurfSprints);
      if (juvenile && route) yards = PickDistance(rng_, kJuvenileRoutes);
      surface_code = tp.turf == 2 && rng_.Percent(30) ? 3 : 1;
      // A race taken off the turf keeps its turf distance but changes its surface code. OnTurf
      // then answers false, so the field size, the going and the wet-track rule all follow the
      // main track.
      if (card.turf.off_turf && !tp.turf_only) {
        surface_code = tp.artificial_main ? 2 : 0;
        star = true;
      }
    } else if (juvenile) {
      yards = route ? PickDistance(rng_, kJuvenileRoutes) : PickDistance(rng_, kJuvenileSprints);
    } else if (tier < 40) {
      yards = route ? PickDistance(rng_, kSmallRoutes) : PickDistance(rng_, kSmallSprints);
    } else {
      yards = route ? PickDistance(rng_, kDirtRoutes) : PickDistance(rng_, kDirtSprints);
    }
  }
  // A mile and a quarter and more is for the better races.
  const bool open_class = kind == RaceClass::kAllowance || kind == RaceClass::kOptionalClaiming ||
                          kind == RaceClass::kHandicap || kind == RaceClass::kStakes;
  if (!jump && yards >= 2200 && !open_class) yards = PickDistance(rng_, kSmallRoutes);
  // The line above has already sent the lesser classes back to shorter routes. Of what is left,
  // allowance and optional claiming races stop at 2200 yards, and the mile and a half stays with
  // stakes and handicaps.
  if (!jump && yards >= 2640 && kind != RaceClass::kStakes && kind != RaceClass::kHandicap)
    yards = 2200;
  // ---- the field
  int& want = plan.want;
  const bool on_turf = plan.OnTurf();
  if (jump) {
    want = 5 + PickPerMille(rng_, kJumpFieldPerMille);
  } else {
    want = 5 + PickPerMille(rng_, kFieldPerMille);
    const int cap = tier >= 60 ? (on_turf ? 14 : 16) : (on_turf ? 12 : 14);
    // A field over the cap is drawn again from the top four sizes rather than cut to the cap, so
    // large fields do not pile up at one number.
    if (want > cap) want = rng_.Range(cap - 3, cap);
    if (star) want = std::max(5, want - rng_.Range(1, 4));  // scratches when it comes off the turf
  }
}

std::vector<uint32_t> Simulation::GatherField(const CardState& card, const RacePlan& plan) {
  const TrackProfile& tp = card.track->profile;
  const auto circuit = static_cast<uint8_t>(tp.circuit);
  const bool jump = tp.jump;
  const bool maiden = plan.maiden;
  const bool juvenile = plan.juvenile;
  const int group = plan.group;
  const int want = plan.want;
  const int par = plan.par;
  const bool have_lead = plan.have_lead;
  const int centre_bucket = plan.centre_bucket;
  const int lead_level = plan.lead_level;
  // Horses come from the circuit's own pools, then for open races from neighbouring circuits, and
  // last from new horses. Whatever the pools hold, the finished field has at least five runners,
  // so the later steps can use its first entry without a test.
  std::vector<uint32_t> field;
  int newcomers = 0;
  if (maiden && !jump) {
    size_t waiting = 0;
    for (int b = 0; b < kBuckets; ++b) waiting += pools_[PoolIndex(circuit, group, 1, b)].size();
    // Places kept free for horses making their first start here. When the waiting maidens would
    // not fill six such fields, up to two places are kept; otherwise there is at most one.
    newcomers = waiting < static_cast<size_t>(6 * want) ? rng_.Range(0, 2) : (rng_.Percent(30) ? 1 : 0);
  }
  if (have_lead) FillFrom(circuit, group, maiden ? 1 : 0, centre_bucket, want - newcomers, field);
  const int minimum = 5;
  if (!maiden && static_cast<int>(field.size()) < minimum) {
    // Short of runners: horses ship in from the circuits nearby.
    const int fill_to = minimum + rng_.Range(0, 2);
    const int centre = have_lead ? centre_bucket : BucketOf(lead_level);
    for (Circuit alt : Alternates(circuit)) {
      if (!present_[alt] || static_cast<int>(field.size()) >= fill_to) continue;
      const size_t before = field.size();
      FillFrom(alt, group, 0, centre, fill_to - static_cast<int>(field.size()), field);
      for (size_t i = before; i < field.size(); ++i) {
        Horse& h = horses_[field[i]];
        // Changed after FillFrom has taken the horse out of its old pool. Home stays as it was, so
        // the visitor can go back when its own circuit races.
        h.circuit = circuit;
        if (rng_.Percent(50)) h.trainer = PickTrainer(circuit, false, h.trainer);
      }
    }
  }
  // Maiden races are filled up to the full size wanted, since new maidens can always be supplied.
  // Open races are topped up to only five to seven runners, which limits how many ready-made
  // winners have to be invented.
  if (maiden) {
    while (static_cast<int>(field.size()) < want) {
      // Debuts come at two or three; early in the data some maidens have run before.
      const bool early = card.day < first_ + 120;
      const int age = jump ? rng_.Range(4, 6) : juvenile ? 2 : (early && rng_.Percent(30)) ? 4 : 3;
      field.push_back(NewHorse(circuit, age, par + rng_.Bell(12), true, jump, early && age >= 3, card));
    }
  } else if (static_cast<int>(field.size()) < minimum) {
    // Horses that raced before the data begin, or elsewhere, ship in to fill the race.
    const int fill_to = minimum + rng_.Range(0, 2);
    static constexpr int kShipperAgePerMille[] = {140, 240, 220, 160, 100, 70, 40, 20, 10};
    while (static_cast<int>(field.size()) < fill_to) {
      int age;
      if (jump) age = rng_.Range(5, 10);
      else if (juvenile) age = 2;
      else if (rng_.PerMille(4)) age = rng_.Range(11, 14);
      else age = 3 + PickPerMille(rng_, kShipperAgePerMille);
      field.push_back(NewHorse(circuit, age, par + rng_.Bell(18), false, jump, true, card));
    }
  }
  return field;
}

void Simulation::RunField(CardState& card, int race_number, const RacePlan& plan,
                          const std::vector<uint32_t>& field) {
  // Chosen from the final surface code, so a race moved off the turf gets the main track's
  // condition and variant.
  const Going& going = plan.OnTurf() ? card.turf : card.main;
  std::vector<Entry> entries = EnterField(card, plan, going, field);
  FinishOrder(entries, card.track->profile.jump);
  RaceScoring scoring;
  RaceDraft race = DraftRace(card, race_number, plan, going, entries.front().perf, scoring);
  // Taken before the race is appended, so it is the index this race will have in races_.
  const uint32_t race_index = static_cast<uint32_t>(races_.size());
  const Placings placings = PlaceField(entries, plan.yards);
  AddStarters(entries, placings, scoring, race);
  races_.push_back(std::move(race));
  // Runs once the race is stored, because AfterRace changes the horses' level, trainer and maiden
  // state for their next start. Going through the lines in order also keeps claims_ sorted.
  for (size_t i = 0; i < entries.size(); ++i)
    AfterRace(entries[i].horse, entries[i], placings.official[i], placings.figures[i], plan.Claiming(),
              race_index, static_cast<int>(i) + 1, card);
}

std::vector<Simulation::Entry> Simulation::EnterField(const CardState& card, const RacePlan& plan,
                                                      const Going& going,
                                                      const std::vector<uint32_t>& field) {
  const auto circuit = static_cast<uint8_t>(card.track->profile.circuit);
  const int par = plan.par;
  const bool wet = !plan.OnTurf() && (going.condition == 2 || going.condition == 3 || going.condition == 6);
  std::vector<Entry> entries;
  std::vector<uint16_t> riders;
  entries.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    Horse& h = horses_[field[i]];
    Entry e;
    e.horse = field[i];
    if (rng_.PerMille(10)) h.trainer = PickTrainer(circuit, false, h.trainer);  // private sale
    // The first runner entered on this circuit in the second run gets the new trainer, after which
    // the slot is empty. This guarantees that a trainer appears there for the first time.
    if (forced_circuit_ == circuit && card.day >= second_run_from_) {
      if (forced_trainer_ != kNobody) {
        h.trainer = forced_trainer_;
        forced_trainer_ = kNobody;
      }
    }
    e.trainer = h.trainer;
    const bool contender = h.level >= par - 4;
    // The new jockey comes first, then in about half the cases the horse's latest rider. That
    // rider must belong to this circuit, still be working on the day and have no mount in this
    // race yet; otherwise PickJockey finds someone.
    if (forced_circuit_ == circuit && card.day >= second_run_from_ && forced_jockey_ != kNobody) {
      e.jockey = forced_jockey_;
      forced_jockey_ = kNobody;
    } else if (h.jockey != kNobody && jockeys_[h.jockey].circuit == circuit &&
               jockeys_[h.jockey].to >= card.day &&
               std::find(riders.begin(), riders.end(), h.jockey) == riders.end() &&
               rng_.Percent(55)) {
      e.jockey = h.jockey;
    } else {
      e.jockey = PickJockey(circuit, contender, riders);
    }
    // Recorded before the next horse is handled; both the test for the latest rider and PickJockey
    // use this list to keep a jockey from riding twice in one race.
    riders.push_back(e.jockey);
    e.perf = Performance(h, card, plan.yards, plan.surface_code, wet, e.trainer, e.jockey);
    e.tiebreak = static_cast<int>(rng_.Below(1 << 20));
    entries.push_back(e);
  }
  return entries;
}

void Simulation::FinishOrder(std::vector<Entry>& entries, bool jump) {
  const int dnf_per_mille = jump ? 40 : 3;
  for (auto& e : entries)
    if (rng_.PerMille(dnf_per_mille)) e.dnf = true;
  // At least one horse must finish, because the first entry after sorting is treated as the winner
  // and its figure sets the final time and the margins.
  if (std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.dnf; }))
    entries.front().dnf = false;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.dnf != b.dnf) return !a.dnf;
    if (a.perf != b.perf) return a.perf > b.perf;
    // A total order, so that no sort implementation can place equal runners differently.
    if (a.tiebreak != b.tiebreak) return a.tiebreak < b.tiebreak;
    return a.horse < b.horse;
  });
}

RaceDraft Simulation::DraftRace(const CardState& card, int race_number, const RacePlan& plan,
                                const Going& going, int winner, RaceScoring& scoring) {
  const TrackProfile& tp = card.track->profile;
  const bool jump = tp.jump;
  const auto& ladder = ClaimingLadder();
  const uint16_t yards = plan.yards;
  const int surface_code = plan.surface_code;
  const int par = plan.par;
  RaceDraft race;
  race.day = card.day;
  race.track = card.track->number;
  race.race = race_number;
  race.distance = yards;
  const int condition = plan.OnTurf() ? std::min(going.condition, 4) : going.condition;
  // Packs three facts into one byte: the surface code in bits 0 and 1, the condition from bit 2
  // up, and 20 hex for a race taken off the turf. Dirt in condition 2, moved from the turf, gives
  // 0 + 8 + 32 = 28 hex.
  race.surface = static_cast<uint8_t>(surface_code | (condition << 2) | (plan.star ? 0x20 : 0));
  race.variant = Excess(going.variant + rng_.Range(-4, 4));
  race.class_flags = EncodeClassFlags(plan.kind, plan.digit);
  race.class_byte = 0;
  race.price = plan.ladder_step >= 0 ? ladder[plan.ladder_step].price_word : 0;

  // Pars: none for jump races and now and then none for a flat race; then the figures
  // are stored whole, since a missing par adds nothing to them.
  const bool no_pars = jump || rng_.PerMille(3);
  scoring.par_base = no_pars ? 0 : par;
  if (no_pars) {
    race.par = {kMissing, kMissing, kMissing};
  } else {
    race.par = {Excess(par), Excess(par + rng_.Range(-6, 6)), Excess(par + rng_.Range(-3, 3))};
    // The first par is left alone, as it is the one the figures are stored against; the other two
    // may be missing together.
    if (rng_.PerMille(15)) race.par[1] = race.par[2] = kMissing;
  }
  scoring.no_partials = jump || rng_.PerMille(tp.tier < 10 ? 80 : 7);

  // About three hundredths of a second per raw point at six furlongs.
  int time = WinningTime(yards, surface_code, jump) - (winner - 40) * 3 * yards / 1320 +
             (going.variant - 60) * 12 * yards / 13200 + rng_.Bell(15);
  // Over 1320 yards a winner with raw figure 61 runs 21 * 3 = 63 hundredths faster than the table,
  // and a variant of 70 adds 12. The clamp keeps the result positive and within the 16 bits it is
  // stored in.
  race.final_time = static_cast<uint16_t>(std::clamp(time, 100, 59999));
  return race;
}

Simulation::Placings Simulation::PlaceField(const std::vector<Entry>& entries, uint16_t yards) {
  const int winner = entries.front().perf;
  // Horses that did not finish are left out, since the figures given to them below are measured
  // down from this value.
  const int lowest_finisher = [&] {
    int low = winner;
    for (const auto& e : entries)
      if (!e.dnf) low = std::min(low, e.perf);
    return low;
  }();
  Placings p;
  std::vector<int>& official = p.official;
  std::vector<uint8_t>& margins = p.margins;
  official.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) official[i] = entries[i].dnf ? 0 : static_cast<int>(i) + 1;
  // A horse that did not finish gets a figure well behind the last finisher's.
  p.figures.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    p.figures[i] = entries[i].dnf ? lowest_finisher - rng_.Range(15, 35) : entries[i].perf;
  margins.assign(entries.size(), 0);
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].dnf) {
      margins[i] = kMissing;
      continue;
    }
    // Turns the figure difference into margin units, rounded to the nearest, growing with distance
    // because the same difference costs more ground in a longer race. Ten points give 6 units over
    // 1320 yards and 9 over 1760. The limit of 240 keeps real margins apart from kMissing.
    const int64_t q = (static_cast<int64_t>(winner - entries[i].perf) * 64 * yards + 66000) / 132000;
    margins[i] = static_cast<uint8_t>(std::clamp<int64_t>(q, 0, 240));
    if (rng_.PerMille(4)) margins[i] = kMissing;  // not recorded
  }
  const size_t finishers = static_cast<size_t>(std::count_if(
      entries.begin(), entries.end(), [](const Entry& e) { return !e.dnf; }));
  if (finishers >= 4 && rng_.PerMille(4)) {
    // A dead heat: two horses share a place and a margin.
    const size_t k = rng_.Range(0, 2);
    // With k from 0 to 2 and at least four finishers, line k + 1 is always a finisher. For k = 0
    // the places read 1, 1, 3, 4 and both margins are 0.
    official[k + 1] = official[k];
    margins[k + 1] = margins[k];
  } else if (finishers >= 4 && rng_.PerMille(2)) {
    // A disqualification: the horse is placed behind the one it interfered with.
    const size_t k = rng_.Range(0, 2);
    // Only the official places change. The lines, figures and margins keep the order past the
    // post, so the first starter line need not hold the official winner.
    std::swap(official[k], official[k + 1]);
  }
  return p;
}

void Simulation::AddStarters(const std::vector<Entry>& entries, const Placings& placings,
                             const RaceScoring& scoring, RaceDraft& race) {
  const int par_base = scoring.par_base;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    StarterDraft s;
    s.horse = e.horse;
    s.trainer = e.trainer;
    s.jockey = e.jockey;
    s.finish = static_cast<uint8_t>(placings.official[i]);
    s.margin = placings.margins[i];
    const int figure = placings.figures[i];
    // Stored as the difference from the par. A page adds the race's first par to get the figure
    // back, so a race without pars has to store the whole figure, which a par_base of 0 does.
    s.final_figure = Excess(figure - par_base);
    if (scoring.no_partials) {
      s.partial = {kMissing, kMissing, kMissing};
    } else {
      const Horse& h = horses_[e.horse];
      // Early speed shows most in the first partial figure and fades towards the last: a style of
      // 2 adds 6, 4 and 2 points. The random spread shrinks in the same way.
      static constexpr int kStyleWeight[3] = {3, 2, 1};
      static constexpr int kPaceSpread[3] = {30, 21, 12};
      for (int k = 0; k < 3; ++k)
        s.partial[k] = Excess(figure + h.style * kStyleWeight[k] + rng_.Bell(kPaceSpread[k]) - par_base);
      if (rng_.PerMille(2)) s.partial[rng_.Below(3)] = kMissing;
    }
    race.starters.push_back(s);
  }
}

void Simulation::AfterRace(uint32_t id, const Entry& e, int official, int figure, bool claiming,
                           uint32_t race_index, int line, const CardState& card) {
  Horse& h = horses_[id];
  ++h.starts;
  h.last_start = card.day;
  h.jockey = e.jockey;
  h.record_trainer = e.trainer;
  const bool won = official == 1;
  if (won) {
    h.maiden = false;
    h.losses_in_row = 0;
  } else if (h.losses_in_row < 255) {
    ++h.losses_in_row;
  }
  // Two parts old level and one part new figure, rounded. Level 40 and a figure of 25 give (80 +
  // 25 + 1) / 3 = 35, so a single bad race moves a horse down about a bucket. The new level takes
  // effect when the horse next enters a pool.
  int level = (2 * h.level + figure + 1) / 3;
  if (won) level += 3;
  if (h.losses_in_row >= 4) level -= 2;
  h.level = static_cast<int16_t>(std::clamp(level, -100, 150));
  h.form = static_cast<int16_t>(h.form * 3 / 4 + rng_.Bell(18));

  if (claiming && rng_.PerMille(won ? 180 : official <= 3 ? 100 : 60)) {
    // The claim changes hands after the race: the starter line already stored keeps the trainer
    // who saddled the horse, while the horse record and the next start get the new one.
    const uint16_t claimer = PickTrainer(h.circuit, true, h.trainer);
    h.trainer = claimer;
    h.record_trainer = claimer;
    claims_.push_back({race_index, static_cast<uint8_t>(line), claimer});
  }

  const int age = card.year - h.foal_year;
  static constexpr int kRetirePerMille[] = {5, 5, 5, 8, 20, 32, 48, 68, 92, 125, 165};  // ages 0..10
  // A chance in 1000 per start, built up in order: the age table, the iron horses' own values in
  // its place, the final age limit, then the additions for poor maidens. A sound horse of 8 gets
  // 92, and 4 more are added at the draw.
  int retire = age <= 10 ? kRetirePerMille[std::max(age, 0)] : 220;
  if (h.iron) retire = age <= 13 ? 15 : 90;
  if (age >= (h.iron ? 16 : 14)) retire = 1000;  // a few run on past fifteen, none for long
  if (h.maiden && h.starts >= 8) retire += h.starts >= 14 ? 200 : 50;
  if (h.jumper) retire = std::max(retire, 30);
  if (rng_.PerMille(retire + 4)) {
    h.retired = true;
    return;
  }
  int gap;
  if (rng_.PerMille(70)) {
    gap = 60 + rng_.Range(0, 90) + rng_.Range(0, 90);  // a layoff
    if (rng_.Percent(50)) h.peak = static_cast<int16_t>(h.peak - rng_.Range(0, 6));
  } else {
    // Two draws are added so that middling gaps are commoner than extreme ones. The 14 days at the
    // start also guarantee a return date still ahead, on a list that ReleaseReturning has not yet
    // emptied.
    gap = 14 + rng_.Range(0, 21) + rng_.Range(0, 21);
  }
  if (h.jumper) gap = std::max(gap, 21);
  const int at = card.day - first_ + gap;
  // A return after the last day has no list to go on. The horse then simply does not run again in
  // the data, without being marked as retired.
  if (at < static_cast<int>(returning_.size())) returning_[static_cast<size_t>(at)].push_back(id);
}

// ---------------------------------------------------------------- the whole run

SampleDatabase Simulation::Run() {
  PlanDays();
  SetUpPeople();
  SampleDatabase out;
  size_t next = 0;
  int year = DayToDate(first_).year;
  const double span = static_cast<double>(last_ - first_ + 1);
  // The counter is wider than a day number, so adding one to the last day cannot wrap round and
  // restart the loop.
  for (uint32_t d = first_; d <= last_; ++d) {
    const auto day = static_cast<DayNumber>(d);
    const CalendarDate date = DayToDate(day);
    // Within a day the order is: pools moved to the new year, rosters, sweep, returning horses,
    // then the cards. Horses and people are thus in place before the first race needs them.
    if (date.year != year) {
      year = date.year;
      MoveJuvenilesUp(year);
    }
    if (d == first_ || (d - first_) % 28 == 0 || (day >= second_run_from_ && forced_circuit_ < 0))
      RefreshRosters(day);
    if (d != first_ && (d - first_) % 30 == 0) SweepPools(day, year);
    // Called for each day, with or without racing, as each day's list is emptied only here.
    ReleaseReturning(day, year);
    while (next < schedule_.size() && schedule_[next].day == day) RunCard(schedule_[next++]);
    if (options_.progress && (d - first_) % 7 == 0)
      options_.progress(0.6 * static_cast<double>(d - first_ + 1) / span);
  }
  Finish(out);
  return out;
}

void Simulation::Finish(SampleDatabase& out) {
  // The oldest days go first, because numbering, claims and summary all refer to the races that
  // remain. The races are moved out near the end, since the previous starts, the summary and the
  // suggestions still read them. People must be named before Summarise, which writes the horse
  // lists into their records.
  const size_t records = DropOldestDays();
  const Numbering numbers = NumberInKeyOrder();
  DatabaseDraft& contents = out.contents;
  contents.second_run_races = static_cast<int64_t>(numbers.second_races);
  contents.second_run_horses = static_cast<int64_t>(numbers.second_horses);
  contents.second_run_trainers = static_cast<int64_t>(numbers.second_trainers);
  contents.second_run_jockeys = static_cast<int64_t>(numbers.second_jockeys);
  WriteHorseRecords(numbers, contents);
  AddPreviousStarts(numbers, out);
  NamePeople(numbers.trainers, Trade::kTrainer, contents.trainers);
  NamePeople(numbers.jockeys, Trade::kJockey, contents.jockeys);
  Summarise(numbers, records, out);
  PickHorsesToTry(numbers, out);
  contents.races = std::move(races_);
  out.claims = numbers.claims;
  out.details_seed = seed_;
}

size_t Simulation::DropOldestDays() {
  // The chart file holds fewer than 2^22 records: give up the oldest days if needed.
  size_t records = 1;
  for (const auto& r : races_) records += r.starters.size() + 2;
  size_t drop = 0;
  while (records >= static_cast<size_t>(kChartRecordLimit)) {
    const DayNumber day = races_[drop].day;
    while (drop < races_.size() && races_[drop].day == day) records -= races_[drop++].starters.size() + 2;
  }
  if (drop > 0) {
    races_.erase(races_.begin(), races_.begin() + static_cast<std::ptrdiff_t>(drop));
    std::vector<Claim> kept;
    // Claims refer to races by index, so the claims of dropped races disappear and the others move
    // down by the number dropped.
    for (const Claim& c : claims_)
      if (c.race >= drop) kept.push_back({static_cast<uint32_t>(c.race - drop), c.line, c.trainer});
    claims_.swap(kept);
  }
  return records;
}

Simulation::Numbering Simulation::NumberInKeyOrder() {
  // Numbers in order of first appearance (key order), so that the horses and people
  // first seen in the newest days have the highest numbers and form the second runs.
  Numbering n;
  n.horse_number.assign(horses_.size(), 0);
  n.trainer_number.assign(trainers_.size(), 0);
  n.jockey_number.assign(jockeys_.size(), 0);
  n.latest_race.assign(horses_.size(), 0);
  n.starts.assign(horses_.size(), 0);
  n.first_race.assign(horses_.size(), 0);
  n.first_line.assign(horses_.size(), 0);
  n.claimed_last.assign(horses_.size(), 0);
  size_t claim_at = 0;
  auto number_trainer = [&](uint16_t t, bool second) {
    if (n.trainer_number[t] == 0) {
      n.trainer_number[t] = ++n.trainers;
      if (second) ++n.second_trainers;
    }
    return n.trainer_number[t];
  };
  for (uint32_t ri = 0; ri < races_.size(); ++ri) {
    RaceDraft& race = races_[ri];
    const bool second = race.day >= second_run_from_;
    if (second) ++n.second_races;
    for (size_t li = 0; li < race.starters.size(); ++li) {
      StarterDraft& s = race.starters[li];
      const uint32_t h = s.horse;
      if (n.horse_number[h] == 0) {
        n.horse_number[h] = ++n.horses;
        if (second) ++n.second_horses;
        n.first_race[h] = ri;
        n.first_line[h] = static_cast<uint8_t>(li + 1);
      }
      ++n.starts[h];
      n.latest_race[h] = ri;
      // Cleared at each start and set again only by a claim in that race, so after the loop it
      // speaks of the horse's latest start alone.
      n.claimed_last[h] = 0;
      s.horse = n.horse_number[h];
      s.trainer = number_trainer(s.trainer, second);
      if (n.jockey_number[s.jockey] == 0) {
        n.jockey_number[s.jockey] = ++n.jockeys;
        if (second) ++n.second_jockeys;
      }
      s.jockey = n.jockey_number[s.jockey];
      // Both the starters and the claims are in order of race and line, so one cursor moving
      // forward pairs them up without a search.
      while (claim_at < claims_.size() &&
             (claims_[claim_at].race < ri || (claims_[claim_at].race == ri && claims_[claim_at].line <= li + 1))) {
        const Claim& c = claims_[claim_at++];
        if (c.race == ri && c.line == li + 1) {
          // The claiming trainer is numbered here as well, because the horse record may name a
          // trainer who never saddles a runner in the data.
          n.claims.push_back({ri, static_cast<int>(li + 1), number_trainer(c.trainer, second)});
          n.claimed_last[h] = 1;
        }
      }
    }
  }
  // The three limits are checked after counting and before any record is written, so data that do
  // not fit stop the build with an error.
  if (n.horses >= kHorseNumberLimit) throw FormatError("too many horses for the horse index");
  if (n.jockeys > 16383) throw FormatError("too many jockeys for the jockey registry");
  if (n.trainers > 32767) throw FormatError("too many trainers for the trainer registry");
  n.by_number.assign(n.horses + 1, 0);
  for (uint32_t id = 0; id < horses_.size(); ++id)
    if (n.horse_number[id] != 0) n.by_number[n.horse_number[id]] = id;
  return n;
}

void Simulation::WriteHorseRecords(const Numbering& numbers, DatabaseDraft& contents) {
  // Horse records, named in number order so that the names depend only on the seed.
  HorseNamer namer(seed_ ^ 0x4E414D45ull);
  // Records are appended in number order, so horse n stands at index n - 1; PickHorsesToTry relies
  // on this.
  contents.horses.reserve(numbers.horses);
  for (uint32_t n = 1; n <= numbers.horses; ++n) {
    const Horse& h = horses_[numbers.by_number[n]];
    HorseDraft hs;
    hs.number = n;
    hs.name = namer.Next(h.female);
    hs.trainer = numbers.trainer_number[h.record_trainer];
    // Only horses that ran have a number, and AfterRace gave each of them a jockey, so the index
    // is a real person here.
    hs.jockey = numbers.jockey_number[h.jockey];
    // Bit 7, shown as + against ^, marks the colts, horses and geldings.
    hs.foaling = static_cast<uint8_t>(((h.foal_year - 1980) & 0x7F) | (h.female ? 0 : 0x80));
    contents.horses.push_back(std::move(hs));
  }
}

void Simulation::AddPreviousStarts(const Numbering& numbers, SampleDatabase& out) {
  // Horses that raced before the data begin point to that earlier start, dated before
  // the first chart date, where the pages stop reading.
  std::array<int, 128> track_circuit{};
  std::vector<std::vector<int>> circuit_tracks(kCircuitCount);
  for (const auto& t : tracks_) {
    track_circuit[t.number] = t.profile.circuit;
    circuit_tracks[t.profile.circuit].push_back(t.number);
  }
  // Read from the first race kept, since days may have been dropped from the front of the data.
  const DayNumber data_first = races_.front().day;
  for (uint32_t n = 1; n <= numbers.horses; ++n) {
    const uint32_t id = numbers.by_number[n];
    if (!horses_[id].experienced) continue;
    const RaceDraft& r = races_[numbers.first_race[id]];
    const int since = r.day - data_first;
    if (since > 240) continue;
    int gap = rng_.PerMille(70) ? 60 + rng_.Range(0, 90) + rng_.Range(0, 90)
                                : 14 + rng_.Range(0, 21) + rng_.Range(0, 21);
    // The invented start must lie before the data. For a first race 100 days into the data a gap
    // of 35 would fall inside them, so it is replaced by 101 to 145 days.
    if (gap <= since) gap = since + rng_.Range(1, 45);
    const auto& choices = circuit_tracks[track_circuit[r.track]];
    const int track = choices[rng_.Below(static_cast<uint32_t>(choices.size()))];
    // The track comes from the circuit of the horse's first race here, while race and line are
    // made up: the key has a plausible date and track but no chart behind it.
    const ChartKey key = MakeChartKey(static_cast<DayNumber>(r.day - gap), track, rng_.Range(1, 9),
                                      rng_.Range(1, 9));
    out.previous_starts.push_back({numbers.first_race[id], numbers.first_line[id], key});
  }
}

void Simulation::NamePeople(uint16_t count, Trade trade, std::vector<PersonDraft>& people) const {
  // Named in number order.
  PersonNamer pn(seed_ ^ (trade == Trade::kJockey ? 0x4A4F434Bull : 0x5452414Eull), trade);
  people.resize(count);
  // The 16-bit counter is enough because NumberInKeyOrder limits both registries to well below
  // 65535; at that count the loop would not end.
  for (uint16_t n = 1; n <= count; ++n) {
    people[n - 1].number = n;
    people[n - 1].name = pn.Next();
  }
}

void Simulation::Summarise(const Numbering& numbers, size_t records, SampleDatabase& out) const {
  DatabaseDraft& contents = out.contents;
  SampleSummary& sum = out.summary;
  // Fills the horse lists inside the person records and returns how far back they reach, so the
  // people must already exist and the starters must carry final numbers.
  std::tie(sum.trainer_list_days, sum.jockey_list_days) =
      BuildHorseLists(races_, first_, last_, contents.trainers, contents.jockeys);

  sum.first_day = races_.front().day;
  sum.last_day = races_.back().day;
  sum.tracks = tracks_.size();
  sum.races = races_.size();
  sum.chart_records = records;
  for (const auto& r : races_) sum.starters += r.starters.size();
  sum.horses = numbers.horses;
  sum.trainers = numbers.trainers;
  sum.jockeys = numbers.jockeys;
  sum.second_run_days = second_run_days_;
}

void Simulation::PickHorsesToTry(const Numbering& numbers, SampleDatabase& out) const {
  const DatabaseDraft& contents = out.contents;
  SampleSummary& sum = out.summary;
  const uint32_t horses = numbers.horses;
  const std::vector<uint32_t>& by_number = numbers.by_number;
  const std::vector<uint32_t>& latest_race = numbers.latest_race;
  // A few horses worth typing in.
  auto add = [&](uint32_t number, std::string why) {
    if (number == 0) return;
    for (const auto& t : sum.horses_to_try)
      if (t.name == contents.horses[number - 1].name) return;
    sum.horses_to_try.push_back({contents.horses[number - 1].name, std::move(why)});
  };
  uint32_t busiest = 0, busiest_starts = 0;
  for (uint32_t n = 1; n <= horses; ++n)
    if (numbers.starts[by_number[n]] > busiest_starts) {
      busiest_starts = numbers.starts[by_number[n]];
      busiest = n;
    }
  add(busiest, std::to_string(busiest_starts) + " starts in the data");
  for (size_t i = races_.size(); i-- > 0;) {
    const RaceDraft& r = races_[i];
    // The class digit is held in the top three bits, so shifting by 5 gives the grade, and 1 or 2
    // is wanted. Requiring place 1 on the first line passes over races in which that horse was
    // placed lower.
    if ((r.class_flags & 0x18) == 0x18 && (r.class_flags >> 5) >= 1 && (r.class_flags >> 5) <= 2 &&
        !r.starters.empty() && r.starters[0].finish == 1) {
      add(r.starters[0].horse, "won a graded stakes on " + LongDateText(r.day));
      break;
    }
  }
  for (uint32_t n = horses; n >= 1; --n) {
    const uint32_t id = by_number[n];
    if (numbers.claimed_last[id] && races_[latest_race[id]].day + 45 >= last_) {
      add(n, "claimed in its latest start");
      break;
    }
  }
  // The newest horses have the highest numbers. With 100 horses and 5 in the second run the loop
  // covers 100 down to 96 and then stops.
  for (uint32_t n = horses; n >= 1 && n + numbers.second_horses > horses; --n) {
    const uint32_t id = by_number[n];
    const auto& r = races_[latest_race[id]];
    // The starters carry final numbers by now, so they are compared with n and not with the
    // horse's id.
    if (r.starters[0].horse == n) {
      add(n, "a newcomer that won on " + LongDateText(r.day));
      break;
    }
  }
  uint32_t oldest = 0;
  int oldest_age = 0;
  const int this_year = DayToDate(last_).year;
  for (uint32_t n = 1; n <= horses; ++n) {
    const uint32_t id = by_number[n];
    const int age = this_year - horses_[id].foal_year;
    // Horses without a start in the last 120 days are passed over, as they may have stopped
    // racing. Among equals the lowest number wins, because a later horse must be strictly older.
    if (age > oldest_age && races_[latest_race[id]].day + 120 >= last_) {
      oldest_age = age;
      oldest = n;
    }
  }
  add(oldest, "still racing at " + std::to_string(oldest_age));
}

}  // namespace

SampleDatabase GenerateSampleDatabase(const GeneratorOptions& options) {
  Simulation sim(options);
  return sim.Run();
}

DatabaseImage BuildSampleImage(const SampleDatabase& db) {
  // The chart records must be laid out before the rest: the details file is made from the finished
  // image, and the previous starts are then written over bytes that Build has already placed.
  DatabaseImage image = DatabaseImage::Build(db.contents);
  if (!db.contents.races.empty())
    image.files[kDetailsFile] = SampleDetailsFile(db.contents, db.claims, db.details_seed, image);
  for (const PreviousStartPatch& p : db.previous_starts) {
    // The patch names a race by its index and a starter by its line. The key goes into bytes 4 to
    // 7 of that starter's record, highest byte first, so 12345678 hex is stored as 12, 34, 56, 78.
    const int64_t record = image.StarterRecordNumber(p.race, p.line);
    for (int i = 0; i < 4; ++i)
      image.SetByte("CHART.IDX", record, kChartRecordSize, 4 + static_cast<size_t>(i),
                    static_cast<uint8_t>(p.previous >> (24 - 8 * i)));
  }
  return image;
}

}  // namespace turfbook::sampledata
