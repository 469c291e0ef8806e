// SPDX-License-Identifier: MIT
#include "sidewindows/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "store/store_error.h"

namespace turfbook {

// Builds the list boxes, fills them with rows and translates the Qt events they receive.
// StyleListBox leaves the row height on the list as a property, and SetListRows reads it back for
// the items it adds, so a list is styled before it is filled. For the near-name windows,
// MakeNearNameBox sets up the box and ShowNearRows copies the rows and the selection of a
// NearNameWindow into it. The key and mouse helpers only interpret an event and change nothing.
QListWidget* MakeListBox(QWidget* parent, const QString& name, const QFont& font, int row_height,
                         const QColor& text, std::optional<QColor> background, bool scrollable) {
  auto* list = new QListWidget(parent);
  StyleListBox(list, name, font, row_height, text, background, scrollable);
  return list;
}

void StyleListBox(QListView* list, const QString& name, const QFont& font, int row_height,
                  const QColor& text, std::optional<QColor> background, bool scrollable) {
  list->setObjectName(name);
  list->setFont(font);
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  list->setFrameShape(QFrame::NoFrame);
  list->setProperty("rowHeight", row_height);
  QPalette palette = list->palette();
  palette.setColor(QPalette::Text, text);
  // Without a background the list keeps the base colour its palette already had.
  if (background) palette.setColor(QPalette::Base, *background);
  list->setPalette(palette);
}

void SetListRows(QListWidget* list, const std::vector<std::string>& cp437_rows) {
  // A list that never went through StyleListBox lacks the property and gives 0 here.
  const int row_height = list->property("rowHeight").toInt();
  // Surplus items go from the end: with 15 in the list and 12 rows given, the last three are
  // removed. They are deleted by hand because takeItem gives up their ownership.
  const int count = static_cast<int>(cp437_rows.size());
  while (list->count() > count) delete list->takeItem(list->count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString text = QString::fromStdString(Cp437ToUtf8(cp437_rows[static_cast<size_t>(i)]));
    if (i < list->count()) {
      list->item(i)->setText(text);
      continue;
    }
    // Naming the list as parent appends the item and makes the list its owner, so it lands at row
    // i.
    auto* item = new QListWidgetItem(text, list);
    item->setSizeHint(QSize(0, row_height));
  }
}

QListWidget* MakeNearNameBox(QWidget* window, const QString& name, const QColor& background,
                             int width) {
  constexpr int kRowHeight = 37;
  QListWidget* box = MakeListBox(window, name, platform::FixedFont("Lucida Console", kRowHeight, true),
                                 kRowHeight, QColor(255, 255, 0), background, false);
  // 15 rows of 37 pixels make 555, the height of both box and window, so the shown rows fit
  // without scrolling.
  box->setGeometry(0, 0, width, kNearShownRows * kRowHeight);
  window->setFixedSize(width, kNearShownRows * kRowHeight);
  return box;
}

void ShowNearRows(QListWidget* box, const std::vector<std::string>& cp437_rows,
                  const NearNameWindow& window) {
  SetListRows(box, cp437_rows);
  // This follows the filling, since on the first call the box is still empty and has no row to
  // make current.
  box->setCurrentRow(window.Selected());
}

void ClearListSelection(QAbstractItemView* list) {
  list->clearSelection();
  // An explicitly set (empty) current index keeps the view from choosing its first row
  // when it gets the focus.
  list->setCurrentIndex(QModelIndex());
}

QString ListText(const QListView* list) {
  QString text;
  const QAbstractItemModel* model = list->model();
  const int rows = model ? model->rowCount() : 0;
  for (int i = 0; i < rows; ++i) text += model->index(i, 0).data().toString() + QLatin1Char('\n');
  return text;
}

// Modifiers are not looked at, so Shift+Up counts as Up.
std::optional<NearKey> NavigationKey(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: return NearKey::kUp;
    case Qt::Key_Down: return NearKey::kDown;
    case Qt::Key_PageUp: return NearKey::kPageUp;
    case Qt::Key_PageDown: return NearKey::kPageDown;
    case Qt::Key_Home: return NearKey::kHome;
    case Qt::Key_End: return NearKey::kEnd;
    default: return std::nullopt;
  }
}

bool IsEnterKey(const QKeyEvent* event) {
  // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool IsEscKey(const QKeyEvent* event) { return event->key() == Qt::Key_Escape; }

// itemAt expects viewport coordinates, so an event delivered to another widget would give a wrong
// row. A press below the last row meets no item.
int RowUnder(const QListWidget* list, const QMouseEvent* event) {
  const QListWidgetItem* item = list->itemAt(event->position().toPoint());
  return item ? list->row(item) : -1;
}

void ShowStoreError(QWidget* parent, const StoreError& error) {
  platform::ShowMessage(parent, QString::fromStdString(error.what()));
}

}  // namespace turfbook
