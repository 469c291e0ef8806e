// SPDX-License-Identifier: MIT
// The horse page: a typed name resolved through the horse index, a header line, the
// horse's latest seven starts as start lines inside the figure box with trainer-change
// and layoff lines, and the closing line. Building it gives back what it found: the
// horse, its start list and the people of its latest start, for the caller to keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/page.h"
#include "reports/start_list.h"
#include "store/stores.h"

namespace turfbook {

inline constexpr int kHeaderRow = 3;
inline constexpr int kWrittenStarts = 7;

// The window the horse page needs; the main program gives it a real one.
class HorsePageWindows {
 public:
  virtual ~HorsePageWindows();
  // The not-found horse list around the stop position (the negated value that the
  // name search gave): the picked name, or nothing when the window was cancelled.
  virtual std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) = 0;
};

// The lines the horse page writes for a horse's newest `starts` starts: its start
// lines, with (between_lines) the trainer-change and layoff lines between them, then
// the closing line of the box; nothing for a horse without starts in the data.
std::vector<std::string> HorseStartLines(const HorseRecord& horse, RacingStores& stores,
                                         DayNumber first_chart_date, int view_mode, int starts,
                                         bool between_lines);

// What the horse page reads besides the stores.
struct HorsePageRequest {
  std::string_view typed_name;  // upper-cased by the name field
  // A horse handed over by a side window, looked up instead of the typed name.
  std::optional<std::string_view> pending_name;
  StartupValues days;
  int view_mode = 0;
};

// What building a horse page found.
struct HorsePageResult {
  // A name was looked up (or the page written anew): `starts` is the new start list,
  // empty when no horse was found. An empty name looks nothing up, and the start list
  // shown stays as it is.
  bool looked_up = false;
  bool found = false;    // a horse was found: the page is its page
  bool written = false;  // the whole page was written
  // Entry 0 holds the horse number and horse record number, entries 1..count the
  // starts. The selection is the horse page (0) once the page is written; before that
  // it is not the page's to set.
  StartList starts;
  std::string print_title;   // the 24-character name looked up
  std::string history_name;  // the name to put on top of the history list
  uint32_t horse = 0;
  uint16_t trainer = 0;
  uint16_t jockey = 0;  // the horse record's jockey
  // The jockey of the horse's latest start, when it has one in the data.
  std::optional<uint16_t> latest_start_jockey;
};

// Build horse page. An empty name, or a cancelled not-found list, leaves the page
// blank (rows 1 to 25 of spaces). The page is left in `page`; showing it and keeping
// what it found are the caller's jobs. `result` is filled as the page is built, so
// that after a store error it holds what was found before it.
void BuildHorsePage(const HorsePageRequest& request, RacingStores& stores, Page& page,
                    HorsePageWindows& windows, HorsePageResult& result);

// The page of the horse whose page was built last (entry 0 of `shown`, the start list
// it left, with the title it was built with), written anew in another view mode; its
// start list is filled anew in `result` as for BuildHorsePage. False, and the page
// untouched, when no horse page was built.
bool RebuildHorsePage(const StartList& shown, const std::string& print_title, const StartupValues& days,
                      int view_mode, RacingStores& stores, Page& page, HorsePageResult& result);

}  // namespace turfbook
