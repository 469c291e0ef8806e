// SPDX-License-Identifier: MIT
// The combination table: one line per horse of a trainer or jockey, with the partner
// and the latest start, and the four sorts of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sidewindows/person_pick.h"
#include "store/records.h"
#include "store/stores.h"

namespace turfbook {

struct ComboRow {
  std::string line;           // the list line, 60 characters when every field has its width
  ChartKey race_stamp = 0;    // the latest start key of the horse record
  uint32_t horse = 0;         // the record's horse number, low 24 bits
  std::string name;           // the horse's whole name, 24 characters
};

// The list line of a horse: age and mark, 20 characters of the name, the partner's
// name (48 characters, cut to 16 and shown in lower case), the latest start's date,
// race, track and place.
std::string ComboLine(const HorseRecord& horse, std::string_view partner_name, int current_year);

enum ComboSort : int { kSortHorse = 0, kSortPartner = 1, kSortTrack = 2, kSortDate = 3 };

class ComboTable {
 public:
  // Reads the person's horse list and builds a row for every horse the horse index
  // holds (others are left out). The partner is the horse's jockey for trainer
  // combinations and its trainer for jockey combinations. The marked horse is the
  // one the list follows when it is sorted. Sort state 0.
  void Build(const RacingStores& stores, ComboKind kind, uint16_t person, int current_year,
             uint32_t marked_horse);

  const std::vector<ComboRow>& Rows() const { return rows_; }
  std::vector<std::string> Lines() const;
  int Count() const { return static_cast<int>(rows_.size()); }
  // The line the window selects first: the marked horse's line (its last one), else
  // the middle line but at most line 23; -1 for an empty list.
  int InitialSelection() const { return initial_; }
  int SortState() const { return sort_state_; }

  // A choice of the "Sort" radio group: sorts by that key. Gives the line to select.
  int SortBy(int sort_state, int selected);
  // Backspace: sorts by horse and by partner in turn. Gives the line to select.
  int SortNext(int selected);

  // The top visible row that shows the selected line as the 16th of 31 rows, or as
  // near to it as the ends of the list allow.
  static int TopRowFor(int selected, int count);

  static constexpr int kVisibleRows = 31;
  // Lists up to this long are sorted by the exchange sort.
  static constexpr int kExchangeSortLimit = 4096;

 private:
  int Sort(int selected);
  int SortLongList(const std::vector<std::string>& keys, bool descending, int selected);
  std::string Key(const ComboRow& row) const;

  std::vector<ComboRow> rows_;
  int initial_ = -1;
  int sort_state_ = 0;
  uint32_t marked_ = 0;
};

}  // namespace turfbook
