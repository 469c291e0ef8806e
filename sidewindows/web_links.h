// SPDX-License-Identifier: MIT
// "WebLinkForm": the three web sites.
#pragma once

#include <QDialog>
#include <optional>

class QListWidget;

namespace turfbook {

class WebLinks : public QDialog {
  Q_OBJECT
 public:
  explicit WebLinks(QWidget* main_window);
  ~WebLinks() override;

  // Shows the list modally. The row picked (0, 1 or 2), or nothing.
  std::optional<int> PickSite();

  // The close box: no pick (modal result 2).
  void reject() override { done(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* main_window_;
  QListWidget* web_list_;
};

}  // namespace turfbook
