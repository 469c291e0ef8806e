// SPDX-License-Identifier: MIT
#include "sidewindows/chart_viewer.h"

#include <QListWidget>

#include "platform/windows.h"
#include "sidewindows/chart_calendar_rows.h"
#include "sidewindows/list_box.h"
#include "sidewindows/pick_list.h"

namespace turfbook {

namespace {

constexpr int kRowHeight = 19;
constexpr int kFontPixels = 16;

QListWidget* BrowserList(QWidget* parent, const QString& name, int left, bool bold) {
  QListWidget* list = MakeListBox(parent, name, platform::FixedFont("Consolas", kFontPixels, bold),
                                  kRowHeight, QColor(0, 0, 0), std::nullopt, true);
  list->setFrameShape(QFrame::StyledPanel);
  list->setGeometry(left, 8, 240, 575);
  return list;
}

}  // namespace

ChartViewer::ChartViewer(const RaceCalendar& calendar, QWidget* main_window)
    : QDialog(nullptr), calendar_(calendar), main_window_(main_window) {
  setWindowTitle("ChartBrowser");
  setFixedSize(1072, 602);
  date_list_ = BrowserList(this, "DateListBox", 112, true);
  track_list_ = BrowserList(this, "TrackListBox", 368, false);
  race_list_ = BrowserList(this, "RaceListBox", 632, false);
  SetListRows(date_list_, CalendarDateRows(calendar_));
  ClearListSelection(date_list_);
  SetListRows(track_list_, PlaceholderTrackRows());
  connect(date_list_, &QListWidget::itemSelectionChanged, this, &ChartViewer::DateListBoxClick);
  connect(date_list_, &QListWidget::itemClicked, this, &ChartViewer::DateListBoxClick);
  platform::InstallCopyShortcut(this, [this] {
    return ListText(date_list_) + QLatin1Char('\n') + ListText(track_list_);
  });
}

ChartViewer::~ChartViewer() = default;

void ChartViewer::DateListBoxClick() {
  const int row = date_list_->currentRow();
  if (row < 0 || date_list_->selectedItems().isEmpty()) return;
  SetListRows(track_list_, CalendarTrackRows(calendar_, row));
}

void ChartViewer::Browse() {
  PlaceSideWindow(this, main_window_, Placement::kMiddleOfMain);
  platform::RunModal(this, date_list_);
}

}  // namespace turfbook
