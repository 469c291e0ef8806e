// SPDX-License-Identifier: MIT
// The combination table: one line per horse of a trainer or jockey, with the partner
// and the latest start, and the four sorts of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logic/person_pick.h"
#include "store/records.h"
#include "store/stores.h"

namespace turfbook {

// What the filters and the statistics read of a line, as fields.
struct ComboFacts {
  bool colt = false;          // the "+" mark of the line ("^" otherwise)
  int age = 0;                // the age column of the line
  bool latest_found = false;  // the latest start was found in the chart store
  bool turf = false;          // the latest start's surface (only when found)
  uint16_t distance = 0;      // the latest start's distance in yards (only when found)
  int track = -1;             // the latest start key's track number; -1 without a start
  uint16_t partner = 0;       // the partner's number (jockey or trainer, by the kind)
  int wins = 0;               // wins among the horse's listed starts (at most 30)
  // Of those starts, the ones with the person whose horses these are, and the ones
  // with the pair (the person and this line's partner).
  int starts_with_person = 0;
  int wins_with_person = 0;
  int top_three_with_person = 0;  // finished first, second or third
  int starts_with_pair = 0;
  int wins_with_pair = 0;
};

struct ComboRow {
  std::string line;           // the list line, 60 characters when every field has its width
  ChartKey race_stamp = 0;    // the latest start key of the horse record
  uint32_t horse = 0;         // the record's horse number, low 24 bits
  std::string name;           // the horse's whole name, 24 characters
  std::string partner_name;   // the partner's 48-character name (code 127 when there is none)
  ComboFacts facts;
};

// The check boxes of the combination window. Boxes of one group combine with "or",
// the groups with "and"; a group without a checked box lets every line through.
struct ComboFilter {
  bool colts = false, fillies = false;                // sex mark
  bool age2 = false, age3 = false, age4_up = false;   // age column
  bool dirt = false, turf = false;                    // latest start's surface
  bool sprint = false, route = false;                 // under a mile, a mile and more
  bool win0 = false, win1 = false, win2 = false, win3_up = false;  // wins of the listed starts
  bool same_track = false;    // latest start at the marked horse's latest track
  bool same_partner = false;  // the marked horse's partner

  bool operator==(const ComboFilter&) const = default;
};

// The marked horse's facts that the "Track" and partner boxes compare with.
struct MarkedFacts {
  int track = -1;        // its latest start's track, -1 when it has none
  int partner = -1;      // its partner, -1 when the horse index does not hold it
};

// Whether a line passes the filter.
bool PassesFilter(const ComboFacts& facts, const ComboFilter& filter, const MarkedFacts& marked);

// Sums over lines: starts, wins and first-three finishes.
struct ComboTotals {
  int starts = 0;
  int wins = 0;
  int top_three = 0;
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
  //
  // Each horse's chain of starts is walked once here (at most 30 starts, none before
  // first_chart_date) for the facts the filters and the statistics need. No filter.
  void Build(RacingStores& stores, ComboKind kind, uint16_t person, int current_year,
             uint32_t marked_horse, DayNumber first_chart_date = 0);

  // The lines shown: the rows that pass the filter, in the order of the last sort.
  const std::vector<ComboRow>& Rows() const { return rows_; }
  std::vector<std::string> Lines() const;
  int Count() const { return static_cast<int>(rows_.size()); }
  // Every row built, whether shown or not.
  int BuiltCount() const { return static_cast<int>(all_.size()); }
  const std::vector<ComboRow>& BuiltRows() const { return all_; }

  // Shows the rows that pass the filter, in their stored order sorted again by the
  // sort chosen last (when one was chosen since the build). Gives the line to select:
  // the marked horse's while it is shown, else the first; -1 when none is shown.
  int Filter(const ComboFilter& filter);
  const ComboFilter& CurrentFilter() const { return filter_; }
  const MarkedFacts& Marked() const { return marked_facts_; }

  // The person's starts, wins and first-three finishes with the horses shown.
  ComboTotals PersonTotals() const;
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

  std::vector<ComboRow> all_;   // every row, in the stored order of the horse list
  std::vector<ComboRow> rows_;  // the rows shown
  ComboFilter filter_;
  MarkedFacts marked_facts_;
  int initial_ = -1;
  int sort_state_ = 0;
  bool sorted_ = false;  // a sort was chosen since the build
  uint32_t marked_ = 0;
};

}  // namespace turfbook
