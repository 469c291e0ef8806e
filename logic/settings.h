// SPDX-License-Identifier: MIT
// Settings of the main program: the maker's contact lines on the welcome page and the
// addresses of the web link list. They are fixed when the program is built.
#pragma once

#include <array>
#include <string_view>

namespace turfbook::settings {

inline constexpr size_t kContactLineChars = 60;

// Each line exactly 60 characters; the welcome page frames them.
inline constexpr std::array<std::string_view, 5> kContactLines = {
    "                     Ashby Dale Data                        ",
    "              P.O. Box 1873, Lexington, KY                  ",
    "                 Telephone (859) 555-0148                   ",
    "                                                            ",
    "                  www.ashbydaledata.com                     ",
};

// The rows of the web link list: the maker's update page, a racing data site's
// horsemen page, a racing newspaper's site.
inline constexpr std::string_view kUpdatePageAddress = "https://www.ashbydaledata.com/updates";
inline constexpr std::string_view kHorsemenAddress = "https://www.equibase.com/horsemen/";
inline constexpr std::string_view kNewspaperAddress = "https://www.drf.com/";

}  // namespace turfbook::settings

namespace turfbook::settings {
static_assert([] {
  for (std::string_view line : kContactLines)
    if (line.size() != kContactLineChars) return false;
  return true;
}());
}  // namespace turfbook::settings
