// SPDX-License-Identifier: MIT
#include "store/horse_lists.h"

#include <algorithm>

namespace turfbook {

// Gathers starts in two tables indexed by masked person number, then turns one table at a time
// into bounded horse lists, newest first. Add fills the tables; MakeLists picks each person's
// latest start per horse, applies the policy's fit and empties the table it used, so call it once
// for trainers and once for jockeys, after the last Add. The per-horse scratch arrays serve both
// calls, which is why horse numbers must not exceed the constructor's limit. ListAfterNewStarts
// works apart from the tables, on a list that already exists.
HorseListStarts::HorseListStarts(uint32_t highest_horse)
    : trainer_starts_(size_t{kTrainerNumberMask} + 1),
      jockey_starts_(size_t{kJockeyNumberMask} + 1),
      seen_(size_t{highest_horse} + 1, 0),
      latest_(size_t{highest_horse} + 1, 0) {}

void HorseListStarts::Add(uint16_t trainer, uint16_t jockey, uint32_t horse, ChartKey key) {
  trainer_starts_[trainer & kTrainerNumberMask].emplace_back(horse, key);
  jockey_starts_[jockey & kJockeyNumberMask].emplace_back(horse, key);
}

int HorseListStarts::MakeLists(bool trainers, std::vector<PersonDraft>& people, const HorseListPolicy& policy) {
  Starts& starts = trainers ? trainer_starts_ : jockey_starts_;
  // Each person's horses newest first, each with its latest start with the person; no
  // more than kMaxListHorses of them can be listed, whatever the fit.
  std::vector<std::vector<std::pair<uint32_t, ChartKey>>> newest(people.size());
  for (size_t i = 0; i < people.size(); ++i) {
    const std::vector<std::pair<uint32_t, ChartKey>>& mine = starts[people[i].number];
    std::vector<std::pair<uint32_t, ChartKey>>& out = newest[i];
    // A new stamp for each person makes all older marks in seen_ stale at once, so the array need
    // not be cleared between people.
    ++stamp_;
    if (policy.order == HorseListPolicy::Order::kByKey) {
      // In key order: the last start of a horse is its latest.
      for (auto it = mine.rbegin(); it != mine.rend() && out.size() < kMaxListHorses; ++it) {
        if (seen_[it->first] == stamp_) continue;
        seen_[it->first] = stamp_;
        out.push_back(*it);
      }
    } else {
      for (const auto& [horse, key] : mine) {
        if (seen_[horse] != stamp_) {
          seen_[horse] = stamp_;
          latest_[horse] = key;
          out.emplace_back(horse, key);
        } else {
          latest_[horse] = std::max(latest_[horse], key);
        }
      }
      // Until here each pair holds the key of the first start met; the sort needs the latest one.
      for (auto& [horse, key] : out) key = latest_[horse];
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const DayNumber da = KeyDay(a.second), db = KeyDay(b.second);
        return da != db ? da > db : a.first < b.first;
      });
      if (out.size() > kMaxListHorses) out.resize(kMaxListHorses);
    }
  }
  // What is needed has been copied to newest, so the pairs are freed before the lists are built.
  starts = {};

  int days = 0;
  DayNumber from = 0;
  if (policy.fit == HorseListPolicy::Fit::kRecentDays) {
    const int whole = policy.last_day - policy.first_day + 1;
    for (int window : {whole, 365, 270, 180, 120, 90, 60, 45, 30, 21, 14, 7, 3, 1}) {
      if (window > whole) continue;
      // Both ends count: with last_day 1000 and a window of 7, from is 994.
      from = static_cast<DayNumber>(policy.last_day - window + 1);
      // The shared empty list at position 0, then a count and the horses of each
      // person who has any.
      int64_t positions = 1;
      for (const auto& list : newest) {
        const auto recent = std::count_if(list.begin(), list.end(), [&](const auto& s) { return KeyDay(s.second) >= from; });
        // Three people with 3, 0 and 2 recent horses take 1 + 4 + 0 + 3 = 8 positions.
        if (recent > 0) positions += 1 + recent;
      }
      days = window;
      if (positions <= kHorseListPositions) break;
    }
  }
  std::vector<std::vector<int32_t>*> lists;
  for (size_t i = 0; i < people.size(); ++i) {
    std::vector<int32_t>& list = people[i].horses;
    list.clear();
    for (const auto& [horse, key] : newest[i])
      if (KeyDay(key) >= from) list.push_back(static_cast<int32_t>(horse));
    lists.push_back(&list);
  }
  if (policy.fit == HorseListPolicy::Fit::kCutLongest) FitListsToFile(lists);
  return days;
}

std::vector<int32_t> ListAfterNewStarts(const std::unordered_map<uint32_t, ChartKey>& seeds,
                                        const std::vector<int32_t>& older) {
  std::vector<std::pair<ChartKey, uint32_t>> order;
  order.reserve(seeds.size());
  for (const auto& [horse, key] : seeds) order.emplace_back(key, horse);
  // A map has no order of its own, so equal keys fall back to the lower horse number to keep the
  // result repeatable.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<int32_t> list;
  for (const auto& [key, horse] : order) list.push_back(static_cast<int32_t>(horse));
  // With seeds 5 (key 90) and 8 (key 95) and older 3, 5, 0, 7, the list becomes 8, 5, 3, 7.
  for (int32_t h : older)
    if (h > 0 && !seeds.count(static_cast<uint32_t>(h))) list.push_back(h);
  if (list.size() > kMaxListHorses) list.resize(kMaxListHorses);
  return list;
}

void FitListsToFile(const std::vector<std::vector<int32_t>*>& lists) {
  auto positions = [&](size_t cap) {
    int64_t n = 1;
    for (const auto* l : lists)
      if (!l->empty()) n += 1 + static_cast<int64_t>(std::min(cap, l->size()));
    return n;
  };
  if (positions(kMaxListHorses) <= kHorseListPositions) return;
  size_t lo = 1, hi = kMaxListHorses;
  while (lo < hi) {
    // Rounded up so that lo = mid always advances: with lo 4 and hi 5, rounding down would give 4
    // again without end.
    const size_t mid = (lo + hi + 1) / 2;
    if (positions(mid) <= kHorseListPositions) lo = mid;
    else hi = mid - 1;
  }
  for (auto* l : lists)
    if (l->size() > lo) l->resize(lo);
}

}  // namespace turfbook
