// SPDX-License-Identifier: MIT
// The welcome page that GLASS shows at start-up: the notice about the surface marks,
// the maker's contact block and the date the data run to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/page.h"
#include "store/records.h"

namespace turfbook {

inline constexpr int kWelcomeLines = 24;

// The long date text of the latest chart date, cut to 15 characters.
std::string UpdatedThroughText(DayNumber latest_chart_date);

// Lines 0..23 of the welcome page, code page 437.
std::vector<std::string> WelcomeLines(std::string_view updated_through);

// Page rows 1..24 := display lines 1..24, each cut to 127 characters. The display
// holds lines 0..23 only, so row 24 becomes empty text.
void CopyDisplayToPage(const std::vector<std::string>& lines, Page& page);

}  // namespace turfbook
