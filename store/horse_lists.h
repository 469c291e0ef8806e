// SPDX-License-Identifier: MIT
// The horse lists of trainers and jockeys, made from their starts: each person's horses
// by their latest start with the person, newest first, at most kMaxListHorses each,
// and all the lists within the positions of the list file. The writer's callers differ
// in two things, which a policy names: what "latest" is ordered by (the start's key, or
// its day with one day's horses by number) and how lists that do not fit are cut (the
// longest from their oldest end, or the horses not seen lately left out).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/db_writer.h"

namespace turfbook {

struct HorseListPolicy {
  enum class Order {
    kByKey,  // by the key of the latest start with the person
    kByDay,  // by its day; horses of one day by number
  };
  enum class Fit {
    // Every list cut to one length, the largest under which all of them fit.
    kCutLongest,
    // Only the horses whose latest start with the person lies in the last days of the
    // data, the window the largest of the whole data, 365, 270, ... 3 or 1 days under
    // which all of them fit (first_day..last_day being the data's days).
    kRecentDays,
  };
  Order order = Order::kByKey;
  Fit fit = Fit::kCutLongest;
  DayNumber first_day = 0;
  DayNumber last_day = 0;
};

// The starts of a database's people, gathered one start at a time, then made into lists.
class HorseListStarts {
 public:
  // Horses numbered up to `highest_horse`.
  explicit HorseListStarts(uint32_t highest_horse);

  // A start of `horse` (above 0) for its trainer and jockey (0: nobody). With the
  // order by key the starts come in key order.
  void Add(uint16_t trainer, uint16_t jockey, uint32_t horse, ChartKey key);

  // Sets each person's horse list from their starts (trainers' when `trainers`, else
  // jockeys'); a person without starts gets an empty list. Gives the days the lists
  // reach back with the recent-days fit, 0 with the other. The starts are used up.
  int MakeLists(bool trainers, std::vector<PersonDraft>& people, const HorseListPolicy& policy);

 private:
  using Starts = std::vector<std::vector<std::pair<uint32_t, ChartKey>>>;  // by person number
  Starts trainer_starts_, jockey_starts_;
  std::vector<uint32_t> seen_;  // by horse: the stamp of the last list that took it
  std::vector<ChartKey> latest_;  // by horse: its latest start for the list being made
  uint32_t stamp_ = 0;
};

// Horses newest first by their latest start with the person in `seeds` (horse to key),
// then those of `older` not among them in their order, at most kMaxListHorses: a list
// after new starts of its person.
std::vector<int32_t> ListAfterNewStarts(const std::unordered_map<uint32_t, ChartKey>& seeds,
                                        const std::vector<int32_t>& older);

// Cuts the longest lists from their oldest end until all of them fit the list file:
// the largest length limit under which they do.
void FitListsToFile(const std::vector<std::vector<int32_t>*>& lists);

}  // namespace turfbook
