// SPDX-License-Identifier: MIT
// The horse page: a typed name resolved through the horse index, a header line, the
// horse's latest seven starts as start lines inside the figure box with trainer-change
// and layoff lines, and the closing line. Building it also leaves the start list and
// the current horse, trainer and jockey, and puts the horse on top of the history
// list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/history_list.h"
#include "reports/page.h"
#include "reports/program_state.h"
#include "store/stores.h"

namespace turfbook {

inline constexpr int kHeaderRow = 3;
inline constexpr int kWrittenStarts = 7;

// The two windows the horse page needs; the main program gives it real ones.
class HorsePageWindows {
 public:
  virtual ~HorsePageWindows();
  // The not-found horse list around the stop position (the negated value that the
  // name search gave): the picked name, or nothing when the window was cancelled.
  virtual std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) = 0;
  virtual HistoryList& History() = 0;
};

// Build horse page. The name comes upper-cased from the name field; while the pending
// name is set, that name is used instead and the flag is cleared. An empty name, or a
// cancelled not-found list, leaves the page blank (rows 1 to 25 of spaces). The page is
// left in `page`; showing it is the caller's job.
// The lines the horse page writes for a horse's newest `starts` starts: its start
// lines, with (between_lines) the trainer-change and layoff lines between them, then
// the closing line of the box; nothing for a horse without starts in the data.
std::vector<std::string> HorseStartLines(const HorseRecord& horse, RacingStores& stores,
                                         DayNumber first_chart_date, int view_mode, int starts,
                                         bool between_lines);

// True when it wrote a horse's page.
bool BuildHorsePage(std::string_view name, RacingStores& stores, ProgramState& state, Page& page,
                    HorsePageWindows& windows);

// The page of the horse whose page was built last, written anew in the view mode now
// (the start list, the history list and the print title stay as they are). False, and
// the page untouched, when no horse page was built.
bool RebuildHorsePage(RacingStores& stores, ProgramState& state, Page& page);

}  // namespace turfbook
