// The combination index: every horse of one trainer or jockey with its partner and
// latest start, sortable four ways.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "reports/program_state.h"
#include "sidewindows/person_pick.h"
#include "store/stores.h"

namespace turfbook {

class ComboIndex : public QDialog {
  Q_OBJECT
 public:
  ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window);
  ~ComboIndex() override;

  // Builds the list of the picked person's horses and shows it modally. The name of
  // the horse picked, as the main window is to look it up, or nothing.
  std::optional<std::string> ShowCombinations(ComboKind kind, const PersonPick& person);

 private:
  RacingStores& stores_;
  ProgramState& state_;
  QWidget* main_window_;
};

}  // namespace turfbook
