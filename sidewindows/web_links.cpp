// SPDX-License-Identifier: MIT
#include "sidewindows/web_links.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

#include "platform/windows.h"
#include "sidewindows/list_box.h"
#include "sidewindows/web_link_rows.h"

namespace turfbook {

namespace {
constexpr int kRowHeight = 29;
}  // namespace

WebLinks::WebLinks(QWidget* main_window) : QDialog(nullptr), main_window_(main_window) {
  setWindowTitle("WebLinkForm");
  setFixedSize(440, 151);
  auto* menu = new QLabel("Select Website", this);
  menu->setObjectName("WebMenu");
  menu->setGeometry(0, 0, 440, 60);
  menu->setAlignment(Qt::AlignCenter);
  menu->setFont(platform::FixedFont("Lucida Console", 27, true));
  web_list_ = MakeListBox(this, "WebList", platform::FixedFont("Lucida Console", kRowHeight),
                          kRowHeight, QColor(0, 0, 0), std::nullopt, false);
  web_list_->setGeometry(0, 60, 440, 91);
  SetListRows(web_list_, {kWebLinkRows.begin(), kWebLinkRows.end()});
  ClearListSelection(web_list_);
  web_list_->installEventFilter(this);
  web_list_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [this] { return ListText(web_list_); });
}

WebLinks::~WebLinks() = default;

std::optional<int> WebLinks::PickSite() {
  if (main_window_) {
    const QRect main = main_window_->frameGeometry();
    move(main.center() - rect().center());
  }
  if (platform::RunModal(this, web_list_) != 1) return std::nullopt;
  const int row = web_list_->currentRow();
  if (row < 0 || row >= web_list_->count() || web_list_->selectedItems().isEmpty())
    return std::nullopt;
  return row;
}

bool WebLinks::eventFilter(QObject* watched, QEvent* event) {
  if (watched == web_list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEscKey(key)) {
      done(2);
      return true;
    }
    if (IsEnterKey(key)) {
      done(1);
      return true;
    }
    return false;
  }
  // The focus moving to another control; the window losing activation is no exit.
  if (watched == web_list_ && event->type() == QEvent::FocusOut && isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) done(2);
    return false;
  }
  if (watched == web_list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int row = RowUnder(web_list_, mouse);
      if (row >= 0) web_list_->setCurrentRow(row);
    }
    done(1);
    return true;
  }
  if (watched == web_list_->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook
