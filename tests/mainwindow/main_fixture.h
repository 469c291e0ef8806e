// SPDX-License-Identifier: MIT
// A user's home folder holding a racing database written with the project's writer,
// as Turfbook32 finds it: home + "/AshbyDaleData/Turfbook/Data/".
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "reports/report_fixture.h"
#include "store/environ.h"

namespace turfbook::testing {

inline constexpr int kSar = 38;

// One card at Aqueduct on 05Jan20 (races 6, 7, 8), a race of the same day at
// Belmont (so the card ends there), and the earlier starts of SAMPLE NAME.
//   SAMPLE NAME   race 7 of the card (won), 15Dec19 Aqu race 4, 13Oct19 Bel race 2
//   OTHER HORSE   race 6 of the card, race 8 of the card
//   NEW HORSE     no start at all
inline DatabaseDraft CardDraft() {
  DatabaseDraft draft;
  // Each person's horse list holds the horses of that trainer or jockey.
  draft.jockeys = {{1, "AAAAAAA BBBBBB", {1}}, {2, "GGGGGG HHHHH", {2}}, {3, "KKKKK LLLLLL", {3, 10, 11}}};
  draft.trainers = {{1, "CCCCCC DDDDDD", {1}}, {2, "EEEEEE FFFF", {2}}, {3, "IIIIII JJJJ", {3, 10, 11}}};
  draft.horses = {{1, "SAMPLE NAME", 1, 1, 37, {}},
                  {2, "OTHER HORSE", 2, 2, 36, {}},
                  {3, "NEW HORSE", 3, 3, 38, {}}};
  for (uint32_t n = 10; n < 16; ++n) draft.horses.push_back({n, "FILLER " + Letters(n), 3, 3, 35, {}});

  auto race = [](DayNumber day, int track, int number, std::vector<StarterDraft> starters) {
    RaceDraft r = RaceOn(day, track, number, std::move(starters));
    r.final_time = 7045;
    return r;
  };
  draft.races = {
      race(k13Oct19, kBel, 2, {Starter(10, 3, 3), Starter(1, 1, 1)}),
      race(k15Dec19, kAqu, 4, {Starter(1, 2, 2), Starter(11, 3, 3), Starter(12, 3, 3)}),
      race(k05Jan20, kAqu, 6, {Starter(13, 3, 3), Starter(2, 2, 2)}),
      race(k05Jan20, kAqu, 7, {Starter(1, 1, 1), Starter(14, 3, 3), Starter(15, 3, 3)}),
      race(k05Jan20, kAqu, 8, {Starter(2, 2, 2), Starter(10, 3, 3), Starter(11, 3, 3), Starter(12, 3, 3)}),
      race(k05Jan20, kBel, 1, {Starter(13, 3, 3)}),
  };
  return draft;
}

// Fifteen more starters, BACKMARKER 20 to 34, in race 7 of CardDraft's card, so that
// it is run by 18. The race.
inline RaceDraft& AddBackmarkersToRace7(DatabaseDraft& draft) {
  for (RaceDraft& race : draft.races) {
    if (race.day != k05Jan20 || race.track != kAqu || race.race != 7) continue;
    for (uint32_t n = 20; n < 35; ++n) {
      draft.horses.push_back({n, "BACKMARKER " + Letters(n), 3, 3, 35, {}});
      race.starters.push_back(Starter(n, 3, 3));
    }
    return race;
  }
  std::abort();  // CardDraft always has that race
}

// A home folder with the database in its data folder.
class TurfbookHome {
 public:
  explicit TurfbookHome(const DatabaseDraft& draft) : TurfbookHome(DatabaseImage::Build(draft)) {}
  // For fixtures that change raw bytes after the build.
  explicit TurfbookHome(DatabaseImage image) : image_(std::move(image)) {
    image_.WriteTo(DataFolder());
    std::filesystem::create_directories(Home() + "/Desktop");
  }
  std::string Home() const { return dir_.path().string(); }
  std::string DataFolder() const { return Home() + "/AshbyDaleData/Turfbook/Data/"; }
  std::string ResourcesFolder() const { return Home() + "/AshbyDaleData/Turfbook/Resources"; }
  std::string HistoryFile() const { return ResourcesFolder() + "/History.Lst"; }
  UserEnvironment Environment() const { return UserEnvironment{Home()}; }
  const DatabaseImage& Image() const { return image_; }

 private:
  TempDir dir_;
  DatabaseImage image_;
};

}  // namespace turfbook::testing
