// SPDX-License-Identifier: MIT
// The four stores of a program, and the orders in which each program opens and
// closes them. Each opening opens the data folder once and every file in it, so that a
// program reads all old files or all new ones while a writer replaces the database.
#pragma once

#include <functional>
#include <string>

#include "charts.h"
#include "details.h"
#include "horses.h"
#include "registries.h"

namespace turfbook {

struct RacingStores {
  Charts charts;
  Horses horses;
  Trainers trainers;
  Jockeys jockeys;
  // DETAILS.DAT: opened last by the main program, never failing (a database
  // without it, or with a damaged one, has no details).
  Details details;
  ChartDateRange dates;
  RaceCalendar calendar;

  // The main program: charts, the date range and the race calendar, horses,
  // trainers, jockeys (all four files of each registry), then the details.
  void OpenForTurfbook(const std::string& data_folder);
  // The details, jockeys, trainers, horses, charts.
  void CloseForTurfbook();

  // The console look-up: charts (then after_charts is called with the date range),
  // horses, jockeys, trainers, opening only the name files of the registries.
  void OpenForGlance(const std::string& data_folder,
                     const std::function<void(const ChartDateRange&)>& after_charts = {});
  // Trainers, jockeys, horses, charts.
  void CloseForGlance();

  // Drops cached file blocks of every store whose files changed while open.
  void Revalidate();
};

}  // namespace turfbook
