// SPDX-License-Identifier: MIT
#include "sidewindows/horse_index.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include "platform/windows.h"
#include "sidewindows/list_box.h"
#include "store/store_error.h"

namespace turfbook {

namespace {
constexpr int kRowHeight = 37;
constexpr int kWidth = 576;
}  // namespace

HorseIndex::HorseIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchHORSE");
  // Yellow on the system's colour of inactive caption text.
  box_ = MakeListBox(this, "HorseList", platform::FixedFont("Lucida Console", kRowHeight, true),
                     kRowHeight, QColor(255, 255, 0), QColor(67, 78, 84), false);
  box_->setGeometry(0, 0, kWidth, kNearShownRows * kRowHeight);
  setFixedSize(kWidth, kNearShownRows * kRowHeight);
  box_->installEventFilter(this);
  box_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [this] { return ListText(box_); });
}

HorseIndex::~HorseIndex() = default;

void HorseIndex::ShowRows() {
  SetListRows(box_, list_.ShownRows());
  box_->setCurrentRow(list_.Window().Selected());
}

std::optional<std::string> HorseIndex::ShowNearHorses(int32_t negated_stop_position) {
  try {
    list_.Open(stores_.horses, negated_stop_position);
  } catch (const StoreError& e) {
    ShowStoreError(main_window_, e);
    return std::nullopt;
  }
  ShowRows();
  if (main_window_) move(main_window_->x() + 4, main_window_->y() + 24);
  if (platform::RunModal(this, box_) != 1) return std::nullopt;
  return list_.Picked();
}

bool HorseIndex::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEscKey(key)) {
      done(2);
    } else if (IsEnterKey(key)) {
      done(1);
    } else if (std::optional<NearKey> nav = NavigationKey(key)) {
      // The list's own handling of other keys may have moved the selection.
      list_.Window().Select(box_->currentRow());
      list_.Window().Press(*nav);
      ShowRows();
    } else {
      return false;
    }
    return true;
  }
  if (watched == box_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int row = RowUnder(box_, mouse);
      list_.Window().Select(row);
      if (row >= 0) box_->setCurrentRow(row);
    }
    done(1);
    return true;
  }
  if (watched == box_->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook
