// SPDX-License-Identifier: MIT
// "Condition Book Resource Files": the PDF files of the resources folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sidewindows/pick_list.h"

class QListWidget;

namespace turfbook {

class BookDirectory : public PickList {
  Q_OBJECT
 public:
  BookDirectory(std::string resources_folder, QWidget* main_window);
  ~BookDirectory() override;

  // Lists the folder's PDF files anew and shows the list modally. The picked row's
  // text (a file name in the folder), or nothing.
  std::optional<std::string> PickBook();

 private:
  std::string resources_folder_;
  QListWidget* book_list_;
  std::vector<std::string> names_;
};

}  // namespace turfbook
