// SPDX-License-Identifier: MIT
// The horse page's windows for tests that build pages of an imported database: no
// near-horse list, and a history of its own for the pages that take one.
#pragma once

#include <optional>
#include <string>

#include "logic/history_list.h"
#include "reports/horse_page.h"

namespace turfbook::testing {

class NoWindows : public HorsePageWindows {
 public:
  std::optional<std::string> ShowNearHorses(int32_t) override { return std::nullopt; }
  HistoryList& History() { return history_; }

 private:
  HistoryList history_;
};

}  // namespace turfbook::testing
