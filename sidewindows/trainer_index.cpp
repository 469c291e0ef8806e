// SPDX-License-Identifier: MIT
#include "sidewindows/trainer_index.h"

namespace turfbook {

// Yellow on the system's grey-text colour.
TrainerIndex::TrainerIndex(RacingStores& stores, QWidget* main_window)
    : PersonIndex(stores.trainers, main_window, "NoSuchTRAINER", "TrainerList", QColor(109, 109, 109)) {}

}  // namespace turfbook
