#include "sidewindows/jockey_index.h"

namespace turfbook {

JockeyIndex::JockeyIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchJockey");
}

JockeyIndex::~JockeyIndex() = default;

std::optional<PersonPick> JockeyIndex::PickJockey(uint16_t) { return std::nullopt; }

}  // namespace turfbook
