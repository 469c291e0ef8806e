// The combination index: every horse of one trainer or jockey with its partner and
// latest start, sortable four ways.
#pragma once

#include <optional>
#include <string>

#include "reports/program_state.h"
#include "sidewindows/combo_table.h"
#include "sidewindows/person_pick.h"
#include "sidewindows/pick_list.h"
#include "store/stores.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace turfbook {

class ComboIndex : public PickList {
  Q_OBJECT
 public:
  ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window);
  ~ComboIndex() override;

  // Builds the list of the picked person's horses and shows it modally. The name of
  // the horse picked, as the main window is to look it up, or nothing.
  std::optional<std::string> ShowCombinations(ComboKind kind, const PersonPick& person);

 private:
  // Backspace sorts by the next column.
  bool ListKey(QKeyEvent* event) override;
  void RadioSortClick(int item);
  void ShowSorted(int selected);
  // Selects the line and scrolls it to the 16th of the 31 visible rows.
  void BringIntoView(int selected);

  RacingStores& stores_;
  ProgramState& state_;
  ComboTable table_;

  QLabel* human_label_;
  QLabel* human_name_;
  QGroupBox* radio_sort_;
  QButtonGroup* sort_buttons_;
  QRadioButton* partner_button_;
  QCheckBox* human_check_box_;
  QListWidget* combo_list_;
};

}  // namespace turfbook
