// SPDX-License-Identifier: MIT
#include "logic/page_navigation.h"

#include <algorithm>
#include <optional>
#include <string>

namespace turfbook {

namespace {

// The start list a page left. Its selection moves to the page only once the page is
// written whole.
void TakeStartList(const HorsePageResult& result, StartList& starts) {
  // Without a look-up the old list and its selection both stay.
  if (!result.looked_up) return;
  // The assignment below replaces the selection along with the entries, so the old one is saved
  // first. If entry 3 was selected and the page broke off, the new entries are taken but 3 stays
  // selected.
  const int selected = starts.selected;
  starts = result.starts;
  if (!result.written) starts.selected = selected;
}

// Kept whether or not the page was written whole, as far as it got.
void KeepHorsePage(const HorsePageResult& result, ProgramState& state, HistoryList& history) {
  TakeStartList(result, state.start_list);
  // This comes after the start list is taken: a look-up that found no horse still replaces the
  // list, but leaves the title, the people and the history as they were.
  if (!result.found) return;
  state.print_title = result.print_title;
  if (!state.history_skip) state.cycle_position = 0;
  state.history_mode = true;
  state.current_horse = result.horse;
  state.current_trainer = result.trainer;
  // The jockey of the latest start goes first; result.jockey serves only when there is none.
  state.current_jockey = result.latest_start_jockey.value_or(result.jockey);
  // While Left and Right walk the list it must not be reordered, or the position they reached
  // would point at another horse.
  if (!state.history_skip) history.MoveToTop(result.history_name);
}

// Runs build(result), then keep(result), also when build throws.
template <typename Build, typename Keep>
void BuildAndKeep(HorsePageResult& result, Build&& build, Keep&& keep) {
  try {
    build(result);
  } catch (...) {
    keep(result);
    throw;
  }
  // Outside the try block, so that an exception from keep itself does not run keep a second time.
  keep(result);
}

}  // namespace

bool ShowHorsePage(std::string_view typed_name, RacingStores& stores, ProgramState& state,
                   HistoryList& history, Page& page, HorsePageWindows& windows) {
  HorsePageRequest request;
  request.typed_name = typed_name;
  std::string pending;
  if (state.pending_name_set) {
    pending = state.pending_name.substr(0, std::min(state.pending_name.size(), kPendingNameChars));
    request.pending_name = pending;
    // Cleared before the build, so that a look-up that throws does not leave the pending name to
    // override the next typed one.
    state.pending_name_set = false;
  }
  request.days = state;
  request.view_mode = state.view_mode;
  HorsePageResult result;
  BuildAndKeep(
      result, [&](HorsePageResult& r) { BuildHorsePage(request, stores, page, windows, r); },
      [&](const HorsePageResult& r) { KeepHorsePage(r, state, history); });
  return result.found;
}

bool ShowHorsePageInView(RacingStores& stores, ProgramState& state, Page& page) {
  HorsePageResult result;
  bool rebuilt = false;
  BuildAndKeep(
      result,
      [&](HorsePageResult& r) {
        // The new starts gather in r and reach the state only after the rebuild ends or throws, so
        // the old list is still there as its input.
        rebuilt = RebuildHorsePage(state.start_list, state.print_title, state, state.view_mode, stores, page, r);
      },
      [&](const HorsePageResult& r) {
        TakeStartList(r, state.start_list);
        // With no latest start the current jockey stays, unlike in ShowHorsePage, which then falls
        // back to the result's own jockey.
        if (r.latest_start_jockey) state.current_jockey = *r.latest_start_jockey;
      });
  return rebuilt;
}

RaceChartResult ShowRaceChartPage(RacingStores& stores, ProgramState& state, Page& page) {
  StartList& starts = state.start_list;
  const int remembered = starts.selected;
  int entry = starts.selected;
  if (state.neighbour_race) {
    entry = 0;
    starts.selected = 0;
  }
  // Both flags change before the checks below, so a request that is refused also uses up the
  // neighbour flag and ends history mode.
  state.neighbour_race = false;
  state.history_mode = false;

  if (entry < 0 || entry >= kStartListEntries) return {};
  const ChartKey key = starts.keys[entry];
  if (!RaceChartShown(key, state)) return {};
  // Done only once the race may be shown, so a refused one leaves entry 0 alone. With entry 4
  // selected, its key and record number overwrite those of entry 0, where a redraw finds them.
  starts.keys[0] = key;
  starts.records[0] = starts.records[entry];
  const RaceChartResult result = BuildRaceChartPage(key, starts.records[0], state, stores, page);
  starts.selected = remembered;
  return result;
}

}  // namespace turfbook
