#include "sidewindows/combo_index.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/windows.h"
#include "reports/cp437.h"
#include "sidewindows/list_box.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

constexpr int kRowHeight = 19;

// A control that is shown and can be clicked, and that nothing reads.
template <typename Control>
Control* Place(QWidget* parent, const QString& name, const QString& caption, int left, int top,
               int width, int height) {
  auto* control = new Control(caption, parent);
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace

ComboIndex::ComboIndex(RacingStores& stores, ProgramState& state, QWidget* main_window)
    : PickList(main_window), stores_(stores), state_(state) {
  setFixedSize(792, 713);
  Place<QPushButton>(this, "SaveButton", "Save List", 30, 0, 150, 30);
  human_label_ = Place<QLabel>(this, "HumanLabel", "", 30, 30, 150, 30);
  human_name_ = Place<QLabel>(this, "HumanName", "", 30, 60, 200, 60);
  QFont name_font = human_name_->font();
  name_font.setPixelSize(24);
  name_font.setBold(true);
  human_name_->setFont(name_font);
  // Its 60 pixels hold two lines: a long name wraps instead of being cut.
  human_name_->setWordWrap(true);

  radio_sort_ = Place<QGroupBox>(this, "RadioSort", "Sort", 232, 0, 105, 120);
  sort_buttons_ = new QButtonGroup(this);
  auto* column = new QVBoxLayout(radio_sort_);
  column->setContentsMargins(6, 2, 2, 2);
  column->setSpacing(0);
  const char* items[] = {"Horse", "Human", "Track", "Date"};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(items[i], radio_sort_);
    column->addWidget(button);
    sort_buttons_->addButton(button, i);
  }
  partner_button_ = static_cast<QRadioButton*>(sort_buttons_->button(1));
  connect(sort_buttons_, &QButtonGroup::idClicked, this, &ComboIndex::RadioSortClick);

  Place<QCheckBox>(this, "ColtsCheckBox", "COLTS +", 360, 1, 140, 20);
  Place<QCheckBox>(this, "FilliesCheckBox", "FILLIES +", 360, 23, 140, 20);
  Place<QCheckBox>(this, "Year2CheckBox", "2 yr-old", 360, 55, 140, 20);
  Place<QCheckBox>(this, "Year3CheckBox", "3 yr-old", 360, 77, 140, 20);
  Place<QCheckBox>(this, "Year4CheckBox", "4 and up", 360, 99, 140, 20);
  Place<QCheckBox>(this, "DirtCheckBox", "DIRT", 510, 1, 80, 20);
  Place<QCheckBox>(this, "TurfCheckBox", "TURF", 510, 23, 80, 20);
  Place<QCheckBox>(this, "ShortFilter", "SHORT", 510, 55, 80, 20);
  Place<QCheckBox>(this, "LongFilter", "LONG", 510, 77, 80, 20);
  Place<QCheckBox>(this, "WIN0filter", "Maiiden", 592, 0, 95, 20);
  Place<QCheckBox>(this, "WIN1filter", "1 WIN", 592, 22, 95, 20);
  Place<QCheckBox>(this, "WIN2filter", "2  WINS", 592, 44, 95, 20);
  Place<QCheckBox>(this, "WIN3filter", "OPEN", 592, 66, 95, 20);
  Place<QCheckBox>(this, "TrackCheckBox", "Track", 690, 23, 100, 20);
  human_check_box_ = Place<QCheckBox>(this, "HumanCheckBox", "Human", 690, 55, 100, 20);
  Place<QPushButton>(this, "CheckAllButton", "RESET", 630, 88, 150, 30);

  // Yellow on the dark colour of the name lists.
  combo_list_ = MakeListBox(this, "ComboList", platform::FixedFont("Lucida Console", kRowHeight, true),
                            kRowHeight, QColor(255, 255, 0), QColor(67, 78, 84), true);
  combo_list_->setGeometry(0, 120, 792, 593);
  WatchList(combo_list_);
}

ComboIndex::~ComboIndex() = default;

std::optional<std::string> ComboIndex::ShowCombinations(ComboKind kind, const PersonPick& person) {
  const bool trainer = kind == ComboKind::kTrainer;
  const QString name = QString::fromStdString(Cp437ToUtf8(person.name));
  const QString partner = trainer ? "Jockey" : "Trainer";
  setWindowTitle((trainer ? "Trainer =  " : "Jockey =  ") + name);
  human_label_->setText(trainer ? "Trainer Combos" : "Jockey Combos");
  human_name_->setText(name);
  human_check_box_->setText(partner);
  partner_button_->setText(partner);

  combo_list_->clear();
  try {
    table_.Build(stores_, kind, person.number, state_.current_year, state_.current_horse);
  } catch (const StoreError& e) {
    ShowStoreError(MainWindow(), e);
    return std::nullopt;
  }
  SetListRows(combo_list_, table_.Lines());
  ClearListSelection(combo_list_);
  const int initial = table_.InitialSelection();
  if (initial >= 0) combo_list_->setCurrentRow(initial);
  // The scroll position needs the list laid out on screen.
  QTimer::singleShot(0, this, [this, initial] { BringIntoView(initial); });

  if (!RunPick(Placement::kCentredOnMain)) return std::nullopt;
  const int row = combo_list_->currentRow();
  if (row < 0 || row >= table_.Count()) return std::nullopt;
  return table_.Rows()[static_cast<size_t>(row)].name;
}

void ComboIndex::BringIntoView(int selected) {
  if (selected < 0 || selected >= combo_list_->count()) return;
  combo_list_->setCurrentRow(selected);
  combo_list_->doItemsLayout();
  combo_list_->verticalScrollBar()->setValue(ComboTable::TopRowFor(selected, combo_list_->count()));
}

void ComboIndex::ShowSorted(int selected) {
  SetListRows(combo_list_, table_.Lines());
  BringIntoView(selected);
  combo_list_->setFocus(Qt::OtherFocusReason);
}

void ComboIndex::RadioSortClick(int item) {
  if (table_.Count() == 0) return;
  ShowSorted(table_.SortBy(item, combo_list_->currentRow()));
}

bool ComboIndex::ListKey(QKeyEvent* event) {
  if (event->key() != Qt::Key_Backspace) return false;
  if (table_.Count() > 0) ShowSorted(table_.SortNext(combo_list_->currentRow()));
  return true;
}

}  // namespace turfbook
