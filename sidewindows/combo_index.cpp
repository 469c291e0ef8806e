#include "sidewindows/combo_index.h"

namespace turfbook {

ComboIndex::ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), state_(state), main_window_(main_window) {}

ComboIndex::~ComboIndex() = default;

std::optional<std::string> ComboIndex::ShowCombinations(ComboKind, const PersonPick&) {
  return std::nullopt;
}

}  // namespace turfbook
