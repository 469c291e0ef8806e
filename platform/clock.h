// SPDX-License-Identifier: MIT
// The local date, from the system clock and the local time zone.
#pragma once

namespace turfbook::platform {

struct LocalDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

LocalDate Today();

}  // namespace turfbook::platform
