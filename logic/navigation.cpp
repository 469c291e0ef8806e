// SPDX-License-Identifier: MIT
#include "logic/navigation.h"

#include <string_view>

namespace turfbook {

namespace {

// Has no digits, so those are refused. Only capitals stand here because the character is
// upper-cased before the lookup.
constexpr std::u32string_view kNameChars = U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ-. '";

char32_t Upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c; }

// The day number and track field of a key: the first 23 bits.
uint32_t CardOf(ChartKey key) { return key >> 9; }

}  // namespace

FilteredChar FilterNameChar(char32_t code) {
  if (code > 128) return {NameCharAction::kDrop, code};
  if (code == 13) return {NameCharAction::kEnter, code};
  if (code == 27) return {NameCharAction::kEscape, code};
  const NameCharAction passed = code == 9 ? NameCharAction::kTab : NameCharAction::kPass;
  const char32_t upper = Upper(code);
  // Codes below 32 skip the lookup, so a control key such as Backspace (8) still reaches the
  // field.
  if (upper >= 32 && kNameChars.find(upper) == std::u32string_view::npos)
    return {NameCharAction::kDrop, upper};
  return {passed, upper};
}

std::u16string FilterNameText(std::u16string_view text, int& cursor) {
  std::u16string kept;
  int kept_cursor = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const FilteredChar f = FilterNameChar(text[i]);
    // Tab comes back as kTab and Enter and Escape as their own actions, so the first test drops
    // them; the second drops the other control codes, which the filter passes.
    if (f.action != NameCharAction::kPass || f.ch < 32) continue;
    kept += static_cast<char16_t>(f.ch);
    // Only kept characters before the caret count: "a1b" with the caret at 2 gives "AB" and caret
    // 1.
    if (static_cast<int>(i) < cursor) ++kept_cursor;
  }
  cursor = kept_cursor;
  return kept;
}

bool EnterOpensHistory(bool pending_name_set, const HistoryList& history, bool field_empty) {
  const std::string& first = history.Item(0);
  return !pending_name_set && field_empty && !first.empty() && !HistoryList::IsEmptyItem(first);
}

// With 30 items, position 0 goes to 29, and CycleForward takes 29 back to 0.
int16_t CycleBack(int16_t position, int items) {
  int next = position - 1;
  if (next < 0) next = items - 1;
  return static_cast<int16_t>(next);
}

int16_t CycleForward(int16_t position, int items) {
  int next = position + 1;
  if (next > items - 1) next = 0;
  return static_cast<int16_t>(next);
}

UpMove DecideUp(const StartList& starts) {
  if (starts.selected == 1) return UpMove::kHorsePage;
  if (starts.selected > 1) return UpMove::kPreviousStart;
  return UpMove::kNothing;
}

bool MoveDown(StartList& starts) {
  if (starts.count == 0) return false;
  // Starts are numbered from 1, with 0 for the horse page, so the last start is number count and
  // the first press goes from 0 to 1.
  if (starts.selected < starts.count) ++starts.selected;
  return true;
}

std::optional<NeighbourRace> FindCardNeighbour(const Charts& charts, ChartKey shown_key,
                                               int32_t shown_record, CardSide side) {
  // Record 0 of CHART.IDX is no race record; nothing past the last record is read.
  const int64_t last = charts.ChartFile().RecordCount() - 1;
  auto inside = [last](int64_t r) { return r >= 1 && r <= last; };

  int64_t r = shown_record;
  if (!inside(r)) return std::nullopt;
  // A record's line index is its distance from its race's header, so taking it off lands on the
  // header, whichever starter is shown.
  r -= KeyLineIndex(KeyFromBytes(charts.ReadChartRecord(r).data()));
  if (!inside(r)) return std::nullopt;
  // Say the header is record 100 with 8 starters: the trailer is 109, the next header 110 and its
  // first starter 111, which is 100 + 8 + 3. The previous race's last starter is 98.
  const RaceHeader header = DecodeRaceHeader(charts.ReadChartRecord(r));
  // Next: past the trailer and the next race's header to its first starter record.
  // Previous: the record before the header is the earlier race's trailer, the one
  // before that its last starter record.
  r = side == CardSide::kNext ? r + header.starters + 3 : r - 2;
  if (!inside(r)) return std::nullopt;
  Record32 record = charts.ReadChartRecord(r);
  ChartKey key = KeyFromBytes(record.data());
  // Races of other cards adjoin in the file as well, so the record found must share the day and
  // track bits of the shown key.
  if (CardOf(key) != CardOf(shown_key)) return std::nullopt;
  if (side == CardSide::kPrevious) {
    // The last starter's line index leads back to its header, and one more gives the first
    // starter: from record 98 with index 6, the header is 92 and the result 93.
    r = r - KeyLineIndex(key) + 1;
    if (!inside(r)) return std::nullopt;
    record = charts.ReadChartRecord(r);
    key = KeyFromBytes(record.data());
  }
  return NeighbourRace{key, static_cast<int32_t>(r)};
}

bool SelectCardNeighbour(const Charts& charts, ProgramState& state, CardSide side) {
  StartList& starts = state.start_list;
  const std::optional<NeighbourRace> race = FindCardNeighbour(charts, starts.keys[0], starts.records[0], side);
  // Nothing is written before the neighbour is known, so a failed search leaves the start list as
  // it was. Key and record are then replaced together, as the next search starts from both.
  if (!race) return false;
  starts.keys[0] = race->key;
  starts.records[0] = race->record;
  state.neighbour_race = true;
  return true;
}

}  // namespace turfbook
