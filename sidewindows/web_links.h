// SPDX-License-Identifier: MIT
// "WebLinkForm": the three web sites.
#pragma once

#include <optional>

#include "sidewindows/pick_list.h"

class QListWidget;

namespace turfbook {

class WebLinks : public PickList {
  Q_OBJECT
 public:
  explicit WebLinks(QWidget* main_window);
  ~WebLinks() override;

  // Shows the list modally. The row picked (0, 1 or 2), or nothing.
  std::optional<int> PickSite();

 private:
  QListWidget* web_list_;
};

}  // namespace turfbook
