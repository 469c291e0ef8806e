// SPDX-License-Identifier: MIT
// "Card": the day's cards of the data folder, newest first; Enter lists a card's
// races, Enter on a race its entrants in program order, Esc goes back a level (and
// from the cards closes the window). Enter or a double click on an entrant picks it:
// the main window shows its horse page. C shows the race's conditions and W the
// entrant's workouts under the list; F2 prints the race (on the card list, the card),
// Shift+F2 the whole card. The window remembers its card and race between showings.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/card_rows.h"
#include "logic/program_state.h"
#include "store/card.h"
#include "store/card_file.h"
#include "store/stores.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace turfbook {

class CardWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Level { kCards, kRaces, kEntrants };

  CardWindow(RacingStores& stores, const ProgramState& state, std::string data_folder, QWidget* main_window);
  ~CardWindow() override;

  // The entrant picked: the index names of its race's entrants that the horse index
  // holds, in program order, and which of them was picked.
  struct Pick {
    std::vector<std::string> names;
    int at = 0;
  };
  // Lists the cards anew and shows the window modally (at the card and race it showed
  // last, when that card is still there). The entrant picked, or nothing.
  std::optional<Pick> ShowCards();
  // What an opening does before the window shows: the cards listed anew, and the card
  // and race shown last shown again when the folder still holds that card.
  void Prepare();

  // Prints code page 437 rows under a title; the main window gives its hard copy.
  using Printer = std::function<void(const std::vector<std::string>& rows, const std::string& title)>;
  void SetPrinter(Printer printer) { printer_ = std::move(printer); }
  // A column that another view adds to the entrant lines: its title for the heading,
  // and the text for an entrant (code page 437, empty for none), appended at the end
  // of the entrant's line.
  using EntrantColumn = std::function<std::string(const Card&, const CardRace&, const CardEntrant&)>;
  void SetEntrantColumn(std::string title, EntrantColumn column) {
    entrant_column_title_ = std::move(title);
    entrant_column_ = std::move(column);
  }

  Level CurrentLevel() const { return level_; }
  // What the detail box under the list shows (conditions, workouts), empty when hidden.
  QString DetailText() const;
  void reject() override { done(kNoPick); }

 private:
  static constexpr int kPicked = 1;
  static constexpr int kNoPick = 2;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void Enter();
  void Back();
  void ShowCardList(int select);
  // Reads the card of listing row; false (after the message) when it cannot be read.
  bool OpenCard(int row);
  void ShowRaces(int select);
  void ShowEntrants(int select);
  void ShowConditions();
  void ShowWorkouts();
  void ShowDetail(const QString& text);
  void HideDetail();
  // The race the keys act on: the one whose entrants are shown, or the race row selected.
  const CardRace* ActiveRace() const;
  void Print(bool whole_card);
  QString CopyText() const;

  RacingStores& stores_;
  const ProgramState& state_;
  std::string data_folder_;
  QWidget* main_window_;
  Printer printer_;
  EntrantColumn entrant_column_;
  std::string entrant_column_title_;

  QLabel* heading_;
  QListWidget* list_;
  QPlainTextEdit* detail_;

  Level level_ = Level::kCards;
  std::vector<CardListing> cards_;
  std::string card_path_;  // the card open at the races or entrants, else empty
  int card_row_ = -1;
  Card card_;
  int race_ = -1;                 // index into card_.races of the entrants shown
  std::vector<size_t> entrants_;  // program order of that race
  std::vector<EntrantFacts> facts_;
};

}  // namespace turfbook
