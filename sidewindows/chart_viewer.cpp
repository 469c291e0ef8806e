// SPDX-License-Identifier: MIT
#include "sidewindows/chart_viewer.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>

#include "platform/windows.h"
#include "reports/cp437.h"
#include "logic/chart_calendar_rows.h"
#include "sidewindows/list_box.h"
#include "sidewindows/pick_list.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Three lists stand side by side in a modal dialog, each filled from the choice in the one before:
// a day gives its tracks, a track gives its races. chosen_day_, tracks_ and races_ run parallel to
// the rows on screen and turn a row back into a day, a track number or a race, so they must change
// together with their list. Closing with result 1 marks a pick, which Browse then reads from the
// race list.
constexpr int kRowHeight = 19;
constexpr int kFontPixels = 16;
constexpr int kListTop = 8;
constexpr int kListWidth = 240;
constexpr int kListHeight = 575;
// The race lines are longer than a date or a track name: the race list takes the
// width up to the window's right edge.
constexpr int kRaceListWidth = 432;

// The dates of the race calendar, one row per calendar row, each text made when a
// view asks for it.
class CalendarDateModel : public QAbstractListModel {
 public:
  CalendarDateModel(const RaceCalendar& calendar, QObject* parent)
      : QAbstractListModel(parent), calendar_(calendar) {}

  int rowCount(const QModelIndex& parent) const override {
    // Only the invalid root index has rows; a valid parent is a row itself, and rows of a list
    // have no children.
    return parent.isValid() ? 0 : static_cast<int>(calendar_.rows.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount(QModelIndex())) return {};
    if (role == Qt::DisplayRole)
      return QString::fromStdString(Cp437ToUtf8(CalendarDateRow(calendar_, index.row())));
    // The size is answered without making the row's date text.
    if (role == Qt::SizeHintRole) return QSize(0, kRowHeight);
    return {};
  }

 private:
  // Held by reference, so the calendar must outlive the model.
  const RaceCalendar& calendar_;
};

template <typename List>
void PlaceList(List* list, const QString& name, int left, int width, bool bold) {
  StyleListBox(list, name, platform::FixedFont("Consolas", kFontPixels, bold), kRowHeight, QColor(0, 0, 0),
               std::nullopt, true);
  list->setFrameShape(QFrame::StyledPanel);
  list->setGeometry(left, kListTop, width, kListHeight);
}

}  // namespace

ChartViewer::ChartViewer(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("ChartBrowser");
  setFixedSize(1072, 602);
  // Made in this order, so that Tab goes from the dates to the tracks to the races.
  date_list_ = new QListView(this);
  PlaceList(date_list_, "DateListBox", 112, kListWidth, true);
  date_list_->setModel(new CalendarDateModel(stores_.calendar, date_list_));
  track_list_ = new QListWidget(this);
  PlaceList(track_list_, "TrackListBox", 368, kListWidth, false);
  race_list_ = new QListWidget(this);
  PlaceList(race_list_, "RaceListBox", 632, kRaceListWidth, false);
  // Until a day is chosen the track list is empty.
  ClearListSelection(date_list_);

  // The selection model comes with the model set above, so this connection has to follow setModel.
  connect(date_list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ChartViewer::DateListBoxClick);
  connect(date_list_, &QListView::clicked, this, &ChartViewer::DateListBoxClick);
  connect(track_list_, &QListWidget::itemSelectionChanged, this, &ChartViewer::TrackListBoxClick);
  connect(track_list_, &QListWidget::itemClicked, this, &ChartViewer::TrackListBoxClick);
  race_list_->installEventFilter(this);
  race_list_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [this] { return CopyText(); });
}

ChartViewer::~ChartViewer() = default;

QString ChartViewer::CopyText() const {
  QString text = ListText(date_list_) + QLatin1Char('\n') + ListText(track_list_);
  if (race_list_->count() > 0) text += QLatin1Char('\n') + ListText(race_list_);
  return text;
}

void ChartViewer::DateListBoxClick() {
  const QModelIndex current = date_list_->currentIndex();
  if (!current.isValid() || !date_list_->selectionModel()->isSelected(current)) return;
  const int row = current.row();
  // One click can arrive through both selectionChanged and clicked. The second call stops here, as
  // does a click on the day already shown, which keeps the chosen track and its races.
  if (row == chosen_day_) return;
  chosen_day_ = row;
  tracks_ = CalendarTrackNumbers(stores_.calendar, row);
  // The rows change under the selection: no track stays chosen.
  const QSignalBlocker quiet(track_list_);
  // With the list's signals blocked, TrackListBoxClick does not run while the rows are being
  // replaced; ClearRaces then drops the races of the previous day.
  SetListRows(track_list_, CalendarTrackRows(stores_.calendar, row));
  ClearListSelection(track_list_);
  ClearRaces();
}

void ChartViewer::TrackListBoxClick() {
  const int row = track_list_->currentRow();
  if (row < 0 || track_list_->selectedItems().isEmpty()) return;
  // Emptied before the checks and the reading, so that the races of an earlier track do not stay
  // beside a hyphen row or after a failed read. A track already chosen is read again on a click.
  ClearRaces();
  // The hyphen rows stand for no track.
  if (chosen_day_ < 0 || static_cast<size_t>(row) >= tracks_.size()) return;
  const DayNumber day = stores_.calendar.rows[static_cast<size_t>(chosen_day_)].day;
  try {
    races_ = ReadCardRaces(stores_, day, tracks_[static_cast<size_t>(row)]);
  } catch (const StoreError& e) {
    races_.clear();
    ShowStoreError(this, e);
    return;
  }
  std::vector<std::string> lines;
  for (const CardRaceRow& r : races_) lines.push_back(r.line);
  SetListRows(race_list_, lines);
  ClearListSelection(race_list_);
}

void ChartViewer::ClearRaces() {
  races_.clear();
  race_list_->clear();
}

void ChartViewer::RaceListBoxPick() {
  const int row = race_list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= races_.size()) return;
  // Browse takes 1 alone as a pick; Esc closes the dialog with QDialog's own result, 0.
  done(1);
}

bool ChartViewer::eventFilter(QObject* watched, QEvent* event) {
  // Enter picks only while the race list has the focus; in the other two lists it is left to Qt's
  // own handling.
  if (watched == race_list_ && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent*>(event))) {
    RaceListBoxPick();
    return true;
  }
  if (watched == race_list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const int row = RowUnder(race_list_, static_cast<QMouseEvent*>(event));
    if (row < 0) return false;
    // RaceListBoxPick reads the current row, so the row under the mouse is made current first.
    race_list_->setCurrentRow(row);
    RaceListBoxPick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<CardRaceRow> ChartViewer::Browse() {
  PlaceSideWindow(this, main_window_, Placement::kMiddleOfMain);
  if (platform::RunModal(this, date_list_) != 1) return std::nullopt;
  const int row = race_list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= races_.size()) return std::nullopt;
  // Returned as a copy, so a later ClearRaces does not affect it.
  return races_[static_cast<size_t>(row)];
}

}  // namespace turfbook
