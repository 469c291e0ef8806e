#include "sidewindows/trainer_index.h"

namespace turfbook {

TrainerIndex::TrainerIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchTRAINER");
}

TrainerIndex::~TrainerIndex() = default;

std::optional<PersonPick> TrainerIndex::PickTrainer(uint16_t) { return std::nullopt; }

}  // namespace turfbook
