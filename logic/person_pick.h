// SPDX-License-Identifier: MIT
// A trainer or jockey picked in the name list.
#pragma once

#include <cstdint>
#include <string>

namespace turfbook {

struct PersonPick {
  uint16_t number = 0;  // the trainer or jockey number
  std::string name;     // the list row as shown: the first 16 characters of the name
};

enum class ComboKind { kTrainer, kJockey };

}  // namespace turfbook
