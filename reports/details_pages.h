// SPDX-License-Identifier: MIT
// What F7 shows: the full chart of the race a race chart page shows, and the horse
// page with each start's details under its start line. Both are rows of code-page-437
// text, 80 columns wide, as many as they need; the display shows them 24 at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reports/page.h"
#include "reports/start_list.h"
#include "store/stores.h"

namespace turfbook {

// The one-character mark before a finish position: "=" a dead heat, "x" a
// disqualification (the horse placed behind where it crossed the line), else a space.
char FinishMark(const StartDetails* details);

// The full chart of the race the race chart page in `chart_page` shows (entry 0 of the
// start list): the page's header rows, then the race's type, name, purse, conditions,
// fractions, final and par time, variant and par; every starter with program number,
// post, weight, medication and equipment, odds (the favourite marked "*"), finish
// with its mark, margin, figure and rating, jockey, calls and trip comment, a claim;
// then scratches, claims, payoffs, wagers and footnotes. Without details it says so
// (and names a damaged details file).
std::vector<std::string> FullChartRows(RacingStores& stores, const StartList& starts,
                                       const Page& chart_page);

// The horse page in `page` (built last, for the start list `starts`) with, under each
// start line, the start's odds, post, weight, medication and equipment (first-time
// Lasix, blinkers on and off marked against the horse's previous start), a claim, and
// the trip comment.
std::vector<std::string> HorseDetailsRows(RacingStores& stores, const StartList& starts,
                                          const Page& page);

// The details of a start as the horse page's view shows them: one line of odds, post,
// weight, medication and equipment (and a claim), then the trip comment when there is
// one. `previous` is the horse's start before this one, for the first-time marks.
std::vector<std::string> StartDetailsLines(const StartDetails& start, const StartDetails* previous);

// Every row as UTF-8 text, trailing blanks taken off, one line each (what Ctrl+Shift+C
// copies of the view, whichever part of it is on the screen).
std::string DetailsText(const std::vector<std::string>& rows);

// The display's screens of a list of rows: 24 rows each, the last padded with blanks.
int DetailsParts(const std::vector<std::string>& rows);
std::vector<std::string> DetailsPartRows(const std::vector<std::string>& rows, int part);

}  // namespace turfbook
