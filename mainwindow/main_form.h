// SPDX-License-Identifier: MIT
// The main window of Turfbook32: the name field, GLASS, the labels that
// open the side windows, the display and print labels. The window holds the
// handlers; what they decide without a window is in navigation.h, the welcome page
// in welcome_page.h, GLASS's text in glass_lines.h.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/hard_copy.h"
#include "mainwindow/name_field.h"
#include "logic/card_angles.h"
#include "logic/card_rows.h"
#include "logic/navigation.h"
#include "logic/page_navigation.h"
#include "reports/horse_page.h"
#include "reports/page.h"
#include "logic/program_state.h"
#include "logic/person_pick.h"
#include "store/environ.h"
#include "store/store_error.h"
#include "store/stores.h"

class QPushButton;

namespace turfbook {

class ClickLabel;
class GlassDisplay;
class SideWindows;

inline constexpr uint32_t kGlassBackground = 0x000000;
inline constexpr uint32_t kGlassText = 0x00FFFF;  // aqua
inline constexpr int kHistoryWindowOffset = 4;
// What Up and Down say on the chart of a race picked in the chart browser.
inline constexpr const char* kBrowsedRaceHasNoStarts =
    "This race was opened from the chart browser and is not one of a horse's starts: Left and Right walk "
    "its card. Type a horse's name to walk that horse's starts with Up and Down.";

class MainForm : public QWidget, public NameFieldEvents, private HorsePageWindows {
  Q_OBJECT
 public:
  // The creation handler FormCreate runs here.
  MainForm(const UserEnvironment& env, RacingStores& stores, ProgramState& state, Page& page,
           std::string updated_through);
  ~MainForm() override;

  // The windows it opens, created after it.
  void SetSideWindows(SideWindows& windows);

  // Closing the main window ends the program, whatever other window is still shown.
 signals:
  void Closed();

 public:
  // Centred on the screen, as start-up shows it.
  void CentreOnScreen();
  int LayoutMode() const { return layout_mode_; }
  bool HistoryPrimed() const { return history_primed_; }
  bool StoresClosed() const { return closed_; }
  GlassDisplay& Glass() { return *glass_; }
  // The three seconds the browser gets after the update page opens, at whose end the
  // program closes; tests end them early.
  QTimer& UpdatePageTimer() { return update_page_timer_; }

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void FormClose();

  void NameEditEnter() override;
  void NameEditClick() override;
  bool NameEditKeyDown(int key) override;
  std::optional<QChar> NameEditKeyPress(QChar ch) override;
  void NameEditKeyUp(int key) override;
  void NameEditExit() override;

  void ORIENTClick();
  void AlternateViewClick();
  void GLASSMouseDown();
  void GLASSMouseUp();
  void HardCopyLabelClick();
  void WebLinkLabelClick();
  void ChartLabelClick();
  void TrainerLabelClick();
  void JockeyLabelClick();
  void TrainerButtonClick();
  void JockeyButtonClick();
  // The race chart page of the selected start (or of entry 0 for a card neighbour).
  void ChartButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // HorsePageWindows
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) override;
  // The history window's list, or one of the form's own before the window exists.
  HistoryList& History();

  void BuildControls();
  void BuildNameField();
  void BuildGlass();
  void BuildLabels();
  void BuildHiddenButtons();
  void ApplyLayout(int mode);
  void OpenHistoryList();
  void CycleHistory(bool forward);
  // Left and Right (forward): the entrants walked, the history items or the card's races.
  void WalkSideways(bool forward);
  // Up and Down: the starts listed, and from the first start up to the horse page.
  void WalkUp();
  void WalkDown();
  void ShowCardNeighbour(CardSide side);
  void BrowseCharts();
  // The race chart page of a start's race (a start picked in a side window), whose card
  // Left and Right then walk.
  void ShowRaceOfStart(ChartKey key, int32_t starter_record);
  void ShowPageRows();
  // Page rows 1 to 24, as GLASS shows them.
  std::vector<std::string> PageRowsShown() const;
  // Page Down and Page Up on a race chart: part `part` of its field (0: rows 1 to 24).
  void ShowChartPart(int part);
  // F7: the details of the race chart or horse page shown, and back.
  void ToggleDetails();
  void ShowDetailsPart(int part);
  // The field's text := a history item; then Enter, which shows that horse.
  void LookUpHistoryItem(int index);
  // Puts an Enter into the input for the name field. After a side window the main
  // window may not have the keyboard back yet; the Enter then waits until it has,
  // so that it reaches the field and not the window that has just closed.
  void SynthesiseEnter();
  void ShowCombinations(ComboKind kind);
  // F3: the horses whose names hold a typed text; the picked one's page.
  void FindHorseByPart();
  void ShowPickedHorse(const std::string& name);
  // F4: the form chart of the start list's horse.
  void ShowFormChart();
  // F6: the card window; an entrant picked there is shown, and Left and Right then
  // walk the entrants of its race.
  void ShowCardWindow();
  void ShowEntrant(const std::string& name);
  void CloseWhenNoWindowIsOpen();
  void ShowStoreError(const StoreError& error);
  // The top of every handler that reads the stores: they are checked first, and a
  // StoreError the work raises (a file cut short, replaced or unreadable) ends the work
  // here, in a message, and the program goes on. True when the work ran to its end.
  bool OnStores(const std::function<void()>& work);
  std::string HistoryPath() const;

  UserEnvironment env_;
  RacingStores& stores_;
  ProgramState& state_;
  Page& page_;
  std::string updated_through_;
  SideWindows* side_ = nullptr;
  QTimer update_page_timer_;
  HistoryList fallback_history_;
  std::unique_ptr<HardCopyPrinter> printer_;

  NameField* name_edit_ = nullptr;
  GlassDisplay* glass_ = nullptr;
  ClickLabel* orient_ = nullptr;
  ClickLabel* alternate_view_ = nullptr;
  ClickLabel* hard_copy_label_ = nullptr;
  ClickLabel* big_labels_[4] = {};
  ClickLabel* key_labels_[4] = {};
  QPushButton* chart_button_ = nullptr;
  QPushButton* trainer_button_ = nullptr;
  QPushButton* jockey_button_ = nullptr;

  int layout_mode_ = 1;
  bool history_primed_ = false;
  bool shown_ = false;
  bool closed_ = false;
  bool in_exit_ = false;
  int exits_ = 0;  // NameEditExit runs so far
  int chart_starters_ = 0;  // the field size of the race chart shown; 0 on any other page
  int chart_part_ = 0;
  bool horse_page_shown_ = false;  // the newest page in GLASS is a horse's page
  bool browsed_race_ = false;      // the chart shown, or the card walked, came from the chart browser
  // Left and Right over the entrants of a card's race, until another name is looked up.
  EntrantWalk entrant_walk_;
  // The card's angles, made at the first entrant line that asks for them.
  std::unique_ptr<CardAngles> card_angles_;
  bool entrant_shown_ = false;  // the next page is the walk's entrant
  // The F7 view: its rows (all of them print and copy) and the screen of them shown.
  bool details_shown_ = false;
  std::vector<std::string> details_rows_;
  int details_part_ = 0;
};

}  // namespace turfbook
