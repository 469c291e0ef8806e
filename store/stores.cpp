// SPDX-License-Identifier: MIT
#include "stores.h"

#include "tracks.h"

namespace turfbook {

void RacingStores::OpenForTurfbook(const std::string& data_folder) {
  charts.OpenChartStore(data_folder);
  dates = charts.ReadChartDateRange();
  calendar = charts.BuildRaceCalendar();
  horses.OpenHorseIndex(data_folder);
  trainers.OpenTrainerRegistry(data_folder);
  jockeys.OpenJockeyRegistry(data_folder);
  ReadAddedTracks(data_folder);
}

void RacingStores::CloseForTurfbook() {
  jockeys.CloseJockeyRegistry();
  trainers.CloseTrainerRegistry();
  horses.CloseHorseIndex();
  charts.CloseChartStore();
}

void RacingStores::OpenForGlance(const std::string& data_folder,
                                 const std::function<void(const ChartDateRange&)>& after_charts) {
  charts.OpenChartStore(data_folder);
  dates = charts.ReadChartDateRange();
  if (after_charts) after_charts(dates);
  horses.OpenHorseIndex(data_folder);
  jockeys.OpenJockeyRegistry(data_folder, RegistryFiles::kNamesOnly);
  trainers.OpenTrainerRegistry(data_folder, RegistryFiles::kNamesOnly);
  ReadAddedTracks(data_folder);
}

void RacingStores::CloseForGlance() {
  trainers.CloseTrainerRegistry();
  jockeys.CloseJockeyRegistry();
  horses.CloseHorseIndex();
  charts.CloseChartStore();
}

void RacingStores::Revalidate() {
  charts.Revalidate();
  horses.Revalidate();
  trainers.Revalidate();
  jockeys.Revalidate();
}

}  // namespace turfbook
