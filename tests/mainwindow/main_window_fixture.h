// SPDX-License-Identifier: MIT
// The real main window on a database written with the writer, driven through its
// controls (found by their names) with real key and mouse events under the offscreen
// platform; modal windows are answered while they are open.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "main_fixture.h"
#include "mainwindow/glass_display.h"
#include "mainwindow/main_form.h"
#include "mainwindow/program.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "reports/horse_page.h"
#include "logic/page_navigation.h"
#include "support/modal_window.h"

namespace turfbook::testing {

// Runs a complete Program on a temporary home folder and gives tests short calls to drive it and
// read it back. Start writes the database, creates the program and waits until the name field has
// the keyboard. Tests then send events to the widgets, let them be handled with Settle, and
// compare GLASS's text with pages built separately from the same stores. The program works on
// files in the home folder, so it has to go before the folder does.
inline const std::string kSample = "SAMPLE NAME             ";
inline const std::string kOther = "OTHER HORSE             ";

// Handling one event can post another, hence several passes. It does not wait for timers that are
// not yet due; tests that depend on one add QTest::qWait.
inline void Settle() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// Turfbook32's windows as start-up builds them on a home folder: the main window shown
// and active with the keyboard in the name field, the messages it shows kept, and its
// controls found by their names.
class ShownProgramTest : public ::testing::Test {
 protected:
  static void SetEnv(const char* name, const char* value) { ::setenv(name, value, 1); }

  // Today is 26Jan20 on a system of the given kind, and no config folder is named.
  static void SetDayAndSystem(const char* system64 = "1") {
    SetEnv("TURFBOOK_TODAY", "2020-01-26");
    SetEnv("TURFBOOK_64BIT_SYSTEM", system64);
    ::unsetenv("XDG_CONFIG_HOME");
  }

  void ShowProgram(const UserEnvironment& environment) {
    platform::SetMessageHook([this](const QString& text) { messages_.push_back(text.toStdString()); });
    program_ = std::make_unique<Program>(environment);
    program_->CreateWindows();
    Main().CentreOnScreen();
    Main().show();
    platform::TakeFocus(&Main(), Field());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    Settle();
  }

  void TearDown() override {
    program_.reset();
    platform::SetMessageHook({});
    ::unsetenv("TURFBOOK_TODAY");
    ::unsetenv("TURFBOOK_64BIT_SYSTEM");
  }

  MainForm& Main() { return program_->Main(); }
  ProgramState& State() { return program_->State(); }
  QLineEdit* Field() { return Main().findChild<QLineEdit*>("NameEdit"); }
  GlassDisplay* Glass() { return Main().findChild<GlassDisplay*>("GLASS"); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Field(), key, modifiers);
    Settle();
  }

  // GLASS's lines as UTF-8.
  std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (size_t i = 0; i < Glass()->Lines().Count(); ++i)
      lines.push_back(Cp437ToUtf8(Glass()->Lines().Line(i)));
    return lines;
  }
  std::vector<std::string> LastPage() {
    std::vector<std::string> lines = Shown();
    if (lines.size() < 24) return lines;
    return std::vector<std::string>(lines.end() - 24, lines.end());
  }
  // The horse page that BuildHorsePage makes for the name now (on a copy of the state).
  std::vector<std::string> ExpectedHorsePage(const std::string& name, int view_mode = 0) {
    ProgramState state = State();
    state.view_mode = view_mode;
    ScriptedWindows windows;
    Page page;
    ShowHorsePage(name, program_->Stores(), state, windows.History(), page, windows);
    std::vector<std::string> rows;
    for (int r = 1; r <= 24; ++r) rows.push_back(Cp437ToUtf8(page.Row(r)));
    return rows;
  }
  bool ShowsRace(int race) {
    const std::vector<std::string> lines = Shown();
    return lines.size() == 24 && lines[3].rfind(" Race#: " + RightAligned(race, 2), 0) == 0;
  }

  std::unique_ptr<Program> program_;
  std::vector<std::string> messages_;
};

// The program on CardDraft's database in a home folder of its own, or on the draft a
// test starts it with.
class MainWindowTest : public ShownProgramTest {
 protected:
  void SetUp() override { Start(CardDraft()); }

  void Start(const DatabaseDraft& draft, const char* system64 = "1",
             std::function<void(const TurfbookHome&)> before = {}) {
    SetDayAndSystem(system64);
    home_ = std::make_unique<TurfbookHome>(draft);
    if (before) before(*home_);
    ShowProgram(home_->Environment());
    if (HasFatalFailure()) return;
    ASSERT_EQ(QApplication::focusWidget(), Field());
  }

  void TearDown() override {
    ShownProgramTest::TearDown();
    home_.reset();
  }

  QLabel* Label(const char* name) { return Main().findChild<QLabel*>(name); }

  void Type(const QString& text) { QTest::keyClicks(Field(), text); }
  void Enter() { Key(Qt::Key_Return); }
  void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    Settle();
  }

  std::unique_ptr<TurfbookHome> home_;
};

}  // namespace turfbook::testing
