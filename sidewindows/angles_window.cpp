// SPDX-License-Identifier: MIT
#include "sidewindows/angles_window.h"

#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

#include "logic/history_file.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "sidewindows/list_box.h"
#include "sidewindows/pick_list.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Shows two views in one list box, the angles and the starts behind one of them, with shown_angle_
// telling which is up. ShowAngles stores the gathered starts, computes the rows and runs the
// window modally; Enter goes one level deeper and Esc one level back, until a start is picked or
// the window closes. The rows refer to the starts by index, so horses_ must stay unchanged while
// rows_ is in use.
constexpr int kRowHeight = 19;
constexpr int kWidth = 808;
constexpr int kHeadingTop = 40;
// Works out to 40 + 19 + 4 = 63. The list is 24 * 19 = 456 high, so the status line starts at 521
// and the window is 547 high.
constexpr int kListTop = kHeadingTop + kRowHeight + 4;
constexpr int kShownRows = 24;
constexpr int kListHeight = kShownRows * kRowHeight;

// Goes through year, month and day, because QDate counts its days from another start than
// DayNumber. DayOf is the way back.
QDate DateOf(DayNumber day) {
  const CalendarDate d = DayToDate(day);
  return QDate(d.year, d.month, d.day);
}

DayNumber DayOf(const QDate& date) { return DateToDay(date.year(), date.month(), date.day()); }

// The report lines are in code page 437 and have to be converted before Qt shows them.
QString Shown(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)); }

}  // namespace

// The dialog gets no Qt parent, so the main window does not own it; the pointer serves only to
// place the window. The widgets made here are children of the dialog and are deleted with it.
AnglesWindow::AnglesWindow(QWidget* main_window) : QDialog(nullptr), main_window_(main_window) {
  setFixedSize(kWidth, kListTop + kListHeight + 28);
  auto* save = new QPushButton(QStringLiteral("Save List"), this);
  save->setObjectName(QStringLiteral("AnglesSaveButton"));
  save->setGeometry(8, 4, 120, 28);
  connect(save, &QPushButton::clicked, this, &AnglesWindow::SaveButtonClick);
  auto* save_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  connect(save_key, &QShortcut::activated, this, &AnglesWindow::SaveButtonClick);

  auto* from_label = new QLabel(QStringLiteral("From"), this);
  from_label->setGeometry(150, 8, 40, 22);
  from_ = new QDateEdit(this);
  from_->setObjectName(QStringLiteral("AnglesFrom"));
  from_->setGeometry(190, 4, 130, 28);
  auto* to_label = new QLabel(QStringLiteral("To"), this);
  to_label->setGeometry(334, 8, 24, 22);
  to_ = new QDateEdit(this);
  to_->setObjectName(QStringLiteral("AnglesTo"));
  to_->setGeometry(360, 4, 130, 28);
  for (QDateEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(edit, &QDateEdit::dateChanged, this, &AnglesWindow::DateChange);
  }

  const QFont font = platform::FixedFont("Lucida Console", kRowHeight - 3, true);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("AnglesHeading"));
  heading_->setFont(font);
  heading_->setGeometry(4, kHeadingTop, kWidth - 4, kRowHeight);
  list_ = MakeListBox(this, QStringLiteral("AnglesList"), font, kRowHeight, QColor(255, 255, 0),
                      QColor(67, 78, 84), true);
  list_->setGeometry(0, kListTop, kWidth, kListHeight);
  list_->installEventFilter(this);
  // Qt delivers an item view's mouse events to its viewport and its key events to the view itself,
  // so both need the filter.
  list_->viewport()->installEventFilter(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("AnglesStatus"));
  status_->setGeometry(4, kListTop + kListHeight + 2, kWidth - 8, 24);
  platform::InstallCopyShortcut(this, [this] { return CopyText(); });
}

AnglesWindow::~AnglesWindow() = default;

std::optional<AnglesWindow::PickedStart> AnglesWindow::ShowAngles(const QString& caption,
                                                                  std::vector<HorseStarts> horses,
                                                                  const AngleScope& scope, DayNumber first_day,
                                                                  DayNumber last_day, const QString& proposed_file) {
  setWindowTitle(caption);
  horses_ = std::move(horses);
  scope_ = scope;
  proposed_file_ = proposed_file;
  // The window can be shown again, and an earlier pick must not be returned when this showing ends
  // without one.
  picked_.reset();
  {
    // Without the blockers each change would run DateChange while the fields are half set. The
    // range comes before the dates, which would otherwise still be held to the range of an earlier
    // showing.
    const QSignalBlocker quiet_from(from_), quiet_to(to_);
    for (QDateEdit* edit : {from_, to_}) edit->setDateRange(DateOf(first_day), DateOf(last_day));
    from_->setDate(DateOf(first_day));
    to_->setDate(DateOf(last_day));
  }
  // DateChange was kept quiet above, so the scope's dates are set by hand; those the caller passed
  // in scope are replaced.
  scope_.from = first_day;
  scope_.to = last_day;
  rows_ = ComputeAngles(horses_, scope_);
  ShowAngleRows(0);
  PlaceSideWindow(this, main_window_, Placement::kCentredOnMain);
  platform::RunModal(this, list_);
  return picked_;
}

// Setting shown_angle_ to -1 is what makes Enter, Esc and Save List act on the angles again. The
// row is selected last, since clearing the list loses the current one.
void AnglesWindow::ShowAngleRows(int selected) {
  shown_angle_ = -1;
  heading_->setText(Shown(AngleHeading()));
  std::vector<std::string> lines;
  for (const AngleRow& row : rows_) lines.push_back(AngleLine(row));
  list_->clear();
  SetListRows(list_, lines);
  list_->setCurrentRow(selected);
  status_->setText(QStringLiteral("Enter lists the starts of an angle.  The boxes checked and the dates choose the starts."));
}

void AnglesWindow::ShowStartsOf(int angle_row) {
  // currentRow() is -1 when the list has no current row, and Enter then does nothing.
  if (angle_row < 0 || angle_row >= static_cast<int>(rows_.size())) return;
  shown_angle_ = angle_row;
  const AngleRow& row = rows_[static_cast<size_t>(angle_row)];
  heading_->setText(Shown(AngleStartHeading()));
  std::vector<std::string> lines;
  // Each reference is a pair of indexes: horse 2 and start 5 mean horses_[2].starts[5].
  for (const StartRef& ref : row.starts)
    lines.push_back(AngleStartLine(horses_[ref.horse], horses_[ref.horse].starts[ref.start]));
  list_->clear();
  SetListRows(list_, lines);
  if (!lines.empty()) list_->setCurrentRow(0);
  status_->setText(QString::fromLatin1(AngleName(row.angle)) +
                   (lines.empty() ? QStringLiteral(": no start.  Esc goes back to the angles.")
                                  : QStringLiteral(": Enter shows the race's chart; Esc goes back to the angles.")));
}

void AnglesWindow::ListEnter() {
  const int row = list_->currentRow();
  if (shown_angle_ < 0) {
    ShowStartsOf(row);
    return;
  }
  const AngleRow& angle = rows_[static_cast<size_t>(shown_angle_)];
  // Covers an angle without starts, whose list is empty and has no current row.
  if (row < 0 || row >= static_cast<int>(angle.starts.size())) return;
  const StartRef& ref = angle.starts[static_cast<size_t>(row)];
  const AngleStart& start = horses_[ref.horse].starts[ref.start];
  // Stored before done, because ShowAngles returns picked_ as soon as the modal run ends.
  picked_ = PickedStart{start.key, start.record};
  done(kPicked);
}

void AnglesWindow::reject() {
  if (shown_angle_ >= 0) {
    // The angle's number is also its row, so leaving the starts of row 7 selects row 7 again. It
    // is passed by value, before ShowAngleRows resets the field.
    ShowAngleRows(shown_angle_);
    return;
  }
  done(kNoPick);
}

bool AnglesWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Handled here and not passed on, as QDialog would answer Enter by pressing its default
    // button.
    if (IsEnterKey(key)) {
      ListEnter();
      return true;
    }
    // Backspace counts only while starts are listed, so it goes back a level but does not close
    // the window.
    if (IsEscKey(key) || (key->key() == Qt::Key_Backspace && shown_angle_ >= 0)) {
      reject();
      return true;
    }
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const int row = RowUnder(list_, mouse);
    if (row < 0) return true;
    // ListEnter reads the current row, so the row under the mouse has to become current first.
    list_->setCurrentRow(row);
    ListEnter();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AnglesWindow::DateChange() {
  scope_.from = DayOf(from_->date());
  scope_.to = DayOf(to_->date());
  rows_ = ComputeAngles(horses_, scope_);
  // Both are read before the list is filled again, which clears it. A list of starts stays on its
  // angle but begins at its first row, while the angles keep their selected row, or take row 0 if
  // there was none.
  const int shown = shown_angle_;
  const int selected = list_->currentRow();
  if (shown >= 0) {
    ShowStartsOf(shown);
  } else {
    ShowAngleRows(selected < 0 ? 0 : selected);
  }
}

QString AnglesWindow::CopyText() const { return heading_->text() + QLatin1Char('\n') + ListText(list_); }

void AnglesWindow::SaveButtonClick() {
  if (!isVisible()) return;
  const std::optional<QString> chosen = platform::AskSaveFile(this, QStringLiteral("Save List"), proposed_file_,
                                                              QStringLiteral("CSV file (*.csv)"));
  // Done before the test for a cancelled dialog, so that Enter and Esc, which are caught on the
  // list, work again either way.
  list_->setFocus(Qt::OtherFocusReason);
  if (!chosen || chosen->isEmpty()) return;
  const std::string csv = shown_angle_ < 0 ? AnglesCsv(rows_)
                                           : AngleStartsCsv(horses_, rows_[static_cast<size_t>(shown_angle_)]);
  try {
    // encodeName turns the chosen name into the bytes the file system uses. A StoreError is shown
    // and leaves the window open, without the message of success.
    WriteFileWhole(QFile::encodeName(*chosen).toStdString(), csv);
  } catch (const StoreError& e) {
    platform::ShowMessage(this, QString::fromLocal8Bit(e.what()));
    return;
  }
  platform::ShowMessage(this, "The list was written to the file " + *chosen + ".");
}

}  // namespace turfbook
