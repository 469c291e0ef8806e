// SPDX-License-Identifier: MIT
#include "sidewindows/combo_index.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "logic/combo_list_file.h"
#include "logic/history_file.h"
#include "sidewindows/angles_window.h"
#include "sidewindows/list_box.h"
#include "store/text.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Lists the horses of one trainer or jockey, lets check boxes filter them and radio buttons or
// Backspace sort them, and returns the name of the horse picked. table_ holds the rows; the
// handlers pass it the boxes or the sort wanted and then refill the list from its Lines, so list
// row n has to stay the same horse as Rows()[n]. The rows on screen are what gets saved to a file,
// while the Angles window gets its horses from all the rows built. A start picked there closes
// this dialog too and is left in picked_race_.
constexpr int kRowHeight = 19;
// The list stands below the person's totals; the selected line's figures below it.
constexpr int kStatsTop = 120;
constexpr int kListTop = 144;
constexpr int kShownRows = 31;  // whole rows: the list is as high as they are
constexpr int kListHeight = kShownRows * kRowHeight;
constexpr int kWidth = 792;

// A whole of 0 gives "-" instead of a division by zero. The factor 100.0 makes the division a
// floating one: 1 of 3 gives 33.3%.
QString Percent(int part, int whole) {
  if (whole == 0) return QStringLiteral("-");
  return QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

QString Count(int n, const char* one, const char* many) {
  return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString Trimmed(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)).trimmed(); }

// A control that is shown and can be clicked, and that nothing reads.
template <typename Control>
Control* Place(QWidget* parent, const QString& name, const QString& caption, int left, int top,
               int width, int height) {
  auto* control = new Control(caption, parent);
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  return control;
}

// The person's whole name in the registry; nothing where the registry gives the
// filler of code 127 for it.
std::optional<std::string> RegistryName(const Registry& registry, uint32_t number) {
  std::string whole = registry.PersonNameByNumber(number);
  if (whole.find('\x7F') != std::string::npos) return std::nullopt;
  return whole;
}

}  // namespace

ComboIndex::ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window)
    : PickList(main_window), stores_(stores), state_(state) {
  // The height is 144 above the list, 31 rows of 19 pixels (589) and 24 for the line below it: 757
  // in all.
  setFixedSize(kWidth, kListTop + kListHeight + 24);
  auto* save = Place<QPushButton>(this, "SaveButton", "Save List", 30, 0, 150, 30);
  connect(save, &QPushButton::clicked, this, &ComboIndex::SaveButtonClick);
  auto* save_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  connect(save_key, &QShortcut::activated, this, &ComboIndex::SaveButtonClick);
  human_label_ = Place<QLabel>(this, "HumanLabel", "", 30, 30, 150, 30);
  human_name_ = Place<QLabel>(this, "HumanName", "", 30, 60, 200, 60);
  QFont name_font = human_name_->font();
  name_font.setPixelSize(24);
  name_font.setBold(true);
  human_name_->setFont(name_font);
  // Its 60 pixels hold two lines: a long name wraps instead of being cut.
  human_name_->setWordWrap(true);
  BuildSortGroup();
  BuildFilterBoxes();
  human_stats_ = Place<QLabel>(this, "HumanStats", "", 30, kStatsTop, kWidth - 30, 24);
  line_stats_ = Place<QLabel>(this, "LineStats", "", 4, kListTop + kListHeight, kWidth - 4, 24);

  // Yellow on the dark colour of the name lists.
  combo_list_ = MakeListBox(this, "ComboList", platform::FixedFont("Lucida Console", kRowHeight, true),
                            kRowHeight, QColor(255, 255, 0), QColor(67, 78, 84), true);
  combo_list_->setGeometry(0, kListTop, kWidth, kListHeight);
  WatchList(combo_list_);
  connect(combo_list_, &QListWidget::currentRowChanged, this, &ComboIndex::ShowLineStatistics);

  angles_ = std::make_unique<AnglesWindow>(main_window);
  auto* angles = Place<QPushButton>(this, "AnglesButton", "Angles  F7", 690, 0, 100, 22);
  connect(angles, &QPushButton::clicked, this, &ComboIndex::AnglesButtonClick);
  auto* angles_key = new QShortcut(QKeySequence(Qt::Key_F7), this);
  connect(angles_key, &QShortcut::activated, this, &ComboIndex::AnglesButtonClick);
}

ComboIndex::~ComboIndex() = default;

void ComboIndex::BuildSortGroup() {
  radio_sort_ = Place<QGroupBox>(this, "RadioSort", "Sort", 232, 0, 105, 120);
  sort_buttons_ = new QButtonGroup(this);
  auto* column = new QVBoxLayout(radio_sort_);
  column->setContentsMargins(6, 2, 2, 2);
  column->setSpacing(0);
  // The position here becomes the button's id, 0 to 3, and RadioSortClick passes that id to
  // SortBy. The order must therefore match the table's numbering of its sorts.
  const char* items[] = {"Horse", "Human", "Track", "Date"};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(items[i], radio_sort_);
    column->addWidget(button);
    sort_buttons_->addButton(button, i);
  }
  // Button 1 is kept because ShowPersonCaptions renames it for each kind: a trainer's partners are
  // jockeys, a jockey's are trainers.
  partner_button_ = static_cast<QRadioButton*>(sort_buttons_->button(1));
  connect(sort_buttons_, &QButtonGroup::idClicked, this, &ComboIndex::RadioSortClick);
}

void ComboIndex::BuildFilterBoxes() {
  struct Box {
    const char* name;
    const char* caption;
    int left, top, width;
  };
  // In the order of ComboFilter's fields.
  const Box boxes[] = {{"ColtsCheckBox", "COLTS +", 360, 1, 140},   {"FilliesCheckBox", "FILLIES +", 360, 23, 140},
                       {"Year2CheckBox", "2 yr-old", 360, 55, 140}, {"Year3CheckBox", "3 yr-old", 360, 77, 140},
                       {"Year4CheckBox", "4 and up", 360, 99, 140}, {"DirtCheckBox", "DIRT", 510, 1, 80},
                       {"TurfCheckBox", "TURF", 510, 23, 80},        {"ShortFilter", "SHORT", 510, 55, 80},
                       {"LongFilter", "LONG", 510, 77, 80},          {"WIN0filter", "Maiden", 592, 0, 95},
                       {"WIN1filter", "1 WIN", 592, 22, 95},         {"WIN2filter", "2  WINS", 592, 44, 95},
                       {"WIN3filter", "OPEN", 592, 66, 95},          {"TrackCheckBox", "Track", 690, 23, 100},
                       {"HumanCheckBox", "Human", 690, 55, 100}};
  // boxes_ takes over the order of the table above, and BoxesChecked pairs box i with field i. A
  // new box needs its field at the same position there.
  for (const Box& b : boxes) {
    auto* box = Place<QCheckBox>(this, b.name, b.caption, b.left, b.top, b.width, 20);
    connect(box, &QCheckBox::toggled, this, &ComboIndex::FilterChange);
    boxes_.push_back(box);
  }
  // This is the last entry of the table, HumanCheckBox, which has to stay at the end.
  human_check_box_ = boxes_.back();
  auto* reset = Place<QPushButton>(this, "CheckAllButton", "RESET", 630, 88, 150, 30);
  connect(reset, &QPushButton::clicked, this, &ComboIndex::CheckAllButtonClick);
}

// Each opening starts anew: name and captions, boxes, table, list, then the modal run. A
// StoreError in either reading shows its message and returns nothing before the window opens.
// Nothing is also returned when a start was picked in the Angles window.
std::optional<std::string> ComboIndex::ShowCombinations(ComboKind kind, const PersonPick& person) {
  const bool trainer = kind == ComboKind::kTrainer;
  // The picker's row holds the first 16 characters: the title, the name and the
  // statistics show the whole name of the registry.
  std::string whole = person.name;
  try {
    const Registry& registry = trainer ? static_cast<const Registry&>(stores_.trainers) : stores_.jockeys;
    // A registry name that holds the filler falls back to the text of the picker's row.
    whole = RegistryName(registry, person.number).value_or(person.name);
  } catch (const StoreError& e) {
    ShowStoreError(MainWindow(), e);
    return std::nullopt;
  }
  const QString name = Trimmed(whole);
  ShowPersonCaptions(trainer, name);

  kind_ = kind;
  // Kept in code page 437, the form Trimmed expects when ShowLineStatistics turns the name back
  // into screen text.
  person_name_ = Utf8ToCp437(name.toStdString());
  person_number_ = person.number;
  // A start picked in an earlier opening must not look like the result of this one.
  picked_race_.reset();
  combo_list_->clear();
  {
    // Every opening starts with no box checked.
    for (QCheckBox* box : boxes_) {
      // Without the blocker each box that was checked would run FilterChange on the table of the
      // person shown before, as the new one is built only below.
      const QSignalBlocker quiet(box);
      box->setChecked(false);
    }
  }
  try {
    table_.Build(stores_, kind, person.number, state_.current_year, state_.current_horse, state_.first_chart_date);
  } catch (const StoreError& e) {
    ShowStoreError(MainWindow(), e);
    return std::nullopt;
  }
  SetListRows(combo_list_, table_.Lines());
  ShowStatistics();
  ClearListSelection(combo_list_);
  const int initial = table_.InitialSelection();
  // A negative row means that no line is to be selected; BringIntoView ignores it as well.
  if (initial >= 0) combo_list_->setCurrentRow(initial);
  // The scroll position needs the list laid out on screen.
  QTimer::singleShot(0, this, [this, initial] { BringIntoView(initial); });

  if (!RunPick(Placement::kCentredOnMain)) return std::nullopt;
  const int row = combo_list_->currentRow();
  // The row is checked against Count, the rows that passed the boxes, since Rows is what the list
  // shows.
  if (row < 0 || row >= table_.Count()) return std::nullopt;
  return table_.Rows()[static_cast<size_t>(row)].name;
}

void ComboIndex::ShowPersonCaptions(bool trainer, const QString& name) {
  const QString partner = trainer ? "Jockey" : "Trainer";
  setWindowTitle((trainer ? "Trainer =  " : "Jockey =  ") + name);
  human_label_->setText(trainer ? "Trainer Combos" : "Jockey Combos");
  human_name_->setText(name);
  human_check_box_->setText(partner);
  partner_button_->setText(partner);
}

void ComboIndex::BringIntoView(int selected) {
  if (selected < 0 || selected >= combo_list_->count()) return;
  combo_list_->setCurrentRow(selected);
  // A scroll bar clamps a value to its range, and the range follows from the layout. Without this
  // step a row far down could be cut off at the range of the rows shown before.
  combo_list_->doItemsLayout();
  combo_list_->verticalScrollBar()->setValue(ComboTable::TopRowFor(selected, combo_list_->count()));
}

// Has to follow each change of the table's order or filter. The row to select comes from the
// table, because the old row number may now belong to another horse.
void ComboIndex::ShowSorted(int selected) {
  SetListRows(combo_list_, table_.Lines());
  BringIntoView(selected);
  // Called directly because BringIntoView changes no row when selected is -1, and the line would
  // then keep its old figures.
  ShowLineStatistics();
  // Gives the keys back to the list after a click on a box or a button.
  combo_list_->setFocus(Qt::OtherFocusReason);
}

ComboFilter ComboIndex::BoxesChecked() const {
  ComboFilter f;
  // Same order as the boxes made in BuildFilterBoxes, 15 in both: box 7, SHORT, sets sprint, and
  // box 14, HumanCheckBox, sets same_partner.
  bool* fields[] = {&f.colts, &f.fillies, &f.age2, &f.age3,    &f.age4_up,    &f.dirt,         &f.turf,        &f.sprint,
                    &f.route, &f.win0,    &f.win1, &f.win2,    &f.win3_up,    &f.same_track,   &f.same_partner};
  for (size_t i = 0; i < boxes_.size(); ++i) *fields[i] = boxes_[i]->isChecked();
  return f;
}

void ComboIndex::FilterChange() {
  const int selected = table_.Filter(BoxesChecked());
  // Cleared before the refill, so that no earlier row stays selected when Filter returns a
  // negative row.
  ClearListSelection(combo_list_);
  ShowSorted(selected);
  ShowStatistics();
}

void ComboIndex::CheckAllButtonClick() {
  // Unchecks the boxes with their signals blocked, so that the table is filtered once at the end
  // and not once for each box.
  for (QCheckBox* box : boxes_) {
    const QSignalBlocker quiet(box);
    box->setChecked(false);
  }
  FilterChange();
}

void ComboIndex::ShowStatistics() {
  const ComboTotals t = table_.PersonTotals();
  human_stats_->setText(Count(t.starts, "start", "starts") + ",  " + Count(t.wins, "win", "wins") + ",  " +
                        Percent(t.wins, t.starts) + " wins,  " + Percent(t.top_three, t.starts) +
                        " in the money");
  ShowLineStatistics();
}

void ComboIndex::ShowLineStatistics() {
  const bool trainer = kind_ == ComboKind::kTrainer;
  // An empty list has two causes. With no rows built at all the line stays blank; with rows built
  // but all of them filtered out it says how to get them back.
  if (table_.Count() == 0) {
    line_stats_->setText(table_.BuiltCount() == 0
                             ? QString()
                             : QStringLiteral("No horse passes the boxes checked: RESET shows them all."));
    return;
  }
  const int row = combo_list_->currentRow();
  if (row < 0 || row >= table_.Count()) {
    line_stats_->clear();
    return;
  }
  const ComboRow& r = table_.Rows()[static_cast<size_t>(row)];
  const QString person = Trimmed(LowerText(person_name_));
  QString partner = Trimmed(LowerText(r.partner_name));
  // Tested on the raw name: the filler of code 127 means that the horse has no partner of the
  // other kind.
  if (r.partner_name.find('\x7F') != std::string::npos) partner = trainer ? "no jockey" : "no trainer";
  line_stats_->setText(Trimmed(r.name) + ":  " + Count(r.facts.starts_with_person, "start", "starts") + ", " +
                       Count(r.facts.wins_with_person, "win", "wins") + " with " + person + ";  " +
                       Count(r.facts.starts_with_pair, "start", "starts") + ", " +
                       Count(r.facts.wins_with_pair, "win", "wins") + " with " + person + " and " + partner);
}

void ComboIndex::SaveButtonClick() {
  if (!isVisible()) return;
  const QString proposed = QString::fromStdString(
      list_folder_ + "/" + ComboListFileName(person_name_, state_.startup_day));
  // The dialog itself asks before an existing file is replaced.
  const std::optional<QString> chosen = platform::AskSaveFile(
      this, QStringLiteral("Save List"), proposed, QStringLiteral("CSV file (*.csv);;PDF document (*.pdf)"));
  combo_list_->setFocus(Qt::OtherFocusReason);
  if (!chosen || chosen->isEmpty()) return;
  // The ending of the name decides the format, not the file type chosen in the dialog: "list.PDF"
  // goes to the PDF writer, "list.txt" is written as CSV. Both get Rows, the lines as filtered and
  // sorted on screen.
  if (chosen->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    if (!pdf_writer_) {
      platform::ShowMessage(this, "Cannot write " + *chosen + ": no printing is set up for lists.");
      return;
    }
    if (pdf_writer_(*chosen, ComboPrintRows(table_.Rows()), Utf8ToCp437(windowTitle().toStdString())))
      platform::ShowMessage(this, "The list was written to the file " + *chosen + ".");
    return;
  }
  try {
    // The path is handed over as bytes in the encoding the file system uses.
    WriteFileWhole(QFile::encodeName(*chosen).toStdString(), ComboCsv(table_.Rows()));
  } catch (const StoreError& e) {
    platform::ShowMessage(this, QString::fromLocal8Bit(e.what()));
    return;
  }
  platform::ShowMessage(this, "The list was written to the file " + *chosen + ".");
}

void ComboIndex::RadioSortClick(int item) {
  if (table_.Count() == 0) return;
  ShowSorted(table_.SortBy(item, combo_list_->currentRow()));
}

bool ComboIndex::ListKey(QKeyEvent* event) {
  // Backspace counts as handled even when the list is empty; for other keys false is returned.
  if (event->key() != Qt::Key_Backspace) return false;
  if (table_.Count() > 0) ShowSorted(table_.SortNext(combo_list_->currentRow()));
  return true;
}

AngleScope ComboIndex::AnglesScope(const ComboFilter& boxes) const {
  // The boxes of the horse (sex, age, wins) choose the horses as they choose the lines;
  // those of a start (surface, distance, track, partner) choose each start.
  ComboFilter horse_boxes = boxes;
  // Cleared in the copy only, as PassesFilter would otherwise drop whole horses for them. The
  // scope takes these boxes from the untouched argument below.
  horse_boxes.dirt = horse_boxes.turf = horse_boxes.sprint = horse_boxes.route = false;
  horse_boxes.same_track = horse_boxes.same_partner = false;
  const MarkedFacts& marked = table_.Marked();
  AngleScope scope;
  scope.kind = kind_;
  scope.person = person_number_;
  std::vector<uint32_t> horses;
  // Goes through all the rows built, since those on screen have already passed the start boxes.
  // With FILLIES and DIRT checked, a horse that passes FILLIES is kept even if DIRT hides its
  // line, and scope.dirt leaves the surface to the choice of starts.
  for (const ComboRow& row : table_.BuiltRows())
    if (PassesFilter(row.facts, horse_boxes, marked)) horses.push_back(row.horse);
  scope.horses = std::move(horses);
  scope.dirt = boxes.dirt;
  scope.turf = boxes.turf;
  scope.sprint = boxes.sprint;
  scope.route = boxes.route;
  // Track and partner are set only when their boxes are checked; otherwise they keep the defaults
  // of AngleScope.
  if (boxes.same_track) scope.track = marked.track;
  if (boxes.same_partner) scope.partner = marked.partner;
  return scope;
}

QString ComboIndex::AnglesCaption(const ComboFilter& boxes) const {
  QString caption = windowTitle().trimmed() + QStringLiteral(":  Angles");
  if (boxes.same_partner) {
    const MarkedFacts& marked = table_.Marked();
    const bool trainer = kind_ == ComboKind::kTrainer;
    const Registry& partners = trainer ? static_cast<const Registry&>(stores_.jockeys)
                                       : static_cast<const Registry&>(stores_.trainers);
    QString name = trainer ? QStringLiteral("no jockey") : QStringLiteral("no trainer");
    // A number of 0 or less, or one past the registry's entries, is not looked up, and the caption
    // keeps "no jockey" or "no trainer". So does a name that holds the filler.
    if (marked.partner > 0 && marked.partner < partners.MapEntryCount()) {
      if (const std::optional<std::string> whole = RegistryName(partners, static_cast<uint32_t>(marked.partner)))
        name = Trimmed(LowerText(*whole));
    }
    caption += (trainer ? QStringLiteral(" with jockey ") : QStringLiteral(" with trainer ")) + name;
  }
  return caption;
}

void ComboIndex::AnglesButtonClick() {
  if (!isVisible()) return;
  // Read once, so that the scope and the caption describe the same boxes.
  const ComboFilter boxes = BoxesChecked();
  const AngleScope scope = AnglesScope(boxes);
  const QString caption = AnglesCaption(boxes);
  std::vector<HorseStarts> starts;
  try {
    starts = GatherAngleStarts(stores_, kind_, person_number_, state_.first_chart_date,
                               DetailsLookupOf(stores_.details));
  } catch (const StoreError& e) {
    ShowStoreError(this, e);
    return;
  }
  const std::string stem(TrimmedRight(person_name_));
  const QString proposed =
      QString::fromStdString(list_folder_ + "/" + ComboListFileName(stem + " angles", state_.startup_day));
  // Keeps the span from running backwards: if the latest date lies before first_chart_date, first
  // and last are the same day.
  const DayNumber last = std::max(stores_.dates.latest, state_.first_chart_date);
  const std::optional<AnglesWindow::PickedStart> picked =
      angles_->ShowAngles(caption, std::move(starts), scope, state_.first_chart_date, last, proposed);
  if (!picked) {
    combo_list_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Stored before the dialog closes. The result kNoPick keeps ShowCombinations from returning the
  // selected horse as well.
  picked_race_ = PickedRace{picked->key, picked->record};
  done(kNoPick);
}

}  // namespace turfbook
