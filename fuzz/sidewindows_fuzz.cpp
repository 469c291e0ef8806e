// SPDX-License-Identifier: MIT
// libFuzzer target for what the side windows compute, on a fuzzed database: the
// not-found horse list around fuzzed stop positions, the trainer and jockey pickers
// driven by a fuzzed stream of keys and typed characters, the combination table of
// fuzzed people in every sort, and the chart browser's rows for every calendar day.
// The store's error is the one way to refuse a damaged database; the windows' limits
// (offsets, 15 shown rows, the list's selection and scroll position) always hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "logic/program_state.h"
#include "logic/chart_calendar_rows.h"
#include "logic/combo_table.h"
#include "logic/near_names.h"
#include "store/store_error.h"
#include "store/stores.h"
#include "store/text.h"

namespace {

using turfbook::ComboKind;
using turfbook::ComboTable;
using turfbook::NearKey;
using turfbook::NearNameWindow;
using turfbook::RacingStores;
using turfbook::Registry;
using turfbook::StoreError;
using turfbook::fuzz::Try;

constexpr size_t kMaxKeys = 128;
// The exchange sort of lists up to ComboTable::kExchangeSortLimit lines is quadratic;
// lists between this and that limit are built and checked, not sorted, so that an
// input stays fast. Longer lists take the stable sort and are sorted again.
constexpr int kMaxSortedRows = 1000;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckWindow(const NearNameWindow& window) {
  Check(window.Offset() >= -window.Limit() && window.Offset() <= window.Limit());
  Check(window.Selected() >= 0 && window.Selected() < turfbook::kNearShownRows);
}

// ---- the not-found horse list ----

void CheckHorseList(const turfbook::NearHorseList& list) {
  CheckWindow(list.Window());
  Check(list.ShownRows().size() == static_cast<size_t>(turfbook::kNearShownRows));
  Check(&list.Picked() == &list.Row(list.Window().SelectedTableRow()));
}

void OpenHorseList(turfbook::NearHorseList& list, const RacingStores& stores, int32_t result,
                   std::string_view keys) {
  try {
    list.Open(stores.horses, result);
  } catch (const StoreError&) {
    return;
  }
  Check(list.Window().Offset() == 0 && list.Window().Selected() == turfbook::kNearMiddleRow);
  // Rows inside the index hold its names, the others the filler.
  const int64_t stop = result < 0 ? -static_cast<int64_t>(result) : result;
  const std::string filler(turfbook::NearHorseList::kFillerChars, '\x7F');
  for (int i = -turfbook::NearHorseList::kReach; i <= turfbook::NearHorseList::kReach; ++i) {
    const int64_t p = stop + i;
    if (p >= 1 && p <= stores.horses.RecordCount())
      Check(list.Row(i).size() == static_cast<size_t>(turfbook::kHorseNameChars));
    else
      Check(list.Row(i) == filler);
  }
  // Keys below 0x20 move the window, bytes from 0x80 up are clicks on a shown row.
  for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k) {
    const auto b = static_cast<uint8_t>(keys[k]);
    if (b < 0x20 && b % 8 < 6)
      list.Window().Press(static_cast<NearKey>(b % 8));
    else if (b >= 0x80)
      list.Window().Select((b - 0x80) % 16);
    CheckHorseList(list);
  }
}

void WalkHorseLists(RacingStores& stores, turfbook::fuzz::FuzzDatabase& db,
                    const std::vector<std::string>& lines) {
  turfbook::NearHorseList list;
  // The keys drive the first two lists that open; the others are only checked.
  int driven = 0;
  const auto keys = [&] { return driven++ < 2 ? db.Queries() : std::string_view(); };
  for (const std::string& line : lines) {
    int32_t result = 0;
    Try([&] {
      turfbook::HorseRecord horse;
      result = stores.horses.FindHorseName(
          turfbook::PadText(turfbook::UpperText(line), turfbook::kHorseNameChars), horse);
    });
    if (result < 0) OpenHorseList(list, stores, result, keys());
  }
  for (int i = 0; i < 3; ++i) {
    const uint32_t n = db.NextNumber();
    OpenHorseList(list, stores, static_cast<int32_t>(n), keys());
    OpenHorseList(list, stores, -static_cast<int32_t>(n & 0xFFFF), keys());
  }
}

// ---- the trainer and jockey pickers ----

void CheckPersonRows(const turfbook::NearPersonList& list, const Registry& registry) {
  CheckWindow(list.Window());
  const std::vector<std::string> shown = list.ShownRows();
  Check(shown.size() == static_cast<size_t>(turfbook::kNearShownRows));
  for (const std::string& row : shown) Check(row.size() == turfbook::NearPersonList::kRowChars);
  Check(list.Prefix().size() <= turfbook::NearPersonList::kPrefixChars);
  const turfbook::PersonPick pick = list.Picked();
  const int selected = list.Window().SelectedTableRow();
  Check(pick.name == list.Row(selected) && pick.number == list.Number(selected));
  const int64_t names = registry.Runs().first + registry.Runs().second;
  if (list.Centre() < 1 || list.Centre() > names)
    Check(list.Row(0) == std::string(turfbook::NearPersonList::kRowChars, '@'));
}

// A type-ahead character: the prefix grows when it can, and either a name beginning
// with it is centred in a reset window or the last character is dropped again.
void TypeAhead(turfbook::NearPersonList& list, const Registry& registry, uint8_t ch) {
  const std::string before = list.Prefix();
  const int64_t centre = list.Centre();
  const int offset = list.Window().Offset();
  const int selected = list.Window().Selected();
  list.Type(ch);
  std::string typed = before;
  if (typed.size() < turfbook::NearPersonList::kPrefixChars) typed.push_back(static_cast<char>(ch));
  turfbook::PersonEntry entry;
  const uint16_t found = registry.FindPersonPrefix(typed, &entry);
  const uint16_t position = found & registry.NumberMask();
  if (position == 0) {
    Check(list.Prefix() == typed.substr(0, typed.size() - 1));
    Check(list.Centre() == centre && list.Window().Offset() == offset &&
          list.Window().Selected() == selected);
    return;
  }
  Check(list.Prefix() == typed);
  Check(list.Centre() == position && list.Window().Offset() == 0 &&
        list.Window().Selected() == turfbook::kNearMiddleRow);
  if (found == position) {
    Check(list.Row(0) == entry.name.substr(0, turfbook::NearPersonList::kRowChars));
    Check(list.Row(0).compare(0, typed.size(), turfbook::UpperText(typed)) == 0);
  }
}

// Keys below 0x20: the six moves, Backspace, and a control character that is ignored;
// bytes from 0x20 up are typed.
void DrivePicker(turfbook::NearPersonList& list, const Registry& registry, std::string_view keys) {
  for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k) {
    const auto b = static_cast<uint8_t>(keys[k]);
    if (b < 0x20 && b % 8 < 6) {
      list.Press(static_cast<NearKey>(b % 8));
      Check(list.Prefix().empty());
    } else if (b < 0x20 && b % 8 == 6) {
      list.Type(8);
      Check(list.Prefix().empty());
    } else if (b < 0x20 || b > 127) {
      const std::string before = list.Prefix();
      const int offset = list.Window().Offset();
      list.Type(b);
      Check(list.Prefix() == before && list.Window().Offset() == offset);
    } else {
      try {
        TypeAhead(list, registry, b);
      } catch (const StoreError&) {
        return;  // the list is as the error left it; this walk ends
      }
    }
    CheckPersonRows(list, registry);
  }
}

// Opens the picker on the number, drives it, and gives the numbers it showed.
void WalkPicker(const Registry& registry, uint16_t number, std::string_view keys,
                std::vector<uint16_t>& numbers) {
  turfbook::NearPersonList list(registry);
  try {
    list.Open(number);
  } catch (const StoreError&) {
    return;
  }
  Check(list.Prefix().empty() && list.Window().Offset() == 0 &&
        list.Window().Selected() == turfbook::kNearMiddleRow);
  CheckPersonRows(list, registry);
  numbers.push_back(list.Picked().number);
  DrivePicker(list, registry, keys);
  numbers.push_back(list.Picked().number);
}

// ---- the combination table ----

std::string Columns(const std::string& line, size_t column, size_t width) {
  return column - 1 < line.size() ? line.substr(column - 1, width) : std::string();
}

// The sort key of a row, as the list's sort compares it.
std::string SortKey(const turfbook::ComboRow& row, int sort_state) {
  switch (sort_state) {
    case turfbook::kSortPartner:
      return Columns(row.line, 27, 15) + Columns(row.line, 5, 7);
    case turfbook::kSortTrack:
      return Columns(row.line, 55, 3) + Columns(row.line, 5, 20);
    case turfbook::kSortDate:
      return std::string{static_cast<char>(row.race_stamp >> 24),
                         static_cast<char>((row.race_stamp >> 16) & 0xFF)} +
             Columns(row.line, 5, 20);
    default:
      return Columns(row.line, 5, 20);
  }
}

void CheckScroll(int selected, int count) {
  const int top = ComboTable::TopRowFor(selected, count);
  Check(top >= 0 && top <= std::max(0, count - ComboTable::kVisibleRows));
  Check(selected >= top && selected < top + ComboTable::kVisibleRows);
}

// A sort keeps the lines, orders them by the sort's key and gives a line to select
// that the scroll position can show.
int CheckSort(ComboTable& table, int sort_state, int selected, bool next) {
  std::vector<std::string> before = table.Lines();
  const int old_state = table.SortState();
  const int got = next ? table.SortNext(selected) : table.SortBy(sort_state, selected);
  const int state = next ? (old_state + 1) % 2 : sort_state & 3;
  Check(table.SortState() == state);
  Check(got >= 0 && got < table.Count());
  std::vector<std::string> after = table.Lines();
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  Check(before == after);
  const std::vector<turfbook::ComboRow>& rows = table.Rows();
  for (size_t i = 1; i < rows.size(); ++i) {
    const int c = SortKey(rows[i - 1], state).compare(SortKey(rows[i], state));
    Check(state == turfbook::kSortDate ? c >= 0 : c <= 0);
  }
  CheckScroll(got, table.Count());
  return got;
}

// Sorts chosen by the input, from the marked horse's line: each keeps the selection on
// a line of that horse.
void CheckSortsKeepMarked(ComboTable& table, const turfbook::fuzz::FuzzDatabase& db, uint32_t marked) {
  int selected = 0;
  while (table.Rows()[static_cast<size_t>(selected)].horse != marked) ++selected;
  const std::string_view order = db.Queries();
  for (size_t k = 0; k < 6; ++k) {
    const uint8_t b = order.empty() ? 0 : static_cast<uint8_t>(order[k % order.size()]);
    selected = CheckSort(table, static_cast<int>((b + k) & 3), selected, (b & 4) != 0);
    Check(table.Rows()[static_cast<size_t>(selected)].horse == marked);
  }
}

// Boxes from the input: every line shown passes them, none of the others does, the
// marked horse stays selected while shown, and no box gives the whole list back.
void CheckFilterBoxes(ComboTable& table, turfbook::fuzz::FuzzDatabase& db, uint32_t marked, int count) {
  const uint32_t bits = db.NextNumber();
  turfbook::ComboFilter filter;
  bool* boxes[] = {&filter.colts, &filter.fillies, &filter.age2,    &filter.age3,       &filter.age4_up,
                   &filter.dirt,  &filter.turf,    &filter.sprint,  &filter.route,      &filter.win0,
                   &filter.win1,  &filter.win2,    &filter.win3_up, &filter.same_track, &filter.same_partner};
  for (size_t i = 0; i < std::size(boxes); ++i) *boxes[i] = (bits >> i) & 1;
  const int selected = table.Filter(filter);
  int passing = 0, starts = 0;
  bool marked_shown = false;
  for (const turfbook::ComboRow& row : table.Rows()) {
    Check(turfbook::PassesFilter(row.facts, filter, table.Marked()));
    Check(row.facts.wins_with_person <= row.facts.starts_with_person &&
          row.facts.starts_with_person <= turfbook::kMaxListedStarts &&
          row.facts.wins_with_pair <= row.facts.starts_with_pair &&
          row.facts.starts_with_pair <= row.facts.starts_with_person);
    marked_shown = marked_shown || row.horse == marked;
    starts += row.facts.starts_with_person;
    ++passing;
  }
  Check(table.PersonTotals().starts == starts);
  Check(passing <= table.BuiltCount());
  Check(passing == 0 ? selected == -1 : marked_shown ? table.Rows()[static_cast<size_t>(selected)].horse == marked : selected == 0);
  table.Filter({});
  Check(table.Count() == count);
}

void WalkCombinations(RacingStores& stores, turfbook::fuzz::FuzzDatabase& db, ComboKind kind,
                      uint16_t person, int current_year) {
  ComboTable table;
  try {
    table.Build(stores, kind, person, current_year, db.NextNumber() & 0xFFFFFF, stores.dates.first);
  } catch (const StoreError&) {
    return;
  }
  const int count = table.Count();
  Check(count == 0 ? table.InitialSelection() == -1
                   : table.InitialSelection() >= 0 && table.InitialSelection() < count);
  Check(table.SortState() == turfbook::kSortHorse);
  if (count == 0) return;
  for (const turfbook::ComboRow& row : table.Rows())
    Check(row.name.size() == static_cast<size_t>(turfbook::kHorseNameChars) &&
          row.horse <= 0xFFFFFF);
  CheckScroll(table.InitialSelection(), count);
  if (count > kMaxSortedRows && count <= turfbook::ComboTable::kExchangeSortLimit) return;

  // Again with a horse of the list marked, selected on its line: every sort keeps the
  // selection on a line of that horse.
  const uint32_t marked = table.Rows()[db.NextNumber() % static_cast<uint32_t>(count)].horse;
  try {
    table.Build(stores, kind, person, current_year, marked, stores.dates.first);
  } catch (const StoreError&) {
    return;
  }
  Check(table.Count() == count);
  CheckSortsKeepMarked(table, db, marked);
  CheckFilterBoxes(table, db, marked, count);
}

// ---- the chart browser ----

void CheckCalendarRows(const turfbook::RaceCalendar& calendar) {
  const std::string none(16, '-');
  const auto count = static_cast<int>(calendar.Count());
  for (int r = -1; r <= count; ++r) {
    Check(turfbook::CalendarDateRow(calendar, r).empty() == (r < 0 || r == count));
    const std::vector<std::string> tracks = turfbook::CalendarTrackRows(calendar, r);
    size_t named = 0;
    if (r >= 0 && r < count)
      for (uint8_t mark : calendar.rows[static_cast<size_t>(r)].marks) named += mark ? 1 : 0;
    Check(tracks.size() == std::max<size_t>(named, turfbook::kTrackListRows));
    for (size_t i = named; i < tracks.size(); ++i) Check(tracks[i] == none);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::fuzz::FuzzDatabase db(data, size);
  RacingStores stores;
  if (!turfbook::fuzz::OpenForTurfbook(stores, db)) return 0;
  std::vector<std::string> names = db.Names(2, 4);
  // Names just past the stored ones miss, so that the list opens.
  for (size_t i = 0, n = names.size(); i < n; ++i) names.push_back(names[i] + "A");

  CheckCalendarRows(stores.calendar);
  WalkHorseLists(stores, db, names);

  const int current_year = turfbook::DayToDate(stores.dates.latest).year;
  for (ComboKind kind : {ComboKind::kTrainer, ComboKind::kJockey}) {
    const Registry& registry = kind == ComboKind::kTrainer
                                   ? static_cast<const Registry&>(stores.trainers)
                                   : static_cast<const Registry&>(stores.jockeys);
    // The people the picker showed, and fuzzed numbers.
    std::vector<uint16_t> people;
    WalkPicker(registry, static_cast<uint16_t>(db.NextNumber()), db.Queries(), people);
    WalkPicker(registry, 1, db.Queries(), people);
    people.push_back(static_cast<uint16_t>(db.NextNumber()));
    for (uint16_t person : people) WalkCombinations(stores, db, kind, person, current_year);
  }
  stores.CloseForTurfbook();
  return 0;
}
