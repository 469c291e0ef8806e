// SPDX-License-Identifier: MIT
#include "sidewindows/find_horse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "logic/navigation.h"
#include "platform/windows.h"
#include "sidewindows/list_box.h"
#include "sidewindows/pick_list.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Caps what can be typed and sets the width the picked name is padded to.
constexpr int kNameChars = 24;

// Compares the count of matches with the rows given for display, which may be fewer: 350 matches
// with 200 shown reads "The first 200 of 350 horses".
QString CountText(const HorseNameSearch::Matches& matches, const QString& text) {
  if (matches.count == 0) return QStringLiteral("No horse's name holds \"%1\".").arg(text);
  if (matches.count > matches.shown.size())
    return QStringLiteral("The first %1 of %2 horses").arg(matches.shown.size()).arg(matches.count);
  return matches.count == 1 ? QStringLiteral("1 horse") : QStringLiteral("%1 horses").arg(matches.count);
}

}  // namespace

FindHorse::FindHorse(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("Find");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(460, 560);
  const QFont font = platform::FixedFont("Lucida Console", 16);

  edit_ = new QLineEdit(this);
  edit_->setObjectName("FindEdit");
  edit_->setFont(font);
  edit_->setMaxLength(kNameChars);
  edit_->setPlaceholderText("any part of a name");
  count_ = new QLabel(this);
  count_->setObjectName("FindCount");
  list_ = MakeListBox(this, "FindList", font, 20, Qt::black, std::nullopt, true);
  // Clicks select rows; the typing stays in the text field.
  list_->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(count_);
  layout->addWidget(list_, 1);

  // The filter sees keys before the text field does. The list is watched through its viewport,
  // because that is the widget that receives mouse events in a scroll area.
  edit_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  // textEdited is emitted for the user's changes only, so the setText in TextEdited does not call
  // it again, and Prepare has to call Refresh itself.
  connect(edit_, &QLineEdit::textEdited, this, &FindHorse::TextEdited);
  platform::InstallCopyShortcut(this, [this] { return ListText(list_); });
}

FindHorse::~FindHorse() = default;

// Loads the names before touching the text or the list, so a store error leaves both as they were.
bool FindHorse::Prepare() {
  try {
    search_.Load(stores_.horses);
  } catch (const StoreError& e) {
    ShowStoreError(main_window_, e);
    return false;
  }
  edit_->clear();
  Refresh();
  return true;
}

std::optional<std::string> FindHorse::FindByPart() {
  if (!Prepare()) return std::nullopt;
  PlaceSideWindow(this, main_window_, Placement::kCentredOnMain);
  const int result = platform::RunModal(this, edit_);
  QListWidgetItem* item = list_->currentItem();
  if (result != kPicked || !item) return std::nullopt;
  // The row text has to fill the fixed width: a name of 5 characters gets 19 blanks.
  std::string name = item->text().toStdString();
  name.resize(kNameChars, ' ');
  return name;
}

void FindHorse::TextEdited() {
  const QString text = edit_->text();
  int cursor = edit_->cursorPosition();
  const QString kept = QString::fromStdU16String(FilterNameText(text.toStdU16String(), cursor));
  if (kept != text) {
    // setText clears the undo history and moves the cursor to the end, so it runs only when the
    // filter changed something, and the cursor is set afterwards.
    edit_->setText(kept);
    edit_->setCursorPosition(cursor);
  }
  Refresh();
}

void FindHorse::Refresh() {
  const QString text = edit_->text();
  const HorseNameSearch::Matches matches = search_.Find(text.toStdString());
  std::vector<std::string> rows(matches.shown.begin(), matches.shown.end());
  SetListRows(list_, rows);
  // With the first row selected, Enter picks at once. Without rows there is no current item, and
  // Enter then does nothing.
  if (!rows.empty()) list_->setCurrentRow(0);
  count_->setText(CountText(matches, text));
}

bool FindHorse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEscKey(key)) {
      done(kNoPick);
      return true;
    }
    if (IsEnterKey(key)) {
      if (list_->currentItem()) done(kPicked);
      // Enter is consumed even without a row, so it does not reach the dialog's own key handling.
      return true;
    }
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The list never has the focus, so the keys that move the selection are handed to it here.
        QApplication::sendEvent(list_, event);
        return true;
      default:
        break;
    }
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const int row = RowUnder(list_, static_cast<QMouseEvent*>(event));
    if (row >= 0) {
      list_->setCurrentRow(row);
      done(kPicked);
    }
    // A double click below the last row is consumed too, but picks nothing.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook
