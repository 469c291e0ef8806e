// SPDX-License-Identifier: MIT
// libFuzzer target for the report pages on a fuzzed database: the horse page in all
// four view modes (its start lines with them), with a not-found list that answers one
// fuzzed name and then cancels; the race chart page of every listed start; and the
// previous and next race of each card, found as the main window's Left and Right
// find them. The store's error is the one way to refuse a
// damaged database; every page keeps the page's shape.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "logic/navigation.h"
#include "logic/history_list.h"
#include "reports/horse_page.h"
#include "logic/page_navigation.h"
#include "reports/page.h"
#include "logic/program_state.h"
#include "reports/race_chart_page.h"
#include "store/store_error.h"
#include "store/stores.h"
#include "store/text.h"

namespace {

using turfbook::Page;
using turfbook::ProgramState;
using turfbook::RacingStores;
using turfbook::StoreError;
using turfbook::fuzz::Try;

// The not-found list, scripted: the first time it picks the given name, then it is
// cancelled.
class OneAnswerWindows : public turfbook::HorsePageWindows {
 public:
  explicit OneAnswerWindows(std::string answer) : answer_(std::move(answer)) {}
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) override {
    if (negated_stop_position > 0) std::abort();  // only misses reach the list
    if (answered_) return std::nullopt;
    answered_ = true;
    return answer_;
  }
  turfbook::HistoryList& History() { return history_; }
  void Rearm() { answered_ = false; }

 private:
  std::string answer_;
  bool answered_ = false;
  turfbook::HistoryList history_;
};

void CheckPage(const Page& page, const ProgramState& state) {
  // Writes never change a row's length: rows 1 to 25 stay 80 long; rows 26 to 60 are
  // 80 long where a race chart lists starters there, else empty; the others empty.
  for (int row = 0; row < turfbook::kPageRows; ++row) {
    const size_t size = page.Row(row).size();
    if (row >= 1 && row <= turfbook::kStartedRows) {
      if (size != turfbook::kPageWidth) std::abort();
    } else if (row > turfbook::kStartedRows && row <= turfbook::kChartLastRow) {
      if (size != 0 && size != turfbook::kPageWidth) std::abort();
    } else if (size != 0) {
      std::abort();
    }
  }
  const turfbook::StartList& list = state.start_list;
  if (list.count < 0 || list.count > turfbook::kMaxListedStarts) std::abort();
}

void WalkCharts(RacingStores& stores, ProgramState& state, Page& page) {
  for (int start = 1; start <= state.start_list.count; ++start) {
    state.start_list.selected = start;
    bool shown = false;
    Try([&] { shown = turfbook::ShowRaceChartPage(stores, state, page).redrawn; });
    CheckPage(page, state);
    if (!shown) continue;
    // Along the card both ways, a few races at most.
    for (turfbook::CardSide side : {turfbook::CardSide::kPrevious, turfbook::CardSide::kNext}) {
      for (int n = 0; n < 3; ++n) {
        bool moved = false;
        Try([&] { moved = turfbook::SelectCardNeighbour(stores.charts, state, side); });
        if (!moved) break;
        bool redrawn = false;
        Try([&] { redrawn = turfbook::ShowRaceChartPage(stores, state, page).redrawn; });
        CheckPage(page, state);
        // A neighbour that is shown leaves the selected start as it was.
        if (redrawn && state.start_list.selected != start) std::abort();
        state.start_list.selected = start;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::fuzz::FuzzDatabase db(data, size);
  RacingStores stores;
  if (!turfbook::fuzz::OpenForTurfbook(stores, db)) return 0;
  const std::vector<std::string> names = db.Names(3, 6);
  const std::vector<std::string> lines = db.Lines(6);

  ProgramState state;
  state.first_chart_date = stores.dates.first;
  // Today lies at or a little after the latest race, as it does for a real user.
  state.startup_day = static_cast<turfbook::DayNumber>(stores.dates.latest + (db.NextNumber() & 0x3FF));
  state.current_year = turfbook::DayToDate(state.startup_day).year;

  OneAnswerWindows windows(lines.empty() ? std::string() : lines.back());
  Page page;
  for (const std::string& name : names) {
    for (int view = 0; view < 4; ++view) {
      state.view_mode = view;
      windows.Rearm();
      Try([&] {
        turfbook::ShowHorsePage(turfbook::UpperText(name), stores, state, windows.History(), page, windows);
      });
      CheckPage(page, state);
    }
    WalkCharts(stores, state, page);
  }
  // A side window's pick comes through the pending name.
  state.pending_name = lines.empty() ? std::string() : lines.front();
  state.pending_name_set = true;
  Try([&] { turfbook::ShowHorsePage("", stores, state, windows.History(), page, windows); });
  CheckPage(page, state);
  stores.CloseForTurfbook();
  return 0;
}
