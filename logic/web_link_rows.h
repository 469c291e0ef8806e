// SPDX-License-Identifier: MIT
// The three rows of the web link window, in the order the main window acts on them:
// the maker's update page, a racing data site's horsemen page, a racing newspaper.
#pragma once

#include <array>

namespace turfbook {

inline constexpr std::array<const char*, 3> kWebLinkRows = {
    "Ashby Dale Data updates", "Equibase Horsemen", "Daily Racing Form"};

}  // namespace turfbook
