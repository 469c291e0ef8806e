// SPDX-License-Identifier: MIT
// The combination index: every horse of one trainer or jockey with its partner and
// latest start, sortable four ways.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/program_state.h"
#include "logic/angles.h"
#include "logic/combo_table.h"
#include "logic/person_pick.h"
#include "sidewindows/pick_list.h"
#include "store/stores.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace turfbook {

class AnglesWindow;

class ComboIndex : public PickList {
  Q_OBJECT
 public:
  ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window);
  ~ComboIndex() override;

  // Builds the list of the picked person's horses and shows it modally. The name of
  // the horse picked, as the main window is to look it up, or nothing.
  std::optional<std::string> ShowCombinations(ComboKind kind, const PersonPick& person);

  // What writes the PDF form of Save List: the printing of the main window, which puts
  // the rows (code page 437) on sheets under the title. False when it failed (it has
  // said why). Without one, Save List writes only CSV.
  using PdfWriter = std::function<bool(const QString& path, const std::vector<std::string>& rows,
                                       const std::string& title)>;
  void SetPdfWriter(PdfWriter writer) { pdf_writer_ = std::move(writer); }

  // The file Save List proposes: <resources folder>/<person> <yyyy-mm-dd>.csv.
  void SetListFolder(std::string folder) { list_folder_ = std::move(folder); }

  // The start picked in the Angles view, which closed the window without a horse:
  // the main window shows its race's chart. Taken once.
  struct PickedRace {
    ChartKey key = 0;
    int32_t record = 0;
  };
  std::optional<PickedRace> TakePickedRace() { return std::exchange(picked_race_, std::nullopt); }

 private:
  // The Sort group (Horse, Human, Track, Date), and the filter boxes with RESET.
  void BuildSortGroup();
  void BuildFilterBoxes();
  // A box was checked or unchecked: the lines shown are those that pass.
  void FilterChange();
  // RESET: every box unchecked.
  void CheckAllButtonClick();
  // Save List, and Ctrl+S: the lines shown as CSV, or as a PDF for a name ending in .pdf.
  void SaveButtonClick();
  ComboFilter BoxesChecked() const;
  // The person's totals under the name, and the selected line's starts below the list.
  void ShowStatistics();
  void ShowLineStatistics();
  // F7 and the Angles button: the person's angles within the boxes checked.
  void AnglesButtonClick();
  // The horses and starts that the boxes choose for the angles, and the Angles
  // window's caption, which names the partner when the partner box is checked.
  AngleScope AnglesScope(const ComboFilter& boxes) const;
  QString AnglesCaption(const ComboFilter& boxes) const;
  // Backspace sorts by the next column.
  bool ListKey(QKeyEvent* event) override;
  void RadioSortClick(int item);
  void ShowSorted(int selected);
  // The title, the labels and the partner's box and sort button for the person.
  void ShowPersonCaptions(bool trainer, const QString& name);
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
  QLabel* human_stats_;
  QLabel* line_stats_;
  std::vector<QCheckBox*> boxes_;  // the fifteen filter boxes, in the order of ComboFilter
  ComboKind kind_ = ComboKind::kTrainer;
  std::string person_name_;        // the picked person's whole name, trimmed (code page 437)
  uint16_t person_number_ = 0;
  PdfWriter pdf_writer_;
  std::string list_folder_;
  std::unique_ptr<AnglesWindow> angles_;
  std::optional<PickedRace> picked_race_;
};

}  // namespace turfbook
