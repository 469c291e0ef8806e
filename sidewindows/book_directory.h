// SPDX-License-Identifier: MIT
// "Condition Book Resource Files": the PDF files of the resources folder.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace turfbook {

// Creates the resources folder, with its missing parents, when it does not exist.
void PrepareResourcesFolder(const std::string& resources_folder);

class BookDirectory : public QDialog {
  Q_OBJECT
 public:
  BookDirectory(std::string resources_folder, QWidget* main_window);
  ~BookDirectory() override;

  // Lists the folder's PDF files anew and shows the list modally. The picked row's
  // text (a file name in the folder), or nothing.
  std::optional<std::string> PickBook();

  // The close box (and Esc): no pick (modal result 2).
  void reject() override { done(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string resources_folder_;
  QWidget* main_window_;
  QListWidget* book_list_;
  std::vector<std::string> names_;
};

}  // namespace turfbook
