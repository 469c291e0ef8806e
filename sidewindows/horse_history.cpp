// SPDX-License-Identifier: MIT
#include "sidewindows/horse_history.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "logic/history_file.h"
#include "logic/named_lists.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 664;
// The 30 rows of 21 pixels take 630 of these 634, so the whole list is in view without scrolling.
constexpr int kMenuHeight = 634;
constexpr int kRowHeight = 21;
const QColor kAqua(0, 255, 255);
const QColor kDarkGrey(64, 64, 64);

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, kMenuHeight, 88, 32);
  button->setFont(platform::FixedFont(QStringLiteral("Lucida Console"), 19));
  // A click leaves the focus in the list, so the button's dialog opens and the
  // window stays; focus that does move to a button still closes the window.
  button->setFocusPolicy(Qt::NoFocus);
  // Push buttons in a QDialog are auto-default, which lets Enter press one; here Enter belongs to
  // the list's pick.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The dialog has no Qt parent. The main window serves only to place it, is not owned, and may be
// null, in which case Place does nothing.
HorseHistory::HorseHistory(std::string lists_folder, QWidget* main_window)
    : QDialog(nullptr), lists_folder_(std::move(lists_folder)), main_window_(main_window) {
  setObjectName(QStringLiteral("HorseHistoryForm"));
  setWindowTitle(QStringLiteral("Horse History"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kHeight);

  menu_ = new QListWidget(this);
  menu_->setObjectName(QStringLiteral("HorseHistoryMenu"));
  menu_->setGeometry(0, 0, kWidth, kMenuHeight);
  menu_->setFrameShape(QFrame::NoFrame);
  menu_->setFont(platform::FixedFont(QStringLiteral("Lucida Console"), kRowHeight));
  menu_->setUniformItemSizes(true);
  menu_->setTextElideMode(Qt::ElideNone);
  menu_->setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette palette = menu_->palette();
  palette.setColor(QPalette::Text, kAqua);
  menu_->setPalette(palette);
  // The rows are made once and afterwards only their text changes. Refresh and RowsText index them
  // directly, so the widget must keep exactly kItems rows.
  for (int i = 0; i < HistoryList::kItems; ++i) {
    auto* row = new QListWidgetItem(menu_);
    row->setSizeHint(QSize(kWidth, kRowHeight));
  }
  // Keys and focus changes reach the list widget itself but mouse presses reach its viewport, so
  // both need the filter.
  menu_->installEventFilter(this);
  menu_->viewport()->installEventFilter(this);
  // Keeps the list's own selection in step with the widget, whichever way the current row moves.
  connect(menu_, &QListWidget::currentRowChanged, this, [this](int row) { list_.Select(row); });

  // Each button is 88 pixels wide, so left edges at 1, 90 and 179 leave one pixel between
  // neighbours.
  save_ = MakeButton(this, "SaveButton", "SAVE", 1);
  load_ = MakeButton(this, "LoadButton", "LOAD", 90);
  clear_ = MakeButton(this, "ClearButton", "CLEAR", 179);
  connect(save_, &QPushButton::clicked, this, &HorseHistory::SaveButtonClick);
  connect(load_, &QPushButton::clicked, this, &HorseHistory::LoadButtonClick);
  connect(clear_, &QPushButton::clicked, this, &HorseHistory::ClearButtonClick);

  platform::InstallCopyShortcut(this, [this] { return RowsText(); });
  Refresh();
}

HorseHistory::~HorseHistory() = default;

QString HorseHistory::RowsText() const {
  QString text;
  for (int i = 0; i < menu_->count(); ++i) text += menu_->item(i)->text() + QLatin1Char('\n');
  return text;
}

void HorseHistory::Refresh() {
  // Names are held padded to 24 characters; the padding would not fit the row. An
  // empty item is a blank row.
  for (int i = 0; i < HistoryList::kItems; ++i) {
    if (HistoryList::IsEmptyItem(list_.Item(i))) {
      menu_->item(i)->setText(QString());
      continue;
    }
    QString name = QString::fromStdString(Cp437ToUtf8(list_.Item(i)));
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    menu_->item(i)->setText(name);
  }
  const int selected = list_.Selected();
  // When this changes the row, currentRowChanged calls Select with the value just read from the
  // list, so nothing loops.
  menu_->setCurrentRow(selected);
  menu_->scrollToItem(menu_->item(selected));
}

// Centres the window vertically on the main window the first time only; later calls keep its
// height on the screen and just follow the main window sideways. With a main window at top 100,
// 800 high, and this one 700 high, the top lands at 100 + 100 / 2 = 150.
void HorseHistory::Place() {
  if (!main_window_) return;
  if (!placed_) {
    const QRect main = main_window_->frameGeometry();
    move(x(), main.top() + (main.height() - frameGeometry().height()) / 2);
    placed_ = true;
  }
  move(main_window_->x() + 4, y());
}

void HorseHistory::Prime() {
  // The window's native handle and place, without mapping it: a show and hide in
  // quick succession can leave a window manager ignoring the next show, so the window
  // would stay unmapped while it waits for keys.
  winId();
  Place();
}

int HorseHistory::ShowHistory() {
  // Only the list is told here; the Refresh in showEvent carries the selection over to the widget.
  list_.Select(0);
  Place();
  // HorseHistoryMenuExit acts only while this is set, so focus changes outside the modal run
  // cannot produce a result.
  modal_ = true;
  const int result = platform::RunModal(this, menu_);
  modal_ = false;
  return result;
}

// QDialog's own reject would end with 0, a result that ShowHistory's callers are not told of.
void HorseHistory::reject() { done(2); }

void HorseHistory::showEvent(QShowEvent* event) {
  QPalette palette = menu_->palette();
  palette.setColor(QPalette::Base, kDarkGrey);
  menu_->setPalette(palette);
  // List() lets callers change the items while the window is hidden, so the rows are filled again
  // at each show, before the window is drawn.
  Refresh();
  QDialog::showEvent(event);
}

bool HorseHistory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == menu_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A left press selects the row under the pointer first; any press then picks.
    if (mouse->button() == Qt::LeftButton) {
      // Below the last row itemAt finds nothing: a press at y = 632 leaves the current row as it
      // was, and that row is picked.
      if (QListWidgetItem* row = menu_->itemAt(mouse->position().toPoint())) menu_->setCurrentItem(row);
    }
    HorseHistoryMenuPick();
    return true;
  }
  if (watched == menu_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The text is compared as well, so a key event that delivers a carriage return under another
    // key code also picks. Escape below is matched the same way.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == QLatin1String("\r")) {
      HorseHistoryMenuPick();
      return true;
    }
    if (key->key() == Qt::Key_Escape || key->text() == QLatin1String("\x1b")) {
      done(2);
      return true;
    }
    // Runs before the list handles the key, so that it can adjust the row the list will move from.
    if (key->key() == Qt::Key_Down) HorseHistoryMenuDown();
    return false;  // the list's own movement follows
  }
  if (watched == menu_ && event->type() == QEvent::FocusOut) HorseHistoryMenuExit();
  return QDialog::eventFilter(watched, event);
}

// Moves the picked name to the front and closes with 1. Picking row 2 of A, B, C copies B to row 2
// and A to row 1, then puts C in row 0, giving C, A, B. A blank row is ignored and the window
// stays open.
void HorseHistory::HorseHistoryMenuPick() {
  const int selected = menu_->currentRow();
  if (selected < 0) return;
  // This must be a copy taken before the shift, because the loop overwrites the picked item's
  // place first.
  const std::string picked = list_.Item(selected).substr(0, 31);
  if (HistoryList::IsEmptyItem(picked)) return;
  // Runs from the picked row upwards; the other direction would copy item 0 into every place.
  for (int i = selected; i > 0; --i) list_.SetItem(i, list_.Item(i - 1));
  list_.SetItem(0, picked);
  // Set before Refresh, which takes the row to highlight from the list.
  list_.Select(0);
  Refresh();
  done(1);
}

// Steps back one row when the next one is blank, so that the list's own Down then returns to where
// it was: from row 4 with row 5 blank, 4 goes to 3 and back to 4.
void HorseHistory::HorseHistoryMenuDown() {
  const int selected = menu_->currentRow();
  if (selected > 0 && selected < HistoryList::kItems - 1 && HistoryList::IsEmptyItem(list_.Item(selected + 1)))
    menu_->setCurrentRow(selected - 1);
}

void HorseHistory::HorseHistoryMenuExit() {
  // Only a move to another control of this window counts; another window that
  // opens on top (a message box) leaves the list its focus when it closes.
  if (!modal_ || !isVisible()) return;
  // This is null when no widget of the application has the focus, as after a switch to another
  // program; the window then stays open.
  QWidget* now = QApplication::focusWidget();
  if (now && now != menu_ && isAncestorOf(now)) done(-2);
}

// A name chosen from the saved ones passes the same check as a typed one. Cancelling and refusal
// both return nothing, and the refusal has been shown by then, so callers simply stop.
std::optional<std::string> HorseHistory::AskListName(const QString& caption, bool offer_saved) {
  std::optional<QString> answer;
  if (offer_saved) {
    QStringList saved;
    for (const std::string& name : SavedListNames(lists_folder_)) saved << QString::fromStdString(name);
    answer = platform::AskChoice(this, caption, QStringLiteral("list name: "), saved);
  } else {
    answer = platform::AskText(this, caption, QStringLiteral("list name: "), QString());
  }
  if (!answer) return std::nullopt;
  const std::string name = answer->toStdString();
  if (const std::optional<std::string> problem = ListNameProblem(name)) {
    platform::ShowMessage(this, QString::fromStdString(*problem));
    return std::nullopt;
  }
  return name;
}

void HorseHistory::SaveButtonClick() {
  if (!isVisible()) return;  // the press that took the focus has closed the window
  const std::optional<std::string> name = AskListName(QStringLiteral("SAVE name: "), false);
  if (!name) return;
  const std::string path = NamedListPath(lists_folder_, *name);
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still brings up the
  // question before it is replaced.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
      !platform::AskYesNo(this, QString::fromStdString("Replace the saved list " + path + "?")))
    return;
  try {
    SaveHistoryFile(path, list_);
  } catch (const StoreError& e) {
    platform::ShowMessage(this, QString::fromStdString(e.what()));
  }
}

void HorseHistory::LoadButtonClick() {
  if (!isVisible()) return;
  const std::optional<std::string> name = AskListName(QStringLiteral("LOAD name"), true);
  if (!name) return;
  try {
    // The assignment happens only once the load has succeeded; when it throws, the current history
    // stays as it was.
    list_ = LoadNamedList(NamedListPath(lists_folder_, *name));
  } catch (const StoreError& e) {
    platform::ShowMessage(this, QString::fromStdString(e.what()));
    return;
  }
  Refresh();
}

void HorseHistory::ClearButtonClick() {
  if (!isVisible()) return;
  if (!platform::AskYesNo(this, QStringLiteral("Clear the history list?"))) return;
  // Only the list in memory is reset; saved list files are not touched.
  list_ = HistoryList();
  Refresh();
}

}  // namespace turfbook
