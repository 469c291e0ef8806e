// SPDX-License-Identifier: MIT
#include "sidewindows/book_directory.h"

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/windows.h"
#include "sidewindows/book_list.h"
#include "sidewindows/list_box.h"

namespace turfbook {

namespace {
constexpr int kRowHeight = 37;
}  // namespace

void PrepareResourcesFolder(const std::string& resources_folder) {
  platform::MakeFolders(resources_folder);
}

BookDirectory::BookDirectory(std::string resources_folder, QWidget* main_window)
    : QDialog(nullptr), resources_folder_(std::move(resources_folder)), main_window_(main_window) {
  setWindowTitle("Condition Book Resource Files");
  setFixedSize(600, 596);
  // Green on cream.
  book_list_ = MakeListBox(this, "BookList", platform::FixedFont("Lucida Console", kRowHeight, true),
                           kRowHeight, QColor(0, 128, 0), QColor(255, 251, 240), true);
  book_list_->setGeometry(0, 0, 600, 596);
  book_list_->installEventFilter(this);
  book_list_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [this] { return ListText(book_list_); });
}

BookDirectory::~BookDirectory() = default;

std::optional<std::string> BookDirectory::PickBook() {
  if (main_window_) {
    const QRect main = main_window_->frameGeometry();
    move(main.center().x() - frameGeometry().width() / 2, main.y() + 24);
  }
  std::string reason;
  if (!platform::MakeFolders(resources_folder_, &reason))
    platform::ShowMessage(main_window_, QString::fromStdString("Cannot create the folder " +
                                                               resources_folder_ + ": " + reason));
  std::string error;
  names_ = ListPdfBooks(resources_folder_, &error);
  if (!error.empty())
    platform::ShowMessage(main_window_, QString::fromStdString("Cannot list the folder " +
                                                               resources_folder_ + ": " + error));
  book_list_->clear();
  for (const std::string& name : names_) {
    auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(name)), book_list_);
    item->setSizeHint(QSize(0, kRowHeight));
  }
  ClearListSelection(book_list_);
  if (platform::RunModal(this, book_list_) != 1) return std::nullopt;
  const int row = book_list_->currentRow();
  if (row < 0 || row >= static_cast<int>(names_.size()) || book_list_->selectedItems().isEmpty())
    return std::nullopt;
  return names_[static_cast<size_t>(row)];
}

bool BookDirectory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == book_list_ && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent*>(event))) {
    done(1);
    return true;
  }
  // The focus moving to another control; the window losing activation is no exit.
  if (watched == book_list_ && event->type() == QEvent::FocusOut && isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) done(2);
    return false;
  }
  if (watched == book_list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int row = RowUnder(book_list_, mouse);
      if (row >= 0) book_list_->setCurrentRow(row);
    }
    done(1);
    return true;
  }
  if (watched == book_list_->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook
