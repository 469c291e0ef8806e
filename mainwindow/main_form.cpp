// SPDX-License-Identifier: MIT
#include "mainwindow/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "mainwindow/click_label.h"
#include "mainwindow/glass_display.h"
#include "logic/settings.h"
#include "mainwindow/side_windows.h"
#include "logic/welcome_page.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "reports/details_pages.h"
#include "reports/form_chart.h"
#include "reports/race_chart_page.h"
#include "logic/history_file.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Runs the main window: keys from the name field and clicks on the labels have pages built into
// page_, whose rows then go to the display. A horse's name takes one path: typed text or a pending
// name, an Enter, then NameEditExit, which builds the page. Race charts are chosen through
// state_.start_list and drawn by ChartButtonClick. ShowPageRows resets the fields that say what is
// displayed, so its callers set theirs after it. Handlers that need a side window do nothing until
// SetSideWindows has been called.
const QColor kFormBackground(255, 253, 248);
const QColor kLightGreen(192, 220, 192);
const QColor kTeal(0, 128, 128);

// One arrangement of the window. In both of them the display is 2 pixels wider than the client
// area (806 in 804, 972 in 970), so its right edge is cut off by the window.
struct Layout {
  QSize client;
  QSize glass;
  int glass_font_pixels;
  int label_top;
  int label_lefts[4];
};
// How far a key label stands below the top of its big label. The big label is 60 high, so a key
// label of 15 ends level with its bottom: 525 + 45 + 15 = 585 = 525 + 60.
constexpr int kKeyLabelDrop = 45;

// Mode 0 is the narrow layout and any other value the wide one. The layouts are static, so the
// reference stays valid after the call.
const Layout& LayoutOf(int mode) {
  static const Layout kNarrow{{804, 602}, {806, 456}, 19, 525, {12, 212, 412, 612}};
  static const Layout kWide{{970, 557}, {972, 411}, 16, 477, {35, 275, 515, 755}};
  return mode == 0 ? kNarrow : kWide;
}

// A null background leaves the label without a fill of its own, so the window shows through it.
void SetLabelLook(QLabel* label, const QColor* background, int pixels, bool bold) {
  label->setFont(platform::FixedFont("Lucida Console", pixels, bold));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  if (background) {
    p.setColor(QPalette::Window, *background);
    label->setAutoFillBackground(true);
  }
  label->setPalette(p);
}

// Changes only the palette: the colour shows on a label that SetLabelLook was given a background
// for, since that is where filling is switched on.
void SetLabelBackground(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, colour);
  label->setPalette(p);
}

QString ToScreen(const std::string& cp437) { return QString::fromUtf8(Cp437ToUtf8(cp437)); }

}  // namespace

// BuildControls has to come before FormCreate, which writes the welcome lines into the display and
// clears the name field.
MainForm::MainForm(const UserEnvironment& env, RacingStores& stores, ProgramState& state,
                   Page& page, std::string updated_through)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      env_(env),
      stores_(stores),
      state_(state),
      page_(page),
      updated_through_(std::move(updated_through)),
      printer_(std::make_unique<HardCopyPrinter>(this, env.home + "/AshbyDaleData/Turfbook/Prints")) {
  setObjectName("MainForm");
  update_page_timer_.setSingleShot(true);
  update_page_timer_.setInterval(3000);
  connect(&update_page_timer_, &QTimer::timeout, this, [this] { CloseWhenNoWindowIsOpen(); });
  setWindowTitle("Turfbook32");
  setAttribute(Qt::WA_QuitOnClose, true);
  BuildControls();
  FormCreate();
}

MainForm::~MainForm() = default;

void MainForm::BuildControls() {
  QFont font = platform::FixedFont("Lucida Console", 12);
  setFont(font);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::gray);
  setPalette(p);
  setFixedSize(LayoutOf(1).client);
  BuildNameField();
  BuildGlass();
  BuildLabels();
  BuildHiddenButtons();
  ApplyLayout(layout_mode_);
  // While details are shown, all of their rows are copied and not just the part on the display.
  platform::InstallCopyShortcut(this, [this] {
    if (details_shown_) return QString::fromUtf8(DetailsText(details_rows_));
    return QString::fromUtf8(glass_->Lines().Utf8Text());
  });
}

void MainForm::BuildNameField() {
  name_edit_ = new NameField(*this, this);
  name_edit_->setObjectName("NameEdit");
  name_edit_->setGeometry(4, 4, 440, 43);
  name_edit_->setFont(platform::FixedFont("Consolas", 32));
  name_edit_->setFrame(false);
  // Whatever font the system gives for the name, all 24 characters show.
  name_edit_->FitFontToCharacters(24);
  name_edit_->setCursor(Qt::PointingHandCursor);
  name_edit_->setMaxLength(24);
  name_edit_->setFocusPolicy(Qt::StrongFocus);
  QPalette field = name_edit_->palette();
  field.setColor(QPalette::Base, Qt::black);
  field.setColor(QPalette::Text, QColor(0, 255, 255));
  name_edit_->setPalette(field);
}

void MainForm::BuildGlass() {
  glass_ = new GlassDisplay(this);
  glass_->setObjectName("GLASS");
  glass_->setGeometry(0, 51, 972, 411);
  glass_->setFont(platform::FixedFont("Terminal", 16));
  glass_->SetColours(kGlassBackground, kGlassText);
  glass_->on_mouse_down = [this] { GLASSMouseDown(); };
  glass_->on_mouse_up = [this] { GLASSMouseUp(); };
  // GLASS holds the focus only while a press lasts: a key that reaches it belongs to
  // the name field.
  glass_->on_key = [this](QKeyEvent* event) {
    name_edit_->setFocus(Qt::OtherFocusReason);
    // The key is sent on as a copy because the original event is still being delivered to the
    // display.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(name_edit_, &copy);
  };
}

void MainForm::BuildLabels() {
  orient_ = new ClickLabel("[orient]", this);
  orient_->setObjectName("ORIENT");
  orient_->setGeometry(444, 4, 180, 45);
  SetLabelLook(orient_, nullptr, 24, false);
  orient_->on_click = [this] { ORIENTClick(); };

  alternate_view_ = new ClickLabel("0", this);
  alternate_view_->setObjectName("AlternateView");
  alternate_view_->setGeometry(630, 10, 30, 30);
  SetLabelLook(alternate_view_, &kLightGreen, 16, true);
  alternate_view_->on_click = [this] { AlternateViewClick(); };

  hard_copy_label_ = new ClickLabel("PRINT", this);
  hard_copy_label_->setObjectName("HardCopyLabel");
  hard_copy_label_->setGeometry(675, 10, 90, 30);
  SetLabelLook(hard_copy_label_, &kLightGreen, 24, false);
  hard_copy_label_->on_click = [this] { HardCopyLabelClick(); };

  struct BigLabel {
    const char* name;
    const char* caption;
    int pixels;
    const char* key_name;
    const char* key_caption;
    int key_height;
    void (MainForm::*click)();
  };
  const BigLabel kBig[4] = {
      {"WebLinkLabel", "Web Links", 19, "f9label", "F9 ", 15, &MainForm::WebLinkLabelClick},
      {"ChartLabel", "PDF Resources", 19, "f10label", "F10", 15, &MainForm::ChartLabelClick},
      {"TrainerLabel", "TRAINER", 21, "f11label", "F11", 12, &MainForm::TrainerLabelClick},
      {"JockeyLabel", "JOCKEY", 21, "f12label", "F12", 15, &MainForm::JockeyLabelClick},
  };
  for (int i = 0; i < 4; ++i) {
    const BigLabel& b = kBig[i];
    big_labels_[i] = new ClickLabel(b.caption, this);
    big_labels_[i]->setObjectName(b.name);
    big_labels_[i]->resize(180, 60);
    SetLabelLook(big_labels_[i], &kLightGreen, b.pixels, true);
    // The handler is captured by value: the table it comes from is local and gone by the time of a
    // click.
    big_labels_[i]->on_click = [this, click = b.click] { (this->*click)(); };
    // Created after its big label and so stacked above it. It covers that label's lower left
    // corner and therefore needs the same handler, or a click there would do nothing.
    key_labels_[i] = new ClickLabel(b.key_caption, this);
    key_labels_[i]->setObjectName(b.key_name);
    key_labels_[i]->resize(30, b.key_height);
    SetLabelLook(key_labels_[i], &kLightGreen, 13, false);
    key_labels_[i]->on_click = [this, click = b.click] { (this->*click)(); };
  }
}

// The chart, trainer and jockey buttons, hidden and disabled: the keys and labels call
// their handlers.
void MainForm::BuildHiddenButtons() {
  auto hidden_button = [this](const char* name, const char* caption, int left) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(left, 462, 75, 15);
    button->setEnabled(false);
    button->setVisible(false);
    return button;
  };
  chart_button_ = hidden_button("ChartButton", "CHART", 330);
  trainer_button_ = hidden_button("TrainerButton", "TRAINER", 570);
  jockey_button_ = hidden_button("JockeyButton", "JOCKEY", 810);
  connect(chart_button_, &QPushButton::clicked, this, [this] { ChartButtonClick(); });
  connect(trainer_button_, &QPushButton::clicked, this, [this] { TrainerButtonClick(); });
  connect(jockey_button_, &QPushButton::clicked, this, [this] { JockeyButtonClick(); });
}

void MainForm::SetSideWindows(SideWindows& windows) {
  // Kept as a pointer and not owned, so the side windows must live until the form has closed:
  // closeEvent still uses them.
  side_ = &windows;
  // Save List's PDF form is printed as the pages are; its CSV goes to the resources folder.
  side_->combo.SetListFolder(env_.ResourcesFolder());
  side_->combo.SetPdfWriter([this](const QString& path, const std::vector<std::string>& rows,
                                   const std::string& title) { return printer_->PrintRowsToPdf(path, rows, title); });
  side_->form_chart.SetPrinter([this](const std::string& title, const DrawPicture& draw) {
    printer_->PrintPicture(title, draw);
  });
  side_->card.SetPrinter([this](const std::vector<std::string>& rows, const std::string& title) {
    printer_->PrintRows(rows, title);
  });
  // Each entrant with the angles it fits today for its trainer.
  side_->card.SetEntrantColumn("Trainer's angles: starts, win %, ROI",
                               [this](const Card& card, const CardRace& race, const CardEntrant& entrant) {
                                 // Made when the first entrant is asked for and then reused, so
                                 // state_.first_chart_date has to be set before a card is shown;
                                 // it is passed only this once.
                                 if (!card_angles_)
                                   card_angles_ = std::make_unique<CardAngles>(stores_, state_.first_chart_date);
                                 return card_angles_->EntrantColumn(card, race, entrant);
                               });
}

// ---- start-up and shutdown ----

void MainForm::FormCreate() {
  QPalette p = palette();
  p.setColor(QPalette::Window, kFormBackground);
  setPalette(p);
  setAutoFillBackground(true);

  glass_->ClearLines();
  glass_->AppendLines(WelcomeLines(updated_through_));
  std::vector<std::string> shown;
  // The page is filled from the lines the display now holds, so a print before the first lookup
  // has the welcome rows to work from.
  for (size_t i = 0; i < glass_->Lines().Count(); ++i) shown.push_back(glass_->Lines().Line(i));
  CopyDisplayToPage(shown, page_);
  glass_->SetColours(kGlassBackground, kGlassText);

  state_.history_mode = true;
  state_.cycle_position = 0;
  state_.history_skip = false;
  name_edit_->clear();
  platform::PostKeyStroke(Qt::Key_Shift);
}

// A window can be shown more than once. FormShow runs only the first time, since a second run
// would load the history file over the horses looked up since.
void MainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void MainForm::FormShow() {
  ApplyLayout(layout_mode_);
  try {
    const std::vector<std::string> names = LoadHistoryFile(HistoryPath());
    // Names beyond the list's size are dropped, and a shorter file leaves the remaining items as
    // they were. A file that cannot be read is reported and start-up goes on.
    for (size_t k = 0; k < names.size() && k < static_cast<size_t>(HistoryList::kItems); ++k)
      History().SetItem(static_cast<int>(k), names[k]);
  } catch (const StoreError& e) {
    ShowStoreError(e);
  }
  if (side_) side_->history.move(x() + kHistoryWindowOffset, side_->history.y());
  history_primed_ = false;
}

// The history is saved and the stores are closed first. CloseHelp then takes the help window's
// filter off the application, and Closed is emitted last, when nothing here needs the stores any
// more.
void MainForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
  if (side_) side_->help.CloseHelp();
  emit Closed();
}

void MainForm::FormClose() {
  if (closed_) return;
  // Set before the save, so that a second close, or a handler that runs while an error is being
  // reported, finds the form closed and leaves the stores alone.
  closed_ = true;
  try {
    SaveHistoryFile(HistoryPath(), History());
  } catch (const StoreError& e) {
    ShowStoreError(e);
  }
  // Closed whether or not the list could be written.
  stores_.CloseForTurfbook();
}

std::string MainForm::HistoryPath() const { return env_.ResourcesFolder() + "/History.Lst"; }

// ---- the name field ----

void MainForm::NameEditEnter() { name_edit_->clear(); }

// The field's caret is always the 6-pixel solid one of its style (name_field.cpp),
// so a click has nothing left to create.
void MainForm::NameEditClick() {}

// Returns whether the key's character may still go on to NameEditKeyPress. Only an Enter that
// opened the history list answers false.
bool MainForm::NameEditKeyDown(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (EnterOpensHistory(state_.pending_name_set, History(), name_edit_->text().isEmpty())) {
        OpenHistoryList();
        // The field now holds item 0 and an Enter of its own is on its way: this
        // key's character would show an empty page first.
        return false;
      }
      break;
    case Qt::Key_Home:
      platform::ShowMessage(this, "[HOME]");
      break;
    case Qt::Key_Left:
      WalkSideways(false);
      break;
    case Qt::Key_Right:
      WalkSideways(true);
      break;
    case Qt::Key_Up:
      WalkUp();
      break;
    case Qt::Key_Down:
      WalkDown();
      break;
    case Qt::Key_PageDown:
      // The part asked for may be -1 or one past the last; ShowDetailsPart and ShowChartPart check
      // the range and then leave the display as it is.
      if (details_shown_) ShowDetailsPart(details_part_ + 1);
      else ShowChartPart(chart_part_ + 1);
      break;
    case Qt::Key_PageUp:
      if (details_shown_) ShowDetailsPart(details_part_ - 1);
      else ShowChartPart(chart_part_ - 1);
      break;
    case Qt::Key_F7:
      ToggleDetails();
      break;
    case Qt::Key_F1:
      printer_->PrinterSetup();
      break;
    case Qt::Key_F2:
      // With details shown, F2 prints all of their rows, on as many sheets as they need, and not
      // only the part on the display.
      if (details_shown_) printer_->PrintRows(details_rows_, state_.print_title);
      else printer_->HardCopy(page_, state_.print_title);
      break;
    case Qt::Key_F3:
      FindHorseByPart();
      break;
    case Qt::Key_F4:
      ShowFormChart();
      break;
    case Qt::Key_F5:
      BrowseCharts();
      break;
    case Qt::Key_F6:
      ShowCardWindow();
      break;
    case Qt::Key_F9:
      WebLinkLabelClick();
      break;
    case Qt::Key_F10:
      ChartLabelClick();
      break;
    case Qt::Key_F11:
      TrainerButtonClick();
      break;
    case Qt::Key_F12:
      JockeyButtonClick();
      break;
    default:
      break;
  }
  return true;
}

// Left and Right have three meanings. In history mode they step through the entrants of a picked
// card while that walk is active, and otherwise through the history list. Outside history mode
// they go to the neighbouring race of the card. A step that yields no entrant leaves the page as
// it is.
void MainForm::WalkSideways(bool forward) {
  if (state_.history_mode && entrant_walk_.Active()) {
    if (const std::optional<std::string> name = entrant_walk_.Step(forward)) ShowEntrant(*name);
  } else if (state_.history_mode)
    CycleHistory(forward);
  else
    ShowCardNeighbour(forward ? CardSide::kNext : CardSide::kPrevious);
}

void MainForm::WalkUp() {
  if (browsed_race_) {
    platform::ShowMessage(this, kBrowsedRaceHasNoStarts);
    return;
  }
  switch (DecideUp(state_.start_list)) {
    // Leads back from the charts to a horse's page: that of the entrant being walked if there is
    // one, otherwise that of item 0 of the history list.
    case UpMove::kHorsePage:
      state_.history_mode = true;
      if (entrant_walk_.Active())
        ShowEntrant(*entrant_walk_.Current());
      else
        LookUpHistoryItem(0);
      break;
    case UpMove::kPreviousStart:
      --state_.start_list.selected;
      ChartButtonClick();
      break;
    case UpMove::kNothing:
      break;
  }
}

void MainForm::WalkDown() {
  if (browsed_race_) {
    platform::ShowMessage(this, kBrowsedRaceHasNoStarts);
    return;
  }
  // MoveDown changes the selection itself and says whether it moved, whereas for Up the selection
  // is changed in WalkUp.
  if (MoveDown(state_.start_list)) ChartButtonClick();
}

// Returns the character to put into the field, or nothing when the key has been dealt with or
// dropped. Enter is turned into a move of the focus to the display, because leaving the field is
// what builds the page.
std::optional<QChar> MainForm::NameEditKeyPress(QChar ch) {
  const FilteredChar f = FilterNameChar(ch.unicode());
  switch (f.action) {
    case NameCharAction::kEnter: {
      // In a window that is not active (its activation still on its way after a side
      // window closed) the move gives no focus events: the exit would not run and the
      // focus would stay on GLASS, deaf to every key. The exit then runs here.
      const int exits = exits_;
      glass_->setFocus(Qt::OtherFocusReason);
      // NameEditExit raises exits_ each time it gets past its guard, so an unchanged count means
      // the focus move did not run it. Calling it without this test would build a second page from
      // a field the first run has already cleared.
      if (exits_ == exits) NameEditExit();
      return std::nullopt;
    }
    case NameCharAction::kEscape:
      close();
      return std::nullopt;
    case NameCharAction::kTab:
      platform::ShowMessage(this, "TAB");
      return QChar(static_cast<char16_t>(f.ch));
    case NameCharAction::kPass:
      return QChar(static_cast<char16_t>(f.ch));
    case NameCharAction::kDrop:
      break;
  }
  return std::nullopt;
}

void MainForm::NameEditKeyUp(int) {}

// Builds the page for the name in the field or the pending name, then empties the field and takes
// the focus back. in_exit_ keeps a focus change during the work, such as one caused by a window
// opened while the page is built, from starting a second exit inside the first.
void MainForm::NameEditExit() {
  if (in_exit_ || closed_) return;
  in_exit_ = true;
  ++exits_;
  QPalette field = name_edit_->palette();
  field.setColor(QPalette::Base, Qt::black);
  name_edit_->setPalette(field);

  const QString upper = name_edit_->text().toUpper();
  name_edit_->setText(upper);
  // Another horse looked up ends the walk over a race's entrants.
  if ((state_.pending_name_set || !upper.isEmpty()) && !entrant_shown_) entrant_walk_.Stop();
  // ShowEntrant sets this mark for one exit only. Left set, it would keep the walk alive when the
  // user next types another horse.
  entrant_shown_ = false;
  bool horse = false;
  // Two results: built is false when the stores failed, and the display then keeps its old rows;
  // horse says whether the page built is a horse's page.
  const bool built =
      OnStores([&] { horse = ShowHorsePage(Utf8ToCp437(upper.toStdString()), stores_, state_, History(), page_, *this); });
  // Cleared after a failure too, so that the next Enter takes the text in the field and not the
  // old pending name.
  state_.pending_name_set = false;
  if (built) {
    glass_->SetColours(kGlassBackground, kGlassText);
    ShowPageRows();
    // Has to follow ShowPageRows, which sets the flag to false.
    horse_page_shown_ = horse;
    // A horse's page: Up and Down walk its starts again.
    if (horse) browsed_race_ = false;
  }
  name_edit_->clear();
  name_edit_->setFocus(Qt::OtherFocusReason);
  in_exit_ = false;
}

std::vector<std::string> MainForm::PageRowsShown() const {
  std::vector<std::string> rows;
  rows.reserve(kShownRows);
  for (int r = 1; r <= kShownRows; ++r) rows.push_back(page_.Row(r));
  return rows;
}

// Puts the rows of page_ on the display and forgets what was shown before. Callers that want the
// earlier lines gone call ClearLines first; callers showing a chart or a horse's page set
// chart_starters_ or horse_page_shown_ afterwards.
void MainForm::ShowPageRows() {
  glass_->AppendLines(PageRowsShown());
  // Whatever page this is, it is no longer a race chart's continuation.
  chart_starters_ = 0;
  chart_part_ = 0;
  horse_page_shown_ = false;
  details_shown_ = false;
}

void MainForm::LookUpHistoryItem(int index) {
  name_edit_->setText(ToScreen(History().Item(index)));
  SynthesiseEnter();
}

// The Enter is posted, not handled on the spot: the calling handler finishes first, and the key
// then takes the same path as one typed by the user.
void MainForm::SynthesiseEnter() { platform::PostKeyStroke(Qt::Key_Return); }

void MainForm::OpenHistoryList() {
  if (!side_) return;
  History().Select(0);
  side_->history.move(x() + kHistoryWindowOffset, side_->history.y());
  // The list is primed at its first opening only; FormShow clears the flag.
  if (!history_primed_) {
    side_->history.Prime();
    history_primed_ = true;
  }
  side_->history.ShowHistory();
  // After CLEAR (or a LOAD of such a list) item 0 holds no horse to look up.
  if (HistoryList::IsEmptyItem(History().Item(0))) return;
  LookUpHistoryItem(0);
}

// Looks for the next named item in the given direction. It takes at most as many steps as there
// are items, so a list of empty items ends the loop, and state_.cycle_position is written only
// once a named item is found.
void MainForm::CycleHistory(bool forward) {
  const int items = History().Size();
  // Empty items hold no horse to look up: they are passed over, and with no item
  // named nothing moves (and the list keeps taking the horses shown).
  int16_t position = state_.cycle_position;
  for (int tried = 0; tried < items; ++tried) {
    position = forward ? CycleForward(position, items) : CycleBack(position, items);
    if (HistoryList::IsEmptyItem(History().Item(position))) continue;
    state_.history_skip = true;
    state_.cycle_position = position;
    LookUpHistoryItem(position);
    return;
  }
}

// ---- race charts ----

void MainForm::ChartButtonClick() {
  // Draws the chart of the race that state_.start_list stands at. Up, Down, the card neighbours,
  // the chart browser and the form chart all set the list first and then come here.
  if (closed_) return;
  OnStores([&] {
    const RaceChartResult result = ShowRaceChartPage(stores_, state_, page_);
    // Without a new chart the display, its colours and the fields about the page shown stay
    // untouched.
    if (!result.redrawn) return;
    glass_->SetColours(result.background, result.text);
    glass_->ClearLines();
    ShowPageRows();
    // Set after ShowPageRows, which zeroes it; with 0 here Page Down would find no further parts.
    chart_starters_ = result.starters;
  });
}

void MainForm::ShowChartPart(int part) {
  // Only a race chart of more than 14 starters has further parts; the page stays as it is.
  if (chart_starters_ == 0 || part < 0 || part >= RaceChartParts(chart_starters_)) return;
  chart_part_ = part;
  glass_->ClearLines();
  glass_->AppendLines(RaceChartPartRows(page_, chart_starters_, part));
}

void MainForm::ToggleDetails() {
  if (closed_) return;
  // Both values are saved because ShowPageRows resets them. They are put back when the details are
  // closed, so that Page Down and the next F7 still know which kind of page is shown. The page
  // comes back from page_, without reading the stores, and a chart comes back at its first part.
  const int starters = chart_starters_;
  const bool horse_page = horse_page_shown_;
  if (details_shown_) {
    glass_->ClearLines();
    ShowPageRows();
    chart_starters_ = starters;
    horse_page_shown_ = horse_page;
    return;
  }
  try {
    stores_.Revalidate();
    // A chart's starters decide first, then the horse page. On any other page, such as the welcome
    // page, F7 does nothing.
    if (starters > 0)
      details_rows_ = FullChartRows(stores_, state_.start_list, page_);
    else if (horse_page)
      details_rows_ = HorseDetailsRows(stores_, state_.start_list, page_);
    else
      return;
  } catch (const StoreError& e) {
    ShowStoreError(e);
    return;
  }
  details_shown_ = true;
  // No part is shown yet. With 0 here ShowDetailsPart(0) would take the first part for the one
  // already displayed and return.
  details_part_ = -1;
  ShowDetailsPart(0);
}

// Shows one part of the rows already collected. chart_starters_ and horse_page_shown_ are left
// alone, as ToggleDetails needs them for the way back.
void MainForm::ShowDetailsPart(int part) {
  if (!details_shown_ || part < 0 || part >= DetailsParts(details_rows_) || part == details_part_) return;
  details_part_ = part;
  glass_->ClearLines();
  glass_->AppendLines(DetailsPartRows(details_rows_, part));
}

void MainForm::ShowCardNeighbour(CardSide side) {
  if (closed_) return;
  OnStores([&] {
    // ChartButtonClick catches store errors in an OnStores of its own, so a failure while drawing
    // is reported there and not a second time here.
    if (SelectCardNeighbour(stores_.charts, state_, side)) ChartButtonClick();
  });
}

// The chart browser; a race picked there is shown as a neighbour race is, so that
// Left and Right then walk its card.
void MainForm::BrowseCharts() {
  if (closed_ || !side_) return;
  const std::optional<CardRaceRow> race = side_->chart_browser.Browse();
  if (race) ShowRaceOfStart(race->key, race->first_record);
}

// Writes the race into item 0 of the start list, over the horse's own start. That is why
// browsed_race_ is set: Up and Down then only show a message, until NameEditExit has built a
// horse's page. All of it must be in place before the chart is drawn.
void MainForm::ShowRaceOfStart(ChartKey key, int32_t starter_record) {
  state_.start_list.keys[0] = key;
  state_.start_list.records[0] = starter_record;
  state_.neighbour_race = true;
  browsed_race_ = true;
  ChartButtonClick();
}

// ---- labels ----

void MainForm::ORIENTClick() {
  layout_mode_ = 1 - layout_mode_;
  ApplyLayout(layout_mode_);
  CentreOnScreen();
  const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  // The wide window goes halfway up from the centre: centred 200 pixels below the top of the
  // screen's free area, it ends 100 below it. The narrow window goes right to the top.
  if (layout_mode_ == 1)
    move(x(), area.y() + (y() - area.y()) / 2);
  else
    move(x(), area.y());
}

void MainForm::AlternateViewClick() {
  // The mask makes the views run 0, 1, 2, 3 and back to 0, as (3 + 1) & 3 is 0. This also keeps
  // the caption below to a single digit.
  state_.view_mode = (state_.view_mode + 1) & 3;
  alternate_view_->setText(QString(QChar('0' + state_.view_mode)));
  // The horse page shown takes the new view at once.
  if (!horse_page_shown_ || closed_) return;
  bool rebuilt = false;
  if (!OnStores([&] { rebuilt = ShowHorsePageInView(stores_, state_, page_); }) || !rebuilt) return;
  // The same horse's rows take the place of those just shown; appending them would put the page on
  // the display twice.
  glass_->ReplaceNewestLines(PageRowsShown());
}

void MainForm::GLASSMouseDown() {
  // Only a press that is held shows the help window.
  if (!side_) return;
  // When the release does not reach the display, GLASSMouseUp does not run, so this callback gives
  // the focus back to the name field in its place.
  side_->help.on_closed_by_release = [this] { platform::TakeFocus(this, name_edit_); };
  side_->help.ShowWhenHeld();
}

void MainForm::GLASSMouseUp() {
  if (!side_) return;
  side_->help.CloseHelp();
  platform::TakeFocus(this, name_edit_);
}

void MainForm::HardCopyLabelClick() {
  SetLabelBackground(hard_copy_label_, kTeal);
  // Painted at once, because the print runs inside this handler and an ordinary update would wait
  // until the label is light green again.
  hard_copy_label_->repaint();
  printer_->HardCopy(page_, state_.print_title);
  SetLabelBackground(hard_copy_label_, kLightGreen);
}

void MainForm::WebLinkLabelClick() {
  if (!side_) return;
  const std::optional<int> row = side_->web_links.PickSite();
  if (!row) return;
  // What could not be opened is said, and then the program stays.
  auto open = [this](std::string_view address) {
    // Built with its length, since a string_view need not end in a zero byte.
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    std::string reason;
    if (platform::OpenAddress(text, &reason)) return true;
    platform::ShowMessage(this, "Cannot open the web address " + text + ": " + QString::fromStdString(reason) + ".");
    return false;
  };
  // Only row 0 goes on to end the program, and only when the address could be opened; the other
  // rows leave it running.
  switch (*row) {
    case 0:
      // The browser gets its three seconds; the program answers all the while.
      if (open(settings::kUpdatePageAddress)) update_page_timer_.start();
      break;
    case 1:
      open(settings::kHorsemenAddress);
      break;
    case 2:
      open(settings::kNewspaperAddress);
      break;
    default:
      break;
  }
}

void MainForm::CloseWhenNoWindowIsOpen() {
  // A side window opened meanwhile still reads the stores that closing shuts: the
  // window closes once it is gone.
  if (QApplication::activeModalWidget()) {
    // Asks again every 100 milliseconds for as long as a modal window is open.
    QTimer::singleShot(100, this, [this] { CloseWhenNoWindowIsOpen(); });
    return;
  }
  close();
}

void MainForm::ChartLabelClick() {
  if (!side_) return;
  const std::optional<std::string> book = side_->books.PickBook();
  if (!book) return;
  // The name as bytes, as the folder listed it; shown in the message as the system reads it.
  const std::string path = env_.ResourcesFolder() + "/" + *book;
  std::string reason;
  if (!platform::OpenDocument(path, &reason))
    platform::ShowMessage(this, "Cannot open the file " + QFile::decodeName(QByteArray::fromStdString(path)) + ": " +
                                    QString::fromStdString(reason) + ".");
}

void MainForm::TrainerLabelClick() { ShowCombinations(ComboKind::kTrainer); }

void MainForm::JockeyLabelClick() { ShowCombinations(ComboKind::kJockey); }

// The picker, then the picked person's horses, of which one may be picked.
void MainForm::ShowCombinations(ComboKind kind) {
  const bool trainers = kind == ComboKind::kTrainer;
  if (closed_ || !side_) return;
  // Both windows run inside one OnStores, so a store error in either ends the whole sequence with
  // one message. Leaving the picker without a choice keeps the current trainer or jockey.
  OnStores([&] {
    const std::optional<PersonPick> pick =
        trainers ? side_->trainers.PickTrainer(state_.current_trainer)
                 : side_->jockeys.PickJockey(state_.current_jockey);
    if (!pick) return;
    (trainers ? state_.current_trainer : state_.current_jockey) = pick->number;
    const std::optional<std::string> horse = side_->combo.ShowCombinations(kind, *pick);
    if (horse) ShowPickedHorse(*horse);
    // Asked for separately from the horse: a picked race goes straight to its chart page, while a
    // picked horse goes through the name field.
    if (const std::optional<ComboIndex::PickedRace> race = side_->combo.TakePickedRace())
      ShowRaceOfStart(race->key, race->record);
  });
}

void MainForm::FindHorseByPart() {
  if (closed_ || !side_) return;
  OnStores([&] {
    const std::optional<std::string> horse = side_->find.FindByPart();
    if (horse) ShowPickedHorse(*horse);
  });
}

// A horse picked in a side window reaches the name field as the pending name, whose
// page an Enter of its own then shows.
void MainForm::ShowPickedHorse(const std::string& name) {
  // Cut to the length a pending name may have. The name stays in state_ until the posted Enter
  // reaches NameEditExit, which clears the flag again.
  state_.pending_name = name.substr(0, kPendingNameChars);
  state_.pending_name_set = true;
  SynthesiseEnter();
}

// A point picked on the chart shows its race's chart page, as Down would.
void MainForm::ShowFormChart() {
  if (closed_ || !side_) return;
  std::optional<FormChart> chart;
  // chart is filled only when OnStores returns true, so the return on failure has to come before
  // chart is used below.
  if (!OnStores([&] {
        chart = FormChart::Collect(stores_, state_.start_list, state_.first_chart_date, state_.print_title,
                                   state_.view_mode);
      }))
    return;
  if (chart->Empty()) {
    platform::ShowMessage(this, kNoStartsToChart);
    return;
  }
  const std::optional<int> entry = side_->form_chart.ShowForm(*chart);
  if (!entry) return;
  // The picked entry is an index into the same start list the chart was collected from, so Up and
  // Down go on from that race.
  state_.start_list.selected = *entry;
  ChartButtonClick();
}

void MainForm::ShowCardWindow() {
  if (closed_ || !side_) return;
  std::optional<CardWindow::Pick> pick;
  try {
    pick = side_->card.ShowCards();
  } catch (const StoreError& e) {
    ShowStoreError(e);
    return;
  }
  if (!pick) return;
  // The card's entrants become the walk, standing at the picked one. In history mode Left and
  // Right then step through them until another horse is looked up.
  entrant_walk_.Start(std::move(pick->names), pick->at);
  if (const std::string* name = entrant_walk_.Current()) ShowEntrant(*name);
}

// The mark may be set after ShowPickedHorse because the Enter posted there is handled only once
// this handler has returned. NameEditExit then finds it and keeps the walk going.
void MainForm::ShowEntrant(const std::string& name) {
  ShowPickedHorse(name);
  entrant_shown_ = true;
}

void MainForm::TrainerButtonClick() { TrainerLabelClick(); }
void MainForm::JockeyButtonClick() { JockeyLabelClick(); }

// ---- layout ----

void MainForm::ApplyLayout(int mode) {
  // Needs the display and all eight lower labels, which is why BuildControls calls it after
  // creating them. In mode 0 the first big label stands at 12, 525 and its key label at 12, 570;
  // the name field and the upper labels keep their places.
  const Layout& layout = LayoutOf(mode);
  setFixedSize(layout.client);
  glass_->resize(layout.glass);
  glass_->setFont(platform::FixedFont("Terminal", layout.glass_font_pixels));
  for (int i = 0; i < 4; ++i) {
    big_labels_[i]->move(layout.label_lefts[i], layout.label_top);
    key_labels_[i]->move(layout.label_lefts[i], layout.label_top + kKeyLabelDrop);
  }
}

void MainForm::CentreOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Takes the larger of frame and client size in each direction, so the result is never smaller
  // than the window itself. A window 804 wide on an area of 1024 is placed 110 from its left edge.
  const QSize outer = frameGeometry().size().expandedTo(size());
  move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

// ---- the horse page's windows ----

std::optional<std::string> MainForm::ShowNearHorses(int32_t negated_stop_position) {
  if (!side_) return std::nullopt;
  return side_->horses.ShowNearHorses(negated_stop_position);
}

// Until SetSideWindows is called this is a list of the form's own, and nothing copies it across
// later. The side windows must therefore be set before the form is first shown, or FormShow loads
// the history file into the wrong list.
HistoryList& MainForm::History() { return side_ ? side_->history.List() : fallback_history_; }

void MainForm::ShowStoreError(const StoreError& error) {
  platform::ShowMessage(this, QString::fromLocal8Bit(error.what()));
}

// Revalidates the stores, then does the work. A StoreError from either step is shown and gives
// false; other exceptions pass through. Work that failed halfway is not undone, so callers should
// change what is displayed only after a true result or at the end of the work.
bool MainForm::OnStores(const std::function<void()>& work) {
  try {
    stores_.Revalidate();
    work();
    return true;
  } catch (const StoreError& e) {
    ShowStoreError(e);
    return false;
  }
}

}  // namespace turfbook
