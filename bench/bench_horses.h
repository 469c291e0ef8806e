// SPDX-License-Identifier: MIT
// The horses of a database as the benchmarks pick them: how many starts a horse's page
// lists, and its name as a user types it.
#pragma once

#include <string>

#include "store/records.h"
#include "store/start_walk.h"
#include "store/stores.h"
#include "store/text.h"

namespace turfbook::bench {

// The starts the horse's page lists, at most `limit`.
inline int ListedStarts(RacingStores& stores, const HorseRecord& horse, int limit) {
  return WalkStarts(stores.charts, horse.latest_start, stores.dates.first, limit, kMatchStart,
                    [](const WalkedStart& w) { return DecodeStarterRecord(w.record).previous; });
}

// The horse's name without the blanks that pad it.
inline std::string TypedName(const HorseRecord& horse) {
  return std::string(TrimmedRight(UnpackName(horse.packed_name, kHorseNameChars)));
}

}  // namespace turfbook::bench
