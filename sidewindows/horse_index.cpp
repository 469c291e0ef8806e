#include "sidewindows/horse_index.h"

namespace turfbook {

HorseIndex::HorseIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchHORSE");
}

HorseIndex::~HorseIndex() = default;

std::optional<std::string> HorseIndex::ShowNearHorses(int32_t) { return std::nullopt; }

}  // namespace turfbook
