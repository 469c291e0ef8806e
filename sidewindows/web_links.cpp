// SPDX-License-Identifier: MIT
#include "sidewindows/web_links.h"

#include <QLabel>
#include <QListWidget>

#include "platform/windows.h"
#include "sidewindows/list_box.h"
#include "logic/web_link_rows.h"

namespace turfbook {

namespace {
// This serves as both the font's size and the row height, so three rows take 87 of the list's 91
// pixels.
constexpr int kRowHeight = 29;
}  // namespace

WebLinks::WebLinks(QWidget* main_window) : PickList(main_window) {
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
  // Until the user chooses, no row is current, so PickSite cannot mistake the first row for a
  // choice.
  ClearListSelection(web_list_);
  WatchList(web_list_, true);
}

WebLinks::~WebLinks() = default;

std::optional<int> WebLinks::PickSite() {
  if (!RunPick(Placement::kMiddleOfMain)) return std::nullopt;
  const int row = web_list_->currentRow();
  // RunPick tells only whether the window ended as picked, so the row is checked separately. With
  // no current row, currentRow gives -1 and the caller gets nothing.
  if (row < 0 || row >= web_list_->count() || web_list_->selectedItems().isEmpty())
    return std::nullopt;
  return row;
}

}  // namespace turfbook
