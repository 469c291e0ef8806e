#include "sidewindows/horse_history.h"

namespace turfbook {

HorseHistory::HorseHistory(QWidget* main_window) : QDialog(nullptr), main_window_(main_window) {
  setWindowTitle("Horse History");
}

HorseHistory::~HorseHistory() = default;

void HorseHistory::Prime() {}

int HorseHistory::ShowHistory() { return 2; }

}  // namespace turfbook
