// SPDX-License-Identifier: MIT
#include "mainwindow/name_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>

#include "logic/navigation.h"

namespace turfbook {

NameFieldEvents::~NameFieldEvents() = default;

namespace {

// The solid caret, 6 pixels wide (the field's height gives it its 42 pixels).
class CaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// A move of the focus within the window, as opposed to the window itself losing or
// regaining it (a side window or a message box opening or closing).
bool WithinWindow(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

NameField::NameField(NameFieldEvents& events, QWidget* parent)
    : QLineEdit(parent), events_(events), caret_style_(std::make_unique<CaretStyle>()) {
  setStyle(caret_style_.get());
  connect(this, &QLineEdit::textEdited, this, &NameField::FilterEditedText);
}

void NameField::FitFontToCharacters(int chars) {
  // The line edit keeps this much room beside its text.
  constexpr int kSideMargin = 2;
  const int room = contentsRect().width() - textMargins().left() - textMargins().right() - 2 * kSideMargin -
                   style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  QFont fitted = font();
  const QString widest(chars, QLatin1Char('W'));
  while (fitted.pixelSize() > 8 && QFontMetrics(fitted).horizontalAdvance(widest) > room)
    fitted.setPixelSize(fitted.pixelSize() - 1);
  setFont(fitted);
}

void NameField::FilterEditedText(const QString& text) {
  int cursor = cursorPosition();
  const QString kept = QString::fromStdU16String(FilterNameText(text.toStdU16String(), cursor));
  if (kept == text) return;
  setText(kept);
  setCursorPosition(cursor);
}

NameField::~NameField() = default;

bool NameField::event(QEvent* event) {
  // Tab is a character for the filter, not a move to another control: the field is
  // the window's only tab stop.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void NameField::keyPressEvent(QKeyEvent* event) {
  QPointer<NameField> self(this);
  const bool characters_go_on = events_.NameEditKeyDown(event->key());
  if (!self) return;
  const QString text = event->text();
  if (text.isEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (!characters_go_on) return;

  QString passed;
  for (QChar ch : text) {
    std::optional<QChar> kept = events_.NameEditKeyPress(ch);
    if (!self) return;
    if (kept) passed += *kept;
  }
  if (passed.isEmpty()) return;
  if (passed == text) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent changed(event->type(), event->key(), event->modifiers(), passed, event->isAutoRepeat(),
                    static_cast<ushort>(event->count()));
  QLineEdit::keyPressEvent(&changed);
}

void NameField::keyReleaseEvent(QKeyEvent* event) {
  events_.NameEditKeyUp(event->key());
  QLineEdit::keyReleaseEvent(event);
}

void NameField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (WithinWindow(event->reason())) events_.NameEditEnter();
}

void NameField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!WithinWindow(event->reason())) return;
  QWidget* now = QApplication::focusWidget();
  if (now && now->window() == window()) events_.NameEditExit();
}

void NameField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  events_.NameEditClick();
}

}  // namespace turfbook
