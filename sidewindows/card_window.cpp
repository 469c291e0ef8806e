// SPDX-License-Identifier: MIT
#include "sidewindows/card_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/card_print.h"
#include "reports/cp437.h"
#include "sidewindows/list_box.h"
#include "sidewindows/pick_list.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {

namespace {

// A modal dialog walks three levels inside one list widget: the cards of a folder, the races of
// one card, the entrants of one race. Enter and Back move level_ down and up, and each step
// refills the list and the heading for the new level. OpenCard has to succeed before ShowRaces,
// and race_ has to be set before ShowEntrants, because both read card_. The event filter turns
// keys and double clicks into these moves, and ShowCards turns the row left selected into the
// entrant picked.
constexpr int kRowHeight = 20;
constexpr int kFontPixels = 15;
constexpr int kSheetRows = 48;  // the rows of a printed sheet

QString Screen(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)); }

}  // namespace

CardWindow::CardWindow(RacingStores& stores, const ProgramState& state, std::string data_folder,
                       QWidget* main_window)
    : QDialog(nullptr), stores_(stores), state_(state), data_folder_(std::move(data_folder)),
      main_window_(main_window) {
  setWindowTitle("Card");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(1000, 640);
  const QFont font = platform::FixedFont("Consolas", kFontPixels);
  heading_ = new QLabel(this);
  heading_->setObjectName("CardHeading");
  heading_->setFont(font);
  heading_->setTextFormat(Qt::PlainText);
  // The heading is as long as the entrant lines; it is cut at the window's edge rather
  // than widening the window past the screen.
  heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  list_ = MakeListBox(this, "CardList", font, kRowHeight, Qt::black, std::nullopt, true);
  detail_ = new QPlainTextEdit(this);
  detail_->setObjectName("CardDetail");
  detail_->setFont(font);
  detail_->setReadOnly(true);
  // NoFocus keeps clicks and Tab from moving the keyboard to the box: the keys of eventFilter work
  // only while the list receives them.
  detail_->setFocusPolicy(Qt::NoFocus);
  detail_->setVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(list_, 3);
  layout->addWidget(detail_, 1);
  // Key presses arrive at the list, mouse events at its viewport, so the filter has to watch both
  // objects.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [this] { return CopyText(); });
}

CardWindow::~CardWindow() = default;

std::optional<CardWindow::Pick> CardWindow::ShowCards() {
  Prepare();
  PlaceSideWindow(this, main_window_, Placement::kMiddleOfMain);
  // Enter closes with kPicked only from the entrant level, so race_, entrants_ and the list still
  // describe the pick after the dialog has closed.
  if (platform::RunModal(this, list_) != kPicked || level_ != Level::kEntrants || race_ < 0) return std::nullopt;
  const int row = list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= entrants_.size()) return std::nullopt;
  const CardRace& race = card_.races[static_cast<size_t>(race_)];
  Pick pick;
  pick.at = -1;
  // Entrants outside the database are left out of names, so the row has to be turned into a
  // position among those kept. With in_database true, false, true, row 2 gives two names and at 1;
  // row 1 leaves at at -1 and brings the message below.
  for (size_t i = 0; i < entrants_.size(); ++i) {
    if (!facts_[i].in_database) continue;
    if (static_cast<int>(i) == row) pick.at = static_cast<int>(pick.names.size());
    pick.names.push_back(EntrantIndexName(race.entrants[entrants_[i]]));
  }
  if (pick.at < 0) {
    platform::ShowMessage(main_window_, Screen(Utf8ToCp437(race.entrants[entrants_[static_cast<size_t>(row)]].name)) +
                                            " is not in the racing database: it has no starts to show.");
    return std::nullopt;
  }
  return pick;
}

// The place to return to comes from members that survive between showings. The card is found by
// its path, not by its row, because rows shift when the folder is listed anew.
void CardWindow::Prepare() {
  cards_ = ListCards(data_folder_);
  HideDetail();
  // The card shown last, when the folder still holds it, is shown again where it was.
  int found = -1;
  // A listing with an error does not match, so the window falls back to the card list without the
  // message OpenCard would show.
  for (size_t i = 0; i < cards_.size(); ++i)
    if (!card_path_.empty() && cards_[i].path == card_path_ && cards_[i].error.empty()) found = static_cast<int>(i);
  if (found < 0) {
    ShowCardList(0);
    return;
  }
  // Copied before anything is refilled: ShowRaces sets race_ to -1, and refilling the list loses
  // its current row.
  const Level level = level_;
  const int race = race_;
  const int entrant = list_->currentRow();
  if (!OpenCard(found)) {
    ShowCardList(found);
    return;
  }
  // The race index comes from an earlier reading of the file, so it is checked against the card
  // just read.
  if (level == Level::kEntrants && race >= 0 && static_cast<size_t>(race) < card_.races.size()) {
    race_ = race;
    ShowEntrants(entrant);
  } else {
    // An index too large for the new reading is clamped by ShowRaces: index 9 on a card of 8 races
    // selects row 7. At the race level race_ is -1, which becomes row 0.
    ShowRaces(std::max(race, 0));
  }
}

void CardWindow::ShowCardList(int select) {
  level_ = Level::kCards;
  // An empty path makes the next Prepare start at the top of the card list instead of reopening a
  // card.
  card_path_.clear();
  race_ = -1;
  heading_->setText(cards_.empty() ? QStringLiteral("No cards in ") + QString::fromStdString(data_folder_)
                                   : QStringLiteral("Cards, newest first"));
  std::vector<std::string> rows;
  for (const CardListing& c : cards_) rows.push_back(CardListLine(c));
  list_->clear();
  SetListRows(list_, rows);
  if (!rows.empty()) list_->setCurrentRow(std::clamp(select, 0, static_cast<int>(rows.size()) - 1));
}

// The row must be a valid index into cards_. The members change only after ReadCardFile has
// returned, so after a failure they still describe the card opened before.
bool CardWindow::OpenCard(int row) {
  const CardListing& listing = cards_[static_cast<size_t>(row)];
  if (!listing.error.empty()) {
    platform::ShowMessage(this, QString::fromStdString(listing.error));
    return false;
  }
  try {
    card_ = ReadCardFile(listing.path);
  } catch (const StoreError& e) {
    ShowStoreError(this, e);
    return false;
  }
  card_path_ = listing.path;
  card_row_ = row;
  return true;
}

void CardWindow::ShowRaces(int select) {
  level_ = Level::kRaces;
  // Back passes race_ itself as select; select is a copy, so the reset does not lose the row to
  // return to.
  race_ = -1;
  heading_->setText(Screen(CardPrintTitle(card_, std::nullopt)));
  std::vector<std::string> rows;
  for (const CardRace& r : card_.races) rows.push_back(CardRaceListLine(r));
  list_->clear();
  SetListRows(list_, rows);
  if (!rows.empty()) list_->setCurrentRow(std::clamp(select, 0, static_cast<int>(rows.size()) - 1));
}

void CardWindow::ShowEntrants(int select) {
  const CardRace& race = card_.races[static_cast<size_t>(race_)];
  // Maps a list row to an index into race.entrants: {2, 0, 1} puts entrants[2] on row 0. facts_ is
  // indexed by the row, not by the entrant's index.
  entrants_ = ProgramOrder(race);
  std::vector<EntrantFacts> facts;
  try {
    stores_.Revalidate();
    for (size_t i : entrants_)
      facts.push_back(ReadEntrantFacts(stores_, state_.first_chart_date, race, card_.day, race.entrants[i]));
  } catch (const StoreError& e) {
    ShowStoreError(this, e);
    return;
  }
  // The facts were gathered in a local vector, and level_, the heading and the list change only
  // from here on. After a StoreError they stay as they were, which is how Enter notices the
  // failure.
  facts_ = std::move(facts);
  level_ = Level::kEntrants;
  std::string heading = CardEntrantHeading();
  if (entrant_column_ && !entrant_column_title_.empty()) heading += "  " + entrant_column_title_;
  heading_->setText(Screen(CardPrintTitle(card_, race.number) + "\n" + heading));
  std::vector<std::string> rows;
  for (size_t i = 0; i < entrants_.size(); ++i) {
    const CardEntrant& e = race.entrants[entrants_[i]];
    rows.push_back(CardEntrantLine(e, facts_[i], entrant_column_ ? entrant_column_(card_, race, e) : std::string()));
  }
  list_->clear();
  SetListRows(list_, rows);
  if (!rows.empty()) list_->setCurrentRow(std::clamp(select, 0, static_cast<int>(rows.size()) - 1));
}

void CardWindow::Enter() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // The detail text belongs to the row or level being left.
  HideDetail();
  switch (level_) {
    case Level::kCards:
      if (OpenCard(row)) ShowRaces(0);
      break;
    case Level::kRaces:
      if (static_cast<size_t>(row) >= card_.races.size()) return;
      race_ = row;
      ShowEntrants(0);
      // An unchanged level_ means ShowEntrants failed; race_ returns to -1, its value while no
      // race is open.
      if (level_ != Level::kEntrants) race_ = -1;
      break;
    case Level::kEntrants:
      done(kPicked);
      break;
  }
}

void CardWindow::Back() {
  // An open detail box takes the first Esc; the next one leaves the level.
  if (detail_->isVisible()) {
    HideDetail();
    return;
  }
  switch (level_) {
    case Level::kCards:
      done(kNoPick);
      break;
    case Level::kRaces:
      ShowCardList(card_row_);
      break;
    case Level::kEntrants:
      ShowRaces(race_);
      break;
  }
}

// Gives null on the card list or when no race row is selected. The pointer leads into card_ and
// must not be kept past the next OpenCard.
const CardRace* CardWindow::ActiveRace() const {
  if (level_ == Level::kEntrants && race_ >= 0) return &card_.races[static_cast<size_t>(race_)];
  const int row = list_->currentRow();
  if (level_ == Level::kRaces && row >= 0 && static_cast<size_t>(row) < card_.races.size())
    return &card_.races[static_cast<size_t>(row)];
  return nullptr;
}

void CardWindow::ShowConditions() {
  const CardRace* race = ActiveRace();
  if (!race) return;
  const std::string text = "Race " + std::to_string(race->number) + " conditions: " +
                           (race->conditions.empty() ? std::string("none given") : race->conditions);
  ShowDetail(QString::fromStdString(text));
}

void CardWindow::ShowWorkouts() {
  const int row = list_->currentRow();
  if (level_ != Level::kEntrants || row < 0 || static_cast<size_t>(row) >= entrants_.size()) return;
  const CardEntrant& e = card_.races[static_cast<size_t>(race_)].entrants[entrants_[static_cast<size_t>(row)]];
  std::string text = e.name + " workouts:";
  if (e.workouts.empty()) text += " none given";
  for (const CardWorkout& w : e.workouts) {
    text += "\n" + (w.day == kNoDay ? std::string("-------") : ShortDateText(w.day)) + "  " + w.text;
    // Both numbers must be above 0: rank 3 in a group of 12 adds "3/12", rank 3 with group 0 adds
    // nothing.
    if (w.rank > 0 && w.rank_group > 0) text += "  " + std::to_string(w.rank) + "/" + std::to_string(w.rank_group);
  }
  ShowDetail(QString::fromStdString(text));
}

void CardWindow::ShowDetail(const QString& text) {
  detail_->setPlainText(text);
  detail_->setVisible(true);
}

void CardWindow::HideDetail() {
  detail_->clear();
  detail_->setVisible(false);
}

QString CardWindow::DetailText() const { return detail_->isVisible() ? detail_->toPlainText() : QString(); }

void CardWindow::Print(bool whole_card) {
  if (!printer_) return;
  std::optional<int> race_number;
  Card card;
  // The card list holds listings only, so the card is read here into a local; card_ and the level
  // stay untouched. There race_number stays empty, whatever whole_card says.
  if (level_ == Level::kCards) {
    const int row = list_->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= cards_.size()) return;
    if (!cards_[static_cast<size_t>(row)].error.empty()) {
      platform::ShowMessage(this, QString::fromStdString(cards_[static_cast<size_t>(row)].error));
      return;
    }
    try {
      card = ReadCardFile(cards_[static_cast<size_t>(row)].path);
    } catch (const StoreError& e) {
      ShowStoreError(this, e);
      return;
    }
  } else {
    card = card_;
    if (!whole_card) {
      const CardRace* race = ActiveRace();
      if (!race) return;
      race_number = race->number;
    }
  }
  CardPrint print;
  try {
    stores_.Revalidate();
    print = LayCardPrint(stores_, state_.first_chart_date, state_.view_mode, card, race_number, kSheetRows);
  } catch (const StoreError& e) {
    ShowStoreError(this, e);
    return;
  }
  printer_(print.rows, print.title);
}

QString CardWindow::CopyText() const {
  // RaceCopyText is given the race alone, without facts_ or the added column.
  if (level_ == Level::kEntrants && race_ >= 0)
    return QString::fromStdString(RaceCopyText(card_.races[static_cast<size_t>(race_)]));
  return heading_->text() + QLatin1Char('\n') + ListText(list_);
}

bool CardWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEscKey(key)) {
      Back();
      return true;
    }
    if (IsEnterKey(key)) {
      Enter();
      return true;
    }
    // Number pad keys carry KeypadModifier. Unless it is dropped, a digit typed there would not
    // count as unmodified and would go on to the list's search.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
      case Qt::Key_F2:
        Print(mods & Qt::ShiftModifier);
        return true;
      case Qt::Key_C:
        // Returning false lets combinations such as Ctrl+C pass on instead of opening the
        // conditions.
        if (mods != Qt::NoModifier) return false;
        ShowConditions();
        return true;
      case Qt::Key_W:
        if (mods != Qt::NoModifier) return false;
        ShowWorkouts();
        return true;
      default:
        // Letters would jump to rows that begin with them; the lists go by the keys only.
        if (!key->text().isEmpty() && key->text()[0].isLetterOrNumber() && mods == Qt::NoModifier) return true;
        return false;
    }
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const int row = RowUnder(list_, static_cast<QMouseEvent*>(event));
    if (row < 0) return true;
    // Enter acts on the current row, so the row under the mouse is made current first.
    list_->setCurrentRow(row);
    Enter();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook
