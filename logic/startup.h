// SPDX-License-Identifier: MIT
// The start of Turfbook32 before any window exists: the stores opened and the
// program's state set from them.
#pragma once

#include <string>

#include "logic/program_state.h"
#include "store/environ.h"
#include "store/stores.h"

namespace turfbook {

// Opens the stores on the data folder and sets the start-up values (the start-up day
// and year, the first chart date) and the first navigation state: view mode 0 and the
// current horse, trainer and jockey from the middle records of their indexes. Gives
// the updated-through text. Throws StoreError naming the file and what failed.
std::string OpenStoresAtStartup(const UserEnvironment& env, RacingStores& stores,
                                ProgramState& state);

}  // namespace turfbook
