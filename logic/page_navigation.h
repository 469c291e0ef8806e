// SPDX-License-Identifier: MIT
// The pages shown, and what showing them does to the navigation state: the horse page
// takes the pending name, sets the current horse and people, the print title and the
// start list, and puts the horse on top of the history list; the race chart page
// leaves history mode and shows the selected start (or a card's neighbour race).
#pragma once

#include <string_view>

#include "logic/history_list.h"
#include "logic/program_state.h"
#include "reports/horse_page.h"
#include "reports/page.h"
#include "reports/race_chart_page.h"
#include "store/stores.h"

namespace turfbook {

// The horse page of the typed name (upper-cased by the name field), or of the pending
// name while it is set, which this clears. Unless the history-skip mark is set, the
// horse goes on top of `history` and the cycle position back to 0. True when it wrote
// a horse's page. After a store error the state holds what was found before it.
bool ShowHorsePage(std::string_view typed_name, RacingStores& stores, ProgramState& state,
                   HistoryList& history, Page& page, HorsePageWindows& windows);

// The horse page shown, written anew in the view mode now; the start list is filled
// anew, the history list and the print title stay as they are. False, and the page
// untouched, when no horse page was built.
bool ShowHorsePageInView(RacingStores& stores, ProgramState& state, Page& page);

// The race chart page of the selected start of the start list, or of entry 0 while
// the neighbour-race flag is set. Clears that flag and switches history mode off
// whether or not the page is built. On a redraw, entry 0 holds the race's key and
// starter record number.
RaceChartResult ShowRaceChartPage(RacingStores& stores, ProgramState& state, Page& page);

}  // namespace turfbook
