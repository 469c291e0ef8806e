// SPDX-License-Identifier: MIT
#include "sampledata/sample_details.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "sampledata/prng.h"
#include "store/coding.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::sampledata {

namespace {

// Makes up the chart details that a draft's race records don't hold, such as posts, odds, calls,
// payoffs and footnotes, and packs them into a details file. MakeSampleDetails goes through the
// races in draft order, mixes each record with random draws and hands the result to a callback.
// SampleDetailsFile supplies that callback: it sets the race key from the image, gathers batches,
// compresses them on up to four threads and joins the blocks. The order matters, because start
// counts per horse build up from race to race and a block's place is its race's index.
constexpr const char* kTrips[] = {
    "broke alertly,set pace,held",  "stalked 3w,bid 1/4,drew off", "bobbled start,rallied 4w",
    "checked 3/8,no late bid",      "rail trip,saved ground",     "wide both turns,evenly",
    "steadied early,closed gap",    "chased pace,weakened",       "bumped start,rushed up",
    "off slow,passed tired ones",   "pressed pace,outfinished",   "angled out 1/8,up late",
    "eased late",                   "no speed,never a factor",    "drifted out,kept on",
};

constexpr const char* kReasons[] = {"Veterinarian", "Trainer", "Stewards", "Off the turf"};

// Only a space or hyphen starts a new capital, so "MISS SEA-BIRD" gives "Miss Sea-Bird" but
// "O'NEILL" gives "O'neill". Lower-case letters pass unchanged, so a second pass over the same
// name does no harm.
std::string TitleCase(const std::string& upper) {
  std::string out = upper;
  bool start = true;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
    start = c == ' ' || c == '-';
  }
  return out;
}

// The lowest set bit decides first: bit 0, then bit 1, then the two-bit value in bits 3 and 4.
// Only the value 3 there reads a grade, from the top three bits and capped at 3: flags 0x58 give
// Stakes with grade 2.
std::string RaceType(uint8_t flags, uint8_t& grade) {
  grade = 0;
  if (flags & 1) return (flags & 0xF8) ? "Maiden Special Weight" : "Maiden Claiming";
  if (flags & 2) return "Handicap";
  switch ((flags >> 3) & 3) {
    case 1: return "Allowance";
    case 2: return "Handicap";
    case 3:
      grade = static_cast<uint8_t>(std::min((flags >> 5) & 7, 3));
      return "Stakes";
    default: return "Claiming";
  }
}

std::string Money(uint32_t dollars) {
  std::string digits = std::to_string(dollars);
  // Works from the right, so an inserted comma never shifts a position still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return "$" + digits;
}

// The sample's ratings as the chart import reads a chart's: the figure the pages show
// from the records is half of (rating - 10).
int16_t RatingOf(int raw) { return static_cast<int16_t>(std::clamp((raw + 100) / 2, 1, 150)); }

}  // namespace

void MakeSampleDetails(const DatabaseDraft& draft, const std::vector<SampleClaim>& claims, uint64_t seed,
                       const std::function<void(size_t, RaceDetails)>& each) {
  std::unordered_map<uint64_t, uint16_t> claimed;  // race << 8 | line to the new trainer
  // The low 8 bits hold the line, so lines must stay below 256 or they would run into the race
  // index. A second claim on the same race and line replaces the first.
  for (const SampleClaim& c : claims) claimed[(static_cast<uint64_t>(c.race) << 8) | static_cast<uint64_t>(c.line)] = c.trainer;
  std::vector<uint16_t> starts(draft.horses.size() + 1, 0);
  // Horse and trainer numbers count from 1; 0 or a number past the end gives an empty name.
  auto horse_name = [&](uint32_t number) {
    return number >= 1 && number <= draft.horses.size() ? TitleCase(draft.horses[number - 1].name) : std::string();
  };
  auto trainer_name = [&](uint16_t number) {
    return number >= 1 && number <= draft.trainers.size() ? draft.trainers[number - 1].name : std::string();
  };

  for (size_t ri = 0; ri < draft.races.size(); ++ri) {
    const RaceDraft& race = draft.races[ri];
    // Each race has its own stream, so one more or one fewer draw in a race changes later values
    // of that race but not the draws of any other.
    Rng rng(MixHash(seed ^ 0x44455441ull, ri, race.day));
    RaceDetails d;
    const size_t n = race.starters.size();
    d.race_type = RaceType(race.class_flags, d.grade);
    const std::string track(TrimmedRight(TrackName(race.track)));
    if (d.race_type == "Stakes") d.race_name = TitleCase(track) + (d.grade ? " Breeders' Cup" : " Stakes");
    // The record keeps the price in steps of 250 dollars: 40 means $10,000, which makes a purse of
    // 20,000 to 39,000 outside stakes races.
    const uint32_t price = static_cast<uint32_t>(race.price) * 250;
    d.purse = static_cast<uint32_t>(std::max<uint32_t>(8000, price * 2) + 1000 * rng.Below(20) +
                                    (d.race_type == "Stakes" ? 50000u * (1 + d.grade) : 0u));
    d.age_restrictions = rng.Percent(70) ? "3U" : "2";
    d.conditions = track + " RACE " + std::to_string(race.race) + ". " + d.race_type + " Purse " +
                   Money(d.purse) + ". FOR " + (d.age_restrictions == "2" ? "TWO YEAR OLDS." : "THREE YEAR OLDS AND UPWARD.") +
                   (price > 0 ? " Claiming Price " + Money(price) + "." : "");
    // Fractions at two and four furlongs (and six in a route), about even splits.
    const double furlongs = race.distance / 220.0;
    // A call is kept only if it lies more than half a furlong before the finish: at 1320 yards, 6
    // furlongs, those at 2 and 4 are made and the one at 6 is not.
    for (double at : {2.0, 4.0, 6.0})
      if (at < furlongs - 0.5 && race.final_time > 0)
        d.fractions.push_back(static_cast<uint32_t>(race.final_time * at / furlongs * 0.97 + rng.Range(-40, 40)));
    if (race.final_time > 0) {
      d.final_time = race.final_time;
      d.par_time = static_cast<uint32_t>(std::max(100, race.final_time + rng.Range(-150, 150)));
    }
    if (!IsExcessMissing(race.variant)) d.variant = static_cast<int16_t>(DecodeExcess120(race.variant) / 4);
    // A missing par counts as 0 in the speed ratings below, while the class rating is left unset.
    const int par = IsExcessMissing(race.par[0]) ? 0 : DecodeExcess120(race.par[0]);
    if (!IsExcessMissing(race.par[0])) d.class_rating = RatingOf(par);

    // Posts: a shuffle; the program numbers follow them.
    std::vector<int> posts(n);
    for (size_t i = 0; i < n; ++i) posts[i] = static_cast<int>(i) + 1;
    for (size_t i = n; i > 1; --i) std::swap(posts[i - 1], posts[rng.Below(static_cast<uint32_t>(i))]);
    // Odds: the public's opinion, the figure with noise, by its rank.
    static constexpr uint32_t kOdds[] = {150, 280, 410, 590, 820, 1130, 1560, 2040, 2650, 3400, 4300, 5500};
    std::vector<std::pair<int, size_t>> opinion;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t f = race.starters[i].final_figure;
      opinion.emplace_back((IsExcessMissing(f) ? -100 : DecodeExcess120(f)) + rng.Bell(12), i);
    }
    // Equal opinions fall back to the starter's index, so no two entries tie and every library's
    // sort gives the same order.
    std::sort(opinion.begin(), opinion.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<uint32_t> odds(n);
    // The noise adds 0 to 140, so rank 0 gets 150 to 290 and rank 1 gets 280 to 420. Past the
    // twelfth, the last table value grows by 1000 times the rank.
    for (size_t rank = 0; rank < n; ++rank)
      odds[opinion[rank].second] =
          kOdds[std::min(rank, std::size(kOdds) - 1)] + 10 * rng.Below(15) + (rank >= std::size(kOdds) ? 1000 * static_cast<uint32_t>(rank) : 0);
    // Taken from the finished odds, not from rank 0, because the noise can swap neighbours.
    // Starters level on the lowest odds are all marked favourite.
    const uint32_t lowest = n > 0 ? *std::min_element(odds.begin(), odds.end()) : 0;

    std::string footnotes;
    for (size_t i = 0; i < n; ++i) {
      const StarterDraft& st = race.starters[i];
      StartDetails s;
      s.line = static_cast<uint8_t>(i + 1);
      s.horse = horse_name(st.horse);
      s.post = static_cast<uint8_t>(posts[i]);
      s.program = std::to_string(posts[i]);
      s.odds = odds[i];
      s.favourite = odds[i] == lowest;
      s.weight = static_cast<uint16_t>(114 + rng.Below(11));
      // Each horse's own habits: Lasix from its second start for most, blinkers put on
      // and taken off every few starts for some.
      const uint16_t before = st.horse < starts.size() ? starts[st.horse]++ : 0;
      // Hashed from the seed and horse alone, so a horse keeps its habits in every race; different
      // bits feed the different traits.
      const uint64_t habit = MixHash(seed, st.horse, 0x4841424974ull);
      // The added 0 to 2 spreads the beginning over the second to fourth start.
      if (habit % 100 < 85 && before >= 1 + (habit >> 8) % 3) s.medication = "L";
      // With an offset of 0, earlier starts 0 to 3 run without, 4 to 7 with and 8 to 11 without
      // again; the offset moves this cycle by up to three starts.
      if ((habit >> 16) % 3 == 0 && ((before + (habit >> 20) % 4) / 4) % 2 == 1) s.equipment += "b";
      if ((habit >> 24) % 5 == 0) s.equipment += "f";
      s.claiming_price = price;
      const auto c = claimed.find((static_cast<uint64_t>(ri) << 8) | (i + 1));
      if (c != claimed.end()) {
        s.claimed_price = price;
        s.claimed_by = trainer_name(c->second);
        d.claims.push_back({TitleCase(s.horse), price, s.claimed_by, ""});
      }
      s.start_position = s.post;
      // The calls: early places from the partial figures, the finish from the line.
      const int lengths_behind = st.margin > 240 ? 0 : st.margin * 25;
      // The place is one more than the number of starters with a higher figure, so equal figures
      // share a place: two level behind one leader are both second.
      for (uint8_t which = 1; which <= 2; ++which) {
        int ahead = 0;
        const uint8_t mine = st.partial[which - 1];
        for (const StarterDraft& o : race.starters)
          if (!IsExcessMissing(o.partial[which - 1]) && !IsExcessMissing(mine) && o.partial[which - 1] > mine) ++ahead;
        s.calls.push_back({which, static_cast<uint8_t>(ahead + 1), static_cast<uint32_t>(ahead * 60 + rng.Below(50))});
      }
      s.calls.push_back({kFinalCall, static_cast<uint8_t>(i + 1), static_cast<uint32_t>(lengths_behind)});
      s.official_finish = st.finish.value_or(static_cast<uint8_t>(i + 1));
      s.crossed = static_cast<uint8_t>(i + 1);
      // Two absent finishes also compare equal, so the dead heat test below first asks for a
      // finish above 0.
      const bool same_as_next = i + 1 < n && race.starters[i + 1].finish == st.finish;
      const bool same_as_before = i > 0 && race.starters[i - 1].finish == st.finish;
      s.dead_heat = st.finish && *st.finish > 0 && (same_as_next || same_as_before);
      s.disqualified = st.finish && *st.finish > i + 1;
      // The figure is relative to par, so par is added back first: figure 6 with par 4 gives (10 +
      // 100) / 2 = 55.
      if (!IsExcessMissing(st.final_figure)) s.speed_rating = RatingOf(DecodeExcess120(st.final_figure) + par);
      s.comment = kTrips[rng.Below(static_cast<uint32_t>(std::size(kTrips)))];
      // Odds of 150 on the winner pay 500 to win, 310 to place and 255 to show. A finish of 0 pays
      // nothing.
      if (s.official_finish == 1) s.win_payoff = 2 * odds[i] + 200;
      if (s.official_finish >= 1 && s.official_finish <= 2) s.place_payoff = std::max<uint32_t>(210, odds[i] + 200 - 40 * s.official_finish);
      if (s.official_finish >= 1 && s.official_finish <= 3) s.show_payoff = std::max<uint32_t>(210, odds[i] / 2 + 200 - 20 * s.official_finish);
      if (i < 3) {
        std::string upper = s.horse;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        footnotes += (footnotes.empty() ? "" : " ") + upper + " " + s.comment + ".";
      }
      d.starters.push_back(std::move(s));
    }
    d.footnotes = std::move(footnotes);

    if (rng.Percent(15) && !draft.horses.empty())
      d.scratches.push_back({horse_name(1 + rng.Below(static_cast<uint32_t>(draft.horses.size()))),
                             kReasons[rng.Below(static_cast<uint32_t>(std::size(kReasons)))]});
    // The exotic wagers on the order of the official finish.
    std::vector<const StartDetails*> order;
    // These pointers hold only while d.starters neither grows nor moves, so the wagers must be
    // built before d is handed over.
    for (const StartDetails& s : d.starters) order.push_back(&s);
    // A finish of 0 sorts as 99, behind the placed horses, and the stable sort keeps dead-heaters
    // in line order.
    std::stable_sort(order.begin(), order.end(), [](const StartDetails* a, const StartDetails* b) {
      return (a->official_finish ? a->official_finish : 99) < (b->official_finish ? b->official_finish : 99);
    });
    struct Kind {
      const char* name;
      size_t horses;
      uint32_t base;
    };
    uint32_t pays = 200;
    for (const Kind k : {Kind{"Exacta", 2, 200}, Kind{"Trifecta", 3, 50}, Kind{"Superfecta", 4, 10}}) {
      // A wager needs one starter more than it names: three for the Exacta, five for the
      // Superfecta. The kinds go up in size, so the first that fails ends the list.
      if (n < k.horses + 1) break;
      std::string winners;
      for (size_t w = 0; w < k.horses; ++w) {
        winners += (w ? "-" : "") + order[w]->program;
        pays = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{pays} * (order[w]->odds + 100) / 100, 99999999));
      }
      d.wagers.push_back({k.name, winners, k.base, pays * k.base / 200 + 100, 20000 + 1000 * rng.Below(200)});
    }
    each(ri, std::move(d));
  }
}

std::vector<uint8_t> SampleDetailsFile(const DatabaseDraft& draft, const std::vector<SampleClaim>& claims,
                                       uint64_t seed, const DatabaseImage& image) {
  // The races are made in order, a batch at a time, and each batch compressed on a few
  // threads; a block's bytes are the same whichever thread makes them.
  constexpr size_t kBatch = 2048;
  // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one thread.
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  // Sized in full beforehand, so threads write to separate elements without a lock and nothing is
  // reallocated under them.
  std::vector<DetailsBlock> blocks(draft.races.size());
  std::vector<RaceDetails> batch;
  batch.reserve(kBatch);
  size_t first = 0;
  std::vector<std::exception_ptr> failed(threads);
  auto compress = [&] {
    auto work = [&](size_t from) {
      try {
        // Shares are interleaved: with four threads, share 1 makes races 1, 5, 9 and so on of the
        // batch.
        for (size_t i = from; i < batch.size(); i += threads) blocks[first + i] = EncodeDetailsBlock(batch[i]);
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept in the
        // share's own slot and rethrown once all helpers are joined.
        failed[from] = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    std::vector<size_t> here = {0};  // the shares of the batch this thread makes
    for (size_t t = 1; t < threads && t < batch.size(); ++t) {
      try {
        helpers.emplace_back(work, t);
      } catch (const std::system_error&) {
        here.push_back(t);  // no thread to be had: made here
      }
    }
    for (const size_t t : here) work(t);
    // The helpers read batch and first by reference, so they must be done before either changes or
    // an exception leaves.
    for (std::thread& h : helpers) h.join();
    for (const std::exception_ptr& e : failed)
      if (e) std::rethrow_exception(e);
    first += batch.size();
    batch.clear();
  };
  MakeSampleDetails(draft, claims, seed, [&](size_t race, RaceDetails d) {
    d.key = image.RaceKey(race);
    batch.push_back(std::move(d));
    if (batch.size() == kBatch) compress();
  });
  // Compresses the last, partly filled batch; after an exact multiple of kBatch the batch is empty
  // and this does nothing.
  compress();
  return EncodeDetailsFile(std::move(blocks));
}

}  // namespace turfbook::sampledata
