// SPDX-License-Identifier: MIT
// What the name field's keys decide, without any window: the character filter, the
// walk through the history list, the moves through the start list and the races of
// a card.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logic/history_list.h"
#include "logic/program_state.h"
#include "store/charts.h"

namespace turfbook {

// The character filter of the name field.
enum class NameCharAction {
  kPass,    // the (upper-cased) character goes to the field
  kDrop,    // the character is refused
  kEnter,   // 13: the focus moves on, which shows the page
  kEscape,  // 27: the main window closes
  kTab,     // 9: the message "TAB", then the character goes to the field
};
struct FilteredChar {
  NameCharAction action = NameCharAction::kDrop;
  char32_t ch = 0;
};
FilteredChar FilterNameChar(char32_t code);
// Typed or pasted text through the filter: the characters it passes, upper-cased;
// control characters, which act as keys only when typed, are dropped. `cursor` is the
// caret's place in text and comes back as its place in the kept text.
std::u16string FilterNameText(std::u16string_view text, int& cursor);

// Enter on the name field opens the history window when no pending name waits, the
// field is empty and history item 0 holds a name. An empty item 0 counts as holding
// none: the window would hand back an empty field, whose Enter would open it again.
bool EnterOpensHistory(bool pending_name_set, const HistoryList& history, bool field_empty);

// Left and Right in history mode: the next cycle position, wrapping at the ends.
int16_t CycleBack(int16_t position, int items);
int16_t CycleForward(int16_t position, int items);

enum class UpMove {
  kNothing,        // on the horse page
  kHorsePage,      // from the first start back to the horse page of history item 0
  kPreviousStart,  // selected start - 1, its race chart
};
UpMove DecideUp(const StartList& starts);

// Down: false when there are no starts; otherwise moves the selected start on (it
// stays at the last one) and the race chart page is to be requested.
bool MoveDown(StartList& starts);

// The previous or next race of the card of the race whose starter record the chart
// page shows (entry 0 of the start list): the key and record number of that race's
// first starter record. Nothing when the neighbour is another card, or would lie
// outside CHART.IDX.
enum class CardSide { kPrevious, kNext };
struct NeighbourRace {
  ChartKey key = 0;
  int32_t record = 0;
};
std::optional<NeighbourRace> FindCardNeighbour(const Charts& charts, ChartKey shown_key,
                                               int32_t shown_record, CardSide side);
// Left and Right on a race chart: that neighbour becomes entry 0 of the start list and
// the race chart page is to show it (the neighbour flag set). False, and the state
// unchanged, when there is none.
bool SelectCardNeighbour(const Charts& charts, ProgramState& state, CardSide side);

}  // namespace turfbook
