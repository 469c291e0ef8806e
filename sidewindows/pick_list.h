// SPDX-License-Identifier: MIT
// The modal list windows of the main window: one list box whose row is picked by
// Enter or a mouse press, Esc or the close box leaving without a pick, double clicks
// swallowed (their first press has picked already), Ctrl+Shift+C copying the rows.
#pragma once

#include <QDialog>

class QKeyEvent;
class QListWidget;

namespace turfbook {

// Where a side window stands when it is shown, relative to the main window.
enum class Placement {
  kBesideMain,      // left edge 4 pixels right of the main window's, top 24 pixels below its top
  kCentredOnMain,   // centred on the main window's width, top 24 pixels below its top
  kCentredOnScreen, // centred on the screen's width, top 24 pixels below the main window's top
  kMiddleOfMain,    // centred on the main window both ways
};

// Moves window to its place; without a main window it stays where it is.
void PlaceSideWindow(QWidget* window, const QWidget* main_window, Placement placement);

class PickList : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPicked = 1;
  static constexpr int kNoPick = 2;

  // The close box: no pick.
  void reject() override { done(kNoPick); }

 protected:
  explicit PickList(QWidget* main_window);

  // Watches the list's keys and presses. With leave_on_focus_loss the focus moving to
  // another control of the window also leaves it without a pick.
  void WatchList(QListWidget* list, bool leave_on_focus_loss = false);

  // Places the window, shows it modally with the focus in the list, and tells whether
  // a row was picked.
  bool RunPick(Placement placement);

  // A key other than Esc and Enter; true when the window handled it, false to leave it
  // to the list box.
  virtual bool ListKey(QKeyEvent* event);
  // A left press on the list, on that row (-1 below the rows), before the pick: by
  // default the row becomes the current one.
  virtual void RowPressed(int row);

  QWidget* MainWindow() const { return main_window_; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* main_window_;
  QListWidget* list_ = nullptr;
  bool leave_on_focus_loss_ = false;
};

}  // namespace turfbook
