// SPDX-License-Identifier: MIT
// The name field: pasted text and the width of the field's font.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

TEST_F(MainWindowTest, PastedTextGoesThroughTheCharacterFilter) {
  struct Case {
    const char* pasted;
    const char* kept;
  };
  const Case cases[] = {
      {"sample name", "SAMPLE NAME"},
      {"Sam3ple na#me!", "SAMPLE NAME"},
      {"a\tb\r\nc\x1b", "ABC"},  // control characters act only when typed
      {"o'brien-jr. @x", "O'BRIEN-JR. @X"},
      {"12345", ""},
      {"\xC3\xA9t\xC3\xA9", "T"},  // letters above code 128 are refused as typed ones are
  };
  for (const Case& c : cases) {
    Field()->clear();
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field()->text().toStdString(), c.kept) << "Ctrl+V of " << c.pasted;
    Field()->clear();
    Field()->paste();  // what the field's context menu does
    EXPECT_EQ(Field()->text().toStdString(), c.kept) << "Paste of " << c.pasted;
  }
  // Pasted in the middle: the caret stays after what was pasted.
  Field()->clear();
  Type("SA NAME");
  Field()->setCursorPosition(2);
  QApplication::clipboard()->setText("m1ple");
  QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Field()->text(), "SAMPLE NAME");
  EXPECT_EQ(Field()->cursorPosition(), 6);
  Enter();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
}

TEST_F(MainWindowTest, AllTwentyFourCharactersOfTheFieldShow) {
  Type(QString(24, QLatin1Char('W')));
  ASSERT_EQ(Field()->text().size(), 24);
  const int middle = Field()->height() / 2;
  EXPECT_EQ(Field()->cursorPositionAt(QPoint(3, middle)), 0) << "the first character scrolled out of view";
  Field()->setCursorPosition(0);
  EXPECT_EQ(Field()->cursorPositionAt(QPoint(Field()->width() - 3, middle)), 24) << "nor the last";
}

}  // namespace
}  // namespace turfbook
