// SPDX-License-Identifier: MIT
#include "stores.h"

#include "tracks.h"
#include "store_error.h"

namespace turfbook {

namespace {

// Opens the folder once and runs open with it. A writer that swapped in a new
// database while the files were being opened has removed the old folder's files: the
// opening then starts again in the new folder, so that every file comes from one.
template <typename Open>
void OpenInOneFolder(const std::string& data_folder, const Open& open) {
  for (int attempt = 1;; ++attempt) {
    const StoreFolder folder(data_folder);
    try {
      open(folder);
      return;
    } catch (const StoreError&) {
      if (attempt == 3 || folder.StillInPlace()) throw;
    }
  }
}

}  // namespace

void RacingStores::OpenForTurfbook(const std::string& data_folder) {
  OpenInOneFolder(data_folder, [this](const StoreFolder& folder) {
    charts.OpenChartStore(folder);
    dates = charts.ReadChartDateRange();
    calendar = charts.BuildRaceCalendar();
    horses.OpenHorseIndex(folder);
    trainers.OpenTrainerRegistry(folder);
    jockeys.OpenJockeyRegistry(folder);
    details.Open(folder);
  });
  ReadAddedTracks(data_folder);
}

void RacingStores::CloseForTurfbook() {
  details.Close();
  jockeys.CloseJockeyRegistry();
  trainers.CloseTrainerRegistry();
  horses.CloseHorseIndex();
  charts.CloseChartStore();
}

void RacingStores::OpenForGlance(const std::string& data_folder,
                                 const std::function<void(const ChartDateRange&)>& after_charts) {
  bool told = false;
  OpenInOneFolder(data_folder, [&](const StoreFolder& folder) {
    charts.OpenChartStore(folder);
    dates = charts.ReadChartDateRange();
    if (after_charts && !told) after_charts(dates);
    told = true;
    horses.OpenHorseIndex(folder);
    jockeys.OpenJockeyRegistry(folder, RegistryFiles::kNamesOnly);
    trainers.OpenTrainerRegistry(folder, RegistryFiles::kNamesOnly);
  });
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
  details.Revalidate();
}

}  // namespace turfbook
