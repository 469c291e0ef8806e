// SPDX-License-Identifier: MIT
// The demo database as people will judge it: cards, fields, classes, going, careers
// and figures that read like real racing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "reports/figures.h"
#include "sampledata/generator.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::sampledata {
namespace {

// Generates one demo-sized database and checks that its races, horses and people look plausible as
// a whole, mostly through counts, ranges and averages. The fixture generates the data once for the
// whole suite and groups the starts by horse, so that tests can walk a career from one start to
// the next. A HorseStart holds plain pointers into the database's race list, so it is valid only
// while that database lives and the list is unchanged. The careers and several tests also depend
// on the list running in day order.
struct HorseStart {
  const RaceDraft* race;
  const StarterDraft* starter;
};

class DemoScale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GeneratorOptions options;
    options.scale = Scale::kDemo;
    options.seed = 5;
    ParseIsoDate("2025-02-10", options.today);
    db_ = std::make_unique<SampleDatabase>(GenerateSampleDatabase(options));
    // Starts are appended in the order of the race list, and a horse gets an entry only with its
    // first start, so no career is empty.
    for (const RaceDraft& r : db_->contents.races)
      for (const StarterDraft& s : r.starters) careers_[s.horse].push_back({&r, &s});
    for (const HorseDraft& h : db_->contents.horses) foaling_[h.number] = h.foaling;
  }
  static void TearDownTestSuite() {
    db_.reset();
    careers_.clear();
    foaling_.clear();
  }
  static const std::vector<RaceDraft>& Races() { return db_->contents.races; }
  static std::string Code(const RaceDraft& r) { return ClassCode(r.class_flags, r.price); }
  static int Month(const RaceDraft& r) { return DayToDate(r.day).month; }
  static int AgeAt(uint32_t horse, const RaceDraft& r) {
    // The low seven bits hold the foaling year counted from 1980, and age changes with the
    // calendar year: 42 stands for 2022, which makes the horse 3 all through 2025. A horse number
    // not in the map reads as 0 and comes out as 45.
    return DayToDate(r.day).year - 1980 - (foaling_[horse] & 0x7F);
  }
  static bool Flat(const RaceDraft& r) { return r.track < 109; }

  static std::unique_ptr<SampleDatabase> db_;
  static std::map<uint32_t, std::vector<HorseStart>> careers_;  // oldest start first
  static std::map<uint32_t, uint8_t> foaling_;
};

std::unique_ptr<SampleDatabase> DemoScale::db_;
std::map<uint32_t, std::vector<HorseStart>> DemoScale::careers_;
std::map<uint32_t, uint8_t> DemoScale::foaling_;

TEST_F(DemoScale, EveryGoingComesInItsSeason) {
  std::set<int> dirt, turf;
  size_t off_turf = 0;
  for (const RaceDraft& r : Races()) {
    // The mask drops the flag 0x20, which the shift moves to bit 3. The same number means
    // different ground on each surface, so 5 is checked as frozen on dirt only and 4 as hard on
    // turf only.
    const int condition = (r.surface >> 2) & 7;
    const bool on_turf = r.surface & 1;
    (on_turf ? turf : dirt).insert(condition);
    const int month = Month(r);
    if (!on_turf && condition == 5) {
      EXPECT_TRUE(month >= 11 || month <= 3) << "frozen in month " << month;
    }
    if (on_turf && condition == 4) {
      EXPECT_TRUE(month >= 6 && month <= 9) << "hard turf in month " << month;
    }
    if (r.surface & 0x20) {
      ++off_turf;
      EXPECT_FALSE(on_turf) << "a race taken off the turf is run on the main track";
    }
  }
  // Equality works both ways: every listed condition has to occur, and conditions 5 to 7 must not
  // occur on turf.
  EXPECT_EQ(dirt, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(turf, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_GT(off_turf, 0u);
}

TEST_F(DemoScale, CardsAndFieldsAreSizedAsAtRealTracks) {
  std::map<std::pair<DayNumber, int>, std::vector<int>> cards;
  std::set<int> high_tracks, jump_tracks;
  size_t big_fields = 0;
  for (const RaceDraft& r : Races()) {
    cards[{r.day, r.track}].push_back(r.race);
    ASSERT_GE(r.starters.size(), 5u);
    ASSERT_LE(r.starters.size(), 16u);
    if (r.starters.size() >= 13) ++big_fields;
    if (r.track >= 64 && Flat(r)) high_tracks.insert(r.track);
    if (!Flat(r)) jump_tracks.insert(r.track);
  }
  for (const auto& [card, numbers] : cards) {
    SCOPED_TRACE(LongDateText(card.first) + " " + TrackCode(card.second));
    const bool jump = card.second >= 109;
    EXPECT_GE(numbers.size(), jump ? 5u : 8u);
    EXPECT_LE(numbers.size(), jump ? 7u : 12u);
    // The numbers are kept in list order and not sorted, so a card's races must also be listed as
    // 1, 2, 3 and so on.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
  }
  // At most six racing days in any seven at one track.
  std::map<int, std::vector<DayNumber>> days;
  for (const auto& [card, numbers] : cards) days[card.second].push_back(card.first);
  // Each racing day is compared with the sixth one before it: days 100 to 106 without a break
  // differ by 6 and fail, while one day off among them makes it 7.
  for (const auto& [track, list] : days)
    for (size_t i = 6; i < list.size(); ++i)
      EXPECT_GE(list[i] - list[i - 6], 7) << TrackCode(track) << " on " << LongDateText(list[i]);
  EXPECT_GT(big_fields, Races().size() / 200) << "a few fields of 13 to 16";
  EXPECT_GE(high_tracks.size(), 3u) << "several tracks numbered 64 and above";
  EXPECT_GE(jump_tracks.size(), 2u) << "a few steeplechase meets";
}

TEST_F(DemoScale, EveryKindOfRaceIsWrittenAtPricesThatSuitTheTrack) {
  std::map<std::string, size_t> kinds;
  int saratoga_cheapest = 1 << 20, fonner_dearest = 0;
  for (const RaceDraft& r : Races()) {
    std::string code = Code(r);
    code.erase(code.find_last_not_of(' ') + 1);
    // C25 and C40 are both counted as Cprice, while a bare H keeps an entry of its own and MSW is
    // not taken for an M with a price.
    const bool priced = (code[0] == 'C' || code[0] == 'M' || code[0] == 'H') && code.size() > 1 &&
                        code != "MSW";
    ++kinds[priced ? code.substr(0, 1) + "price" : code];
    if (code[0] == 'C' && TrackCode(r.track) == "Sar") saratoga_cheapest = std::min<int>(saratoga_cheapest, r.price / 4);
    if (code[0] == 'C' && TrackCode(r.track) == "Fon") fonner_dearest = std::max<int>(fonner_dearest, r.price / 4);
  }
  for (const char* kind : {"MSW", "Mprice", "Cprice", "Hprice", "H", "A", "A1", "A2", "A3", "S",
                           "S1", "S2", "S3"})
    EXPECT_GT(kinds[kind], 0u) << kind;
  EXPECT_GT(kinds["Cprice"], Races().size() / 3) << "claiming races make up much of every card";
  EXPECT_GE(saratoga_cheapest, 16) << "no cheap claimers at Saratoga";
  EXPECT_LE(fonner_dearest, 12) << "no dear claimers at Fonner Park";
}

TEST_F(DemoScale, ParsFollowTheClassAndTheVariantFollowsTheDay) {
  // Claiming pars rise with the price.
  std::map<int, std::pair<long, long>> by_price;  // price shown: par sum, races
  // Values above 240 mark a missing par and would distort the averages.
  for (const RaceDraft& r : Races())
    if (Code(r)[0] == 'C' && r.par[0] <= 240) {
      by_price[r.price / 4].first += r.par[0];
      ++by_price[r.price / 4].second;
    }
  ASSERT_GE(by_price.size(), 6u);
  auto mean = [](const std::pair<long, long>& p) { return static_cast<double>(p.first) / p.second; };
  // Pars are stored in quarter points, so 40 asks for more than ten points between the dearest and
  // the cheapest price. The prices between them are not compared.
  EXPECT_GT(mean(std::prev(by_price.end())->second), mean(by_price.begin()->second) + 40);
  // Stakes above allowances above claimers at the same track.
  std::map<std::pair<int, char>, std::pair<long, long>> by_family;
  for (const RaceDraft& r : Races())
    if (Flat(r) && r.par[0] <= 240) {
      auto& p = by_family[{r.track, Code(r)[0]}];
      p.first += r.par[0];
      ++p.second;
    }
  for (const auto& [key, p] : by_family) {
    if (key.second != 'S' || p.second < 5) continue;
    const auto allowance = by_family.find({key.first, 'A'});
    const auto claiming = by_family.find({key.first, 'C'});
    ASSERT_NE(allowance, by_family.end());
    ASSERT_NE(claiming, by_family.end());
    EXPECT_GT(mean(p), mean(allowance->second)) << TrackCode(key.first);
    EXPECT_GT(mean(allowance->second), mean(claiming->second)) << TrackCode(key.first);
  }
  // One variant a surface a day, give or take a little for each race.
  std::map<std::tuple<DayNumber, int, int>, std::pair<int, int>> variants;
  for (const RaceDraft& r : Races()) {
    // The first race of a group sets both ends of the range. For later races try_emplace leaves
    // the entry alone and the two lines below widen it: variants 10, 14 and 7 end as 7 to 14, a
    // spread of 7.
    auto [it, fresh] = variants.try_emplace({r.day, r.track, r.surface & 3}, r.variant, r.variant);
    it->second.first = std::min<int>(it->second.first, r.variant);
    it->second.second = std::max<int>(it->second.second, r.variant);
  }
  for (const auto& [key, range] : variants)
    EXPECT_LE(range.second - range.first, 8) << LongDateText(std::get<0>(key)) << " "
                                             << TrackCode(std::get<1>(key));
}

TEST_F(DemoScale, CareersRunLikeRealCareers) {
  const DayNumber first_day = Races().front().day;
  size_t gaps = 0, usual_gaps = 0, layoffs = 0, claims_moved = 0, debuts = 0;
  int oldest = 0;
  for (const auto& [horse, career] : careers_) {
    const HorseStart& debut = career.front();
    // First starts within the opening 120 days are not held to the age rule, as a horse first seen
    // there may be an older one.
    if (debut.race->day > first_day + 120 && (debut.race->class_flags & 1) && Flat(*debut.race)) {
      ++debuts;
      const int age = AgeAt(horse, *debut.race);
      EXPECT_TRUE(age == 2 || age == 3) << "horse " << horse << " debuts at " << age;
    }
    for (size_t i = 0; i < career.size(); ++i) {
      oldest = std::max(oldest, AgeAt(horse, *career[i].race));
      if (i == 0) continue;
      const int gap = career[i].race->day - career[i - 1].race->day;
      ASSERT_GE(gap, 14) << "horse " << horse << " ran twice within two weeks";
      ++gaps;
      if (gap <= 56) ++usual_gaps;
      if (gap >= 60 && gap <= 240) ++layoffs;
      // The class of the previous race decides, because a horse claimed there shows its new
      // trainer only at the next start.
      const std::string code = Code(*career[i - 1].race);
      // The code is not trimmed here, so MSW has to be compared with its padding blank.
      const bool claiming = code[0] == 'C' || (code[0] == 'M' && code != "MSW ");
      if (claiming && career[i].starter->trainer != career[i - 1].starter->trainer) ++claims_moved;
    }
  }
  EXPECT_GT(debuts, 1000u);
  // Shares are checked by cross-multiplying whole numbers: out of 1000 gaps at least 601 must be
  // usual ones.
  EXPECT_GT(usual_gaps * 100, gaps * 60) << "most horses run every two to eight weeks";
  EXPECT_GT(layoffs * 100, gaps * 5) << "and some take layoffs of two to eight months";
  EXPECT_GT(claims_moved * 100, gaps) << "claimed horses change trainers";
  EXPECT_LE(oldest, 16);
  EXPECT_GE(oldest, 12);
}

TEST_F(DemoScale, FiguresFollowEachHorsesAbility) {
  // A horse's next figure lies much nearer its last one than a random other figure does.
  long near = 0, far = 0, pairs = 0;
  std::vector<int> all;
  // A final figure is relative to the par of its race, so the two are added to make starts from
  // different races comparable.
  for (const auto& [horse, career] : careers_)
    for (const HorseStart& s : career) all.push_back(s.starter->final_figure + s.race->par[0]);
  size_t k = 0;
  for (const auto& [horse, career] : careers_)
    for (size_t i = 1; i < career.size(); ++i) {
      if (career[i].race->par[0] > 240 || career[i - 1].race->par[0] > 240) continue;
      const int a = career[i - 1].starter->final_figure + career[i - 1].race->par[0];
      const int b = career[i].starter->final_figure + career[i].race->par[0];
      near += std::abs(a - b);
      // The fixed stride jumps through the list and wraps around, giving scattered picks that
      // repeat on each run over the same data.
      far += std::abs(a - all[(k += 7919) % all.size()]);
      ++pairs;
    }
  ASSERT_GT(pairs, 0);
  // Both sums cover the same pairs, so they compare like averages: near must stay below 70 percent
  // of far.
  EXPECT_LT(near * 10, far * 7);
}

TEST_F(DemoScale, TheSecondRunHoldsTheNewestDaysAndItsNewcomers) {
  const DatabaseDraft& contents = db_->contents;
  // A count of zero has to stop the test here, because the boundary below would then equal the
  // size of the list and reading the race at that index would run past its end.
  ASSERT_GT(contents.second_run_races, 0);
  ASSERT_GT(contents.second_run_horses, 0);
  ASSERT_GT(contents.second_run_trainers, 0);
  ASSERT_GT(contents.second_run_jockeys, 0);
  const size_t boundary = Races().size() - static_cast<size_t>(contents.second_run_races);
  EXPECT_LT(Races()[boundary - 1].day, Races()[boundary].day) << "whole days go to the second run";
  std::set<DayNumber> newest;
  for (size_t i = boundary; i < Races().size(); ++i) newest.insert(Races()[i].day);
  EXPECT_EQ(newest.size(), db_->summary.second_run_days);
  // The horses of the second run are exactly those first seen in those days.
  size_t first_seen_late = 0;
  for (const auto& [horse, career] : careers_)
    if (career.front().race->day >= Races()[boundary].day) ++first_seen_late;
  EXPECT_EQ(first_seen_late, static_cast<size_t>(contents.second_run_horses));
}

TEST_F(DemoScale, HorseListsFitTheirFiles) {
  for (const auto* people : {&db_->contents.trainers, &db_->contents.jockeys}) {
    size_t positions = 1;
    for (const PersonDraft& p : *people) {
      EXPECT_LE(p.horses.size(), 255u) << p.name;
      // Counting starts at 1, and each list that is not empty takes one position more than it has
      // horses: lists of 3, 0 and 2 horses give 1 + 4 + 3 = 8.
      if (!p.horses.empty()) positions += 1 + p.horses.size();
    }
    EXPECT_LE(positions, 65536u);
    EXPECT_GT(positions, 20000u) << "the lists reach back as far as the files allow";
  }
}

}  // namespace
}  // namespace turfbook::sampledata
