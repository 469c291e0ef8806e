// SPDX-License-Identifier: MIT
#include "logic/startup.h"

#include "logic/welcome_page.h"
#include "store/text.h"

namespace turfbook {

std::string OpenStoresAtStartup(const UserEnvironment& env, RacingStores& stores,
                                ProgramState& state) {
  state.view_mode = 0;
  // Day and year are set before the stores open, so they hold even when opening throws; everything
  // after that reads from the stores.
  state.startup_day = TodayDayNumber();
  state.current_year = DayToDate(state.startup_day).year;
  stores.OpenForTurfbook(env.DataFolder());
  state.first_chart_date = stores.dates.first;

  const RunCounts horses = stores.horses.Runs();
  // Integer division picks the middle of both runs together: 1000 and 50 records give 1050 / 2 + 1
  // = 526. With both runs empty, record 1 is asked for.
  state.current_horse = stores.horses.ReadHorseRecord((horses.first + horses.second) / 2 + 1).number;
  // The middle person of each registry, its number masked as the registry's map is
  // indexed.
  auto middle_person = [](const Registry& registry) {
    const RunCounts runs = registry.Runs();
    const uint16_t number =
        registry.ReadRegistryRecord(static_cast<uint32_t>((runs.first + runs.second) / 2 + 1));
    return static_cast<uint16_t>(number & registry.NumberMask());
  };
  state.current_trainer = middle_person(stores.trainers);
  state.current_jockey = middle_person(stores.jockeys);
  // The text uses the latest chart date, while the state keeps the first.
  return UpdatedThroughText(stores.dates.latest);
}

}  // namespace turfbook
