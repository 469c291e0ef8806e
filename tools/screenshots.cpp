// SPDX-License-Identifier: MIT
// The README's pictures: Turfbook32's main window on a database, with a horse's page
// and then the result chart of its latest start, each saved as a PNG. Run by
// tools/screenshots.sh, which writes the sample database and sets the environment.
// Usage: screenshots HOME NAME OUTPUT-FOLDER
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <string>

#include "mainwindow/main_form.h"
#include "mainwindow/program.h"
#include "platform/identity.h"
#include "platform/windows.h"
#include "store/store_error.h"

namespace {

void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void Press(Qt::Key key) {
  QTest::keyClick(QApplication::focusWidget(), key);
  Settle();
}

bool Save(QWidget& window, const QString& path) {
  if (window.grab().save(path)) return true;
  std::fprintf(stderr, "screenshots: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: screenshots HOME NAME OUTPUT-FOLDER\n");
    return 2;
  }
  turfbook::platform::SetProgramIdentity();
  const QString out = QString::fromLocal8Bit(argv[3]);
  try {
    turfbook::Program program(turfbook::UserEnvironment{argv[1]});
    program.CreateWindows();
    turfbook::MainForm& main = program.Main();
    main.CentreOnScreen();
    main.show();
    turfbook::platform::TakeFocus(&main, main.findChild<QWidget*>("NameEdit"));
    if (!QTest::qWaitForWindowExposed(&main)) return 1;
    Settle();
    QTest::keyClicks(main.findChild<QLineEdit*>("NameEdit"), QString::fromLocal8Bit(argv[2]));
    Press(Qt::Key_Return);
    if (!Save(main, out + "/horse-page.png")) return 1;
    Press(Qt::Key_Down);
    if (!Save(main, out + "/race-chart.png")) return 1;
    main.close();
    Settle();
  } catch (const turfbook::StoreError& e) {
    std::fprintf(stderr, "screenshots: %s\n", e.what());
    return 1;
  }
  return 0;
}
