// SPDX-License-Identifier: MIT
#include "sidewindows/jockey_index.h"

namespace turfbook {

// Yellow on the system's colour of inactive caption text.
JockeyIndex::JockeyIndex(RacingStores& stores, QWidget* main_window)
    : PersonIndex(stores.jockeys, main_window, "NoSuchJockey", "JockeyList", QColor(67, 78, 84)) {}

}  // namespace turfbook
