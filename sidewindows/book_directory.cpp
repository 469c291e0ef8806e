// SPDX-License-Identifier: MIT
#include "sidewindows/book_directory.h"

#include <QFile>
#include <QListWidget>

#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/windows.h"
#include "sidewindows/book_list.h"
#include "sidewindows/list_box.h"

namespace turfbook {

namespace {
// Lets the user pick one condition book from the files of a folder and returns its name. The
// window is built once, but each PickBook reads the folder anew and fills names_ and the list box
// together, so that row i of the list stands for names_[i]. Sorting or filtering only one of them
// would return the wrong book.
constexpr int kRowHeight = 37;
}  // namespace

BookDirectory::BookDirectory(std::string resources_folder, QWidget* main_window)
    : PickList(main_window), resources_folder_(std::move(resources_folder)) {
  setWindowTitle("Condition Book Resource Files");
  setFixedSize(600, 596);
  // Green on cream.
  book_list_ = MakeListBox(this, "BookList", platform::FixedFont("Lucida Console", kRowHeight, true),
                           kRowHeight, QColor(0, 128, 0), QColor(255, 251, 240), true);
  book_list_->setGeometry(0, 0, 600, 596);
  WatchList(book_list_, true);
}

BookDirectory::~BookDirectory() = default;

std::optional<std::string> BookDirectory::PickBook() {
  std::string reason;
  // A failure here is only reported; the listing is still tried and reports its own error.
  if (!platform::MakeFolders(resources_folder_, &reason))
    platform::ShowMessage(MainWindow(), QString::fromStdString("Cannot create the folder " +
                                                               resources_folder_ + ": " + reason));
  std::string error;
  names_ = ListPdfBooks(resources_folder_, &error);
  if (!error.empty())
    platform::ShowMessage(MainWindow(), QString::fromStdString("Cannot list the folder " +
                                                               resources_folder_ + ": " + error));
  book_list_->clear();
  for (const std::string& name : names_) {
    // Given the list as its parent, the item adds itself and is owned by the list, so clear()
    // deletes it. The decoded name is for display; the caller gets the undecoded one from names_.
    auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(name)), book_list_);
    item->setSizeHint(QSize(0, kRowHeight));
  }
  ClearListSelection(book_list_);
  if (!RunPick(Placement::kCentredOnMain)) return std::nullopt;
  const int row = book_list_->currentRow();
  // A list can have a current row with nothing selected, so the selection is tested as well as the
  // range.
  if (row < 0 || row >= static_cast<int>(names_.size()) || book_list_->selectedItems().isEmpty())
    return std::nullopt;
  return names_[static_cast<size_t>(row)];
}

}  // namespace turfbook
