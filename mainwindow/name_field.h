// SPDX-License-Identifier: MIT
// NameEdit: the one-line field the user types horse names into. It hands each key to
// the main window's handlers in a fixed order: key down, then the key's character
// through the filter, then the field's own handling of what is left.
#pragma once

#include <QLineEdit>
#include <memory>
#include <optional>

class QStyle;

namespace turfbook {

class NameFieldEvents {
 public:
  virtual ~NameFieldEvents();
  // The field gets the focus from another control of its window.
  virtual void NameEditEnter() = 0;
  virtual void NameEditClick() = 0;
  // False when the key's character is not to reach the field (the key has already
  // acted on it, such as Enter opening the history window).
  virtual bool NameEditKeyDown(int key) = 0;
  // The character as the field is to receive it, or nothing when it is dropped.
  virtual std::optional<QChar> NameEditKeyPress(QChar ch) = 0;
  virtual void NameEditKeyUp(int key) = 0;
  // The field loses the focus to another control of its window.
  virtual void NameEditExit() = 0;
};

class NameField : public QLineEdit {
  Q_OBJECT
 public:
  NameField(NameFieldEvents& events, QWidget* parent);
  ~NameField() override;

  // Makes the font (a fixed-pitch one) small enough that `chars` characters and the
  // caret after them show whole at the field's width.
  void FitFontToCharacters(int chars);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Text that reached the field other than by a typed key (pasted, dropped) goes
  // through the character filter too: what it refuses is taken out.
  void FilterEditedText(const QString& text);

  NameFieldEvents& events_;
  std::unique_ptr<QStyle> caret_style_;
};

}  // namespace turfbook
