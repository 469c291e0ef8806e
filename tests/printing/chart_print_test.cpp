// SPDX-License-Identifier: MIT
// A printed race chart holds the whole field, however many starters the screen leaves out.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "mainwindow/hard_copy.h"
#include "platform/dialogs.h"
#include "reports/race_chart_page.h"
#include "logic/page_navigation.h"
#include "reports/report_fixture.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Builds a race of 29 starters from a draft, opens its chart through the first starter, prints the
// page to a PDF file and reads that file back with pdftotext. The search then walks the text
// forward, so a starter that is missing or out of order fails the test.
TEST(ChartPrint, ARaceOfTwentyNineIsPrintedWithEveryStarterInFinishOrder) {
  DatabaseDraft draft;
  draft.jockeys = {Person(4, "XXXX")};
  draft.trainers = {Person(4, "TTTT")};
  RaceDraft race = RaceOn(k05Jan20, kSAx, 3);
  for (uint32_t i = 1; i <= 29; ++i) {
    draft.horses.push_back({100 + i, "STARTER " + Letters(i), 4, 4, 35, {}});
    race.starters.push_back(Starter(100 + i, 4, 4));
  }
  draft.races = {race};
  ReportDatabase db(draft);
  db.SelectFirstStarter(0);
  Page page;
  ASSERT_TRUE(ShowRaceChartPage(db.stores, db.state, page).redrawn);

  TempDir dir;
  const fs::path prints = dir.path() / "Prints";
  // Both hooks are static and would outlast this test, so they are cleared right after the print,
  // before an ASSERT below can return early. With no printer reported, the print goes to a file in
  // the prints folder.
  HardCopyPrinter::SetPrinterCheckHook([] { return false; });
  platform::SetMessageHook([](const QString&) {});
  HardCopyPrinter printer(nullptr, prints.string() + "/");
  printer.HardCopy(page, "STARTER A               ");
  HardCopyPrinter::SetPrinterCheckHook({});
  platform::SetMessageHook({});

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(prints)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {"-layout", QString::fromStdString(files[0].string()), "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());

  qsizetype at = 0;
  for (uint32_t i = 1; i <= 29; ++i) {
    const QString name = QString::fromStdString("STARTER " + Letters(i));
    // The whitespace after the name keeps a short name from matching the start of a longer one,
    // and the sign after the number keeps 2 from matching 29. Searching from the end of the last
    // name found is what checks the order.
    const qsizetype found = text.indexOf(QRegularExpression("\\b" + name + "\\s+" + QString::number(i) + "[-+]"), at);
    ASSERT_GE(found, 0) << "starter " << i << " missing or out of order in\n" << text.toStdString();
    at = found + name.size();
  }
}

}  // namespace
}  // namespace turfbook
