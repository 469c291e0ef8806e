// SPDX-License-Identifier: MIT
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <deque>

#include "platform/windows.h"

namespace turfbook::platform {

namespace {

// Shows modal messages, questions and input dialogs, or settles them without a screen. The title,
// the hook and two answer queues are function-local statics, so what is set or queued stays for
// later calls until it is replaced or taken. The functions that ask look in their queue first. A
// message or a yes/no question then goes to the hook, else to the log file, and becomes a box run
// by RunModal only when neither takes it; the text, file and choice questions go from the queue
// straight to the dialog.
QString& Title() {
  static QString title = QStringLiteral("Turfbook32");
  return title;
}

std::function<void(const QString&)>& Hook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

std::deque<std::optional<QString>>& Answers() {
  static std::deque<std::optional<QString>> answers;
  return answers;
}

std::deque<bool>& YesNoAnswers() {
  static std::deque<bool> answers;
  return answers;
}

// The queue must not be empty, which each caller checks first. AskText, AskSaveFile and AskChoice
// share it, so answers have to be queued in the order the questions will come.
std::optional<QString> TakeAnswer() {
  std::optional<QString> answer = Answers().front();
  Answers().pop_front();
  return answer;
}

// TURFBOOK_MESSAGE_LOG: the messages go to that file instead of the screen.
bool LogToFile(const QString& text) {
  const QByteArray path = qgetenv("TURFBOOK_MESSAGE_LOG");
  if (path.isEmpty()) return false;
  QFile log(QString::fromLocal8Bit(path));
  if (log.open(QIODevice::Append | QIODevice::Text)) {
    QString line = text;
    // A message with line breaks still takes one line in the log: "a\nb" is written as "a b".
    line.replace('\n', ' ');
    log.write(line.toUtf8() + "\n");
  }
  // Also true when the log could not be opened: once the variable is set, no box may appear and
  // wait for a click.
  return true;
}

}  // namespace

void SetMessageTitle(const QString& title) { Title() = title; }

void ShowMessage(QWidget* parent, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(Title()), text.toLocal8Bit().constData());
  std::fflush(stderr);
  if (Hook()) {
    Hook()(text);
    return;
  }
  if (LogToFile(text)) return;
  QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  InstallCopyShortcut(&box, [&box] { return box.text() + "\n"; });
  RunModal(&box, box.button(QMessageBox::Ok));
}

bool AskYesNo(QWidget* parent, const QString& text) {
  if (!YesNoAnswers().empty()) {
    const bool yes = YesNoAnswers().front();
    // Taken off before the hook runs, so a hook that asks a question itself gets the next answer,
    // not this one again.
    YesNoAnswers().pop_front();
    if (Hook()) Hook()(text);
    return yes;
  }
  if (Hook()) {
    Hook()(text);
    // With a hook but no queued answer the result is No, the same as the box's default button.
    return false;
  }
  if (LogToFile(text)) return false;
  QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  InstallCopyShortcut(&box, [&box] { return box.text() + "\n"; });
  RunModal(&box, box.button(QMessageBox::No));
  // Only a click on Yes gives true; closing the box another way counts as No.
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& initial) {
  if (!Answers().empty()) return TakeAnswer();
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(initial);
  dialog.setInputMode(QInputDialog::TextInput);
  InstallCopyShortcut(&dialog, [&dialog] {
    return dialog.labelText() + "\n" + dialog.textValue() + "\n";
  });
  if (RunModal(&dialog) != QDialog::Accepted) return std::nullopt;
  // OK on an empty field gives an empty string, which callers can tell from the nullopt of a
  // cancel.
  return dialog.textValue();
}

std::optional<QString> AskSaveFile(QWidget* parent, const QString& caption, const QString& initial_path,
                                   const QString& filters) {
  if (!Answers().empty()) return TakeAnswer();
  QFileDialog dialog(parent, caption, initial_path, filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(initial_path);
  InstallCopyShortcut(&dialog, [&dialog] {
    const QStringList files = dialog.selectedFiles();
    return dialog.windowTitle() + "\n" + (files.isEmpty() ? QString() : files.front()) + "\n";
  });
  // The toolkit's own dialog has its file name field: it takes the keyboard focus.
  QWidget* name_field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // The check for an empty list guards the front() below.
  if (RunModal(&dialog, name_field) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> AskChoice(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QStringList& choices) {
  if (!Answers().empty()) return TakeAnswer();
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setComboBoxItems(choices);
  dialog.setComboBoxEditable(true);
  // Clears the field, which would otherwise start with the first choice; the box must already be
  // editable for this.
  dialog.setTextValue(QString());
  InstallCopyShortcut(&dialog, [&dialog, choices] {
    // Choices "a" and "b" give the prompt, "a" and "b" on three lines; with no choices the last
    // newline is left out, so no blank line follows the prompt.
    return dialog.labelText() + "\n" + choices.join('\n') + (choices.isEmpty() ? "" : "\n");
  });
  if (RunModal(&dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

void SetMessageHook(std::function<void(const QString&)> hook) { Hook() = std::move(hook); }
void QueueAnswer(std::optional<QString> answer) { Answers().push_back(std::move(answer)); }
void QueueYesNo(bool yes) { YesNoAnswers().push_back(yes); }

}  // namespace turfbook::platform
