// "WebLinkForm": the three web sites.
#pragma once

#include <QDialog>
#include <optional>

namespace turfbook {

class WebLinks : public QDialog {
  Q_OBJECT
 public:
  explicit WebLinks(QWidget* main_window);
  ~WebLinks() override;

  // Shows the list modally. The row picked (0, 1 or 2), or nothing.
  std::optional<int> PickSite();

 private:
  QWidget* main_window_;
};

}  // namespace turfbook
