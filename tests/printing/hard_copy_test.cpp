// SPDX-License-Identifier: MIT
#include "mainwindow/hard_copy.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dialogs.h"
#include "platform/termination.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

// Checks printing from the arithmetic up to the finished file. The first tests call the plain
// functions for row spacing, row count, sheet ranges and file names. The tests on the fixture
// print a sample page through HardCopyPrinter, with hooks standing in for the printer check, the
// setup dialog and the message boxes, and then read the PDF back with pdftotext to see which rows
// stand where. The last ones make the writing fail and expect one message and no file left behind.
TEST(SheetGeometry, FollowsThePageHeight) {
  struct Case {
    int64_t height;
    int row_step, q, first_row_y;
  };
  // The expected values fit q = row_step / 4 and first_row_y = 325 + q / 2, both rounded down: a
  // step of 1204 gives q 301 and a first row at 325 + 150 = 475. The steps fit height * 15 / 16 /
  // 51, so 6600 gives 6187 / 51 = 121, while a height of 51 gives 47 / 51 = 0.
  const Case cases[] = {
      {6600, 121, 30, 340},           // a 600-dpi letter sheet
      {13200, 242, 60, 355},          // 1200 dpi
      {0, 0, 0, 325},                 //
      {51, 0, 0, 325},                // 47.8 rows of nothing
      {55, 1, 0, 325},                // the first height with a step
      {65535, 1204, 301, 475},        // the largest 16-bit height
      {65536, 0, 0, 325},             // only the low 16 bits count
      {65536 + 6600, 121, 30, 340},   //
      {70000, 82, 20, 335},           // 70000 - 65536 = 4464
  };
  for (const Case& c : cases) {
    const SheetGeometry g = SheetGeometryFor(c.height);
    EXPECT_EQ(g.row_step, c.row_step) << "height " << c.height;
    EXPECT_EQ(g.q, c.q) << "height " << c.height;
    EXPECT_EQ(g.first_row_y, c.first_row_y) << "height " << c.height;
  }
}

// Blank rows between printed ones count, because they keep the rows below them in place; only the
// blank tail is dropped, whether its rows are spaces or empty strings. A page that is all blank
// still counts one row, but an empty list counts none. The byte B3, a box edge, is not blank
// although it lies outside ASCII.
TEST(PrintedRows, UpToTheLastRowThatIsNotBlank) {
  const std::string blank(80, ' ');
  struct Case {
    std::vector<std::string> rows;
    int count;
  };
  const Case cases[] = {
      {{"A", blank, "B", blank, ""}, 3},
      {{blank, blank}, 1},  // the title alone
      {{}, 0},
      {{"\xB3"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintedRowCount(c.rows), c.count) << c.rows.size();
}

// Row numbers start at 1 and both ends belong to the sheet, so the second sheet holds the
// remaining 60 - 48 = 12 rows, 49 to 60.
TEST(PrintedSheets, SixtyRowsInSheetsOfFortyEight) {
  const std::vector<SheetRows> sheets = PrintedSheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].first, 1);
  EXPECT_EQ(sheets[0].last, 48);
  EXPECT_EQ(sheets[1].first, 49);
  EXPECT_EQ(sheets[1].last, 60);
}

// Spaces at the end and dots and spaces at the start are dropped, then slashes and control
// characters such as a newline become underscores. So "../../ETC/PASSWD" loses its first two dots,
// and the rest, "/../ETC/PASSWD", becomes "_.._ETC_PASSWD": one name in the prints folder, neither
// hidden nor a path. A title with nothing left is replaced by "Turfbook".
TEST(PrintFileName, TitleMadeSafe) {
  const QString t = QStringLiteral("2026-12-21 101500");
  EXPECT_EQ(PrintFileName("SAMPLE NAME             ", t), "SAMPLE NAME 2026-12-21 101500.pdf");
  EXPECT_EQ(PrintFileName("", t), "Turfbook 2026-12-21 101500.pdf");
  EXPECT_EQ(PrintFileName("   ", t), "Turfbook 2026-12-21 101500.pdf");
  EXPECT_EQ(PrintFileName("../../ETC/PASSWD", t), "_.._ETC_PASSWD 2026-12-21 101500.pdf");
  EXPECT_EQ(PrintFileName(" . .HIDDEN", t), "HIDDEN 2026-12-21 101500.pdf");
  EXPECT_EQ(PrintFileName("A\nB", t), "A_B 2026-12-21 101500.pdf");
}

// A page like the welcome page: boxes of double lines around notices, rows that
// are numbered where the box leaves room, and rows past the screen.
Page SamplePage() {
  Page page;
  page.StartPage();
  // The box is drawn with code page 437 bytes: C9, CD and BB are the top corners and the double
  // line, BA the side. The tests look for the Unicode characters these stand for, so they also
  // check the conversion.
  page.SetRow(2, std::string(8, ' ') + "\xC9" + std::string(60, '\xCD') + "\xBB" + std::string(9, ' '));
  page.SetRow(3, std::string(8, ' ') + "\xBA  * IMPORTANT SYMBOL ADJUSTMENT FOR OFF/SYNTHETIC TRACKS *  \xBA");
  page.SetRow(9, std::string(8, ' ') + "\xC8" + std::string(60, '\xCD') + "\xBC" + std::string(9, ' '));
  // The R number makes one word per row that occurs nowhere else on the page, which lets the tests
  // find a row by its text or position. Rows 61 to 63 lie beyond the last printed sheet and must
  // not appear.
  for (int row = 10; row <= 63; ++row) page.SetRow(row, "R" + std::to_string(row) + " PLAIN TEXT 1+ 3.2");
  return page;
}

// The hooks are static and shared by the whole process. TearDown has to clear them, since the
// message hook holds a pointer to this fixture and would outlive it. The setup hook is set only by
// the tests that need it, but it is cleared for all of them.
class HardCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HardCopyPrinter::SetPrinterCheckHook([] { return false; });
    platform::SetMessageHook([this](const QString& text) { messages_.append(text); });
  }
  void TearDown() override {
    HardCopyPrinter::SetPrinterCheckHook({});
    HardCopyPrinter::SetSetupHook({});
    platform::SetMessageHook({});
  }

  // The printer setup dialog answered with a PDF file, accepted or cancelled.
  static void AnswerSetupWithFile(const QString& pdf, bool accepted) {
    // The answer is captured by value because the hook runs later, inside PrinterSetup, when the
    // arguments are gone. The file is set on the printer even for a cancelled dialog, so a test
    // can check that a cancelled choice has no effect.
    HardCopyPrinter::SetSetupHook([pdf, accepted](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
      return accepted;
    });
  }

  // EXPECT is used here because ASSERT cannot stand in a function that returns a value. A failed
  // run therefore marks the test as failed but still returns whatever text there was, and the
  // caller goes on.
  static QString Run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << "pdftotext did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  // The sheets of a PDF file as pdftotext lays them out.
  static QStringList Sheets(const QString& pdf) {
    QStringList sheets = Run({"-layout", pdf, "-"}).split(QLatin1Char('\f'));
    // pdftotext ends each sheet with a form feed, so splitting two sheets gives three parts, the
    // last one empty. Only that one part is removed: a blank sheet printed at the end by mistake
    // would still be counted.
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty()) sheets.removeLast();
    return sheets;
  }
  // Word positions, in points from the sheet's top-left corner, per sheet.
  using Words = std::map<QString, std::pair<double, double>>;
  // Reads the word boxes that pdftotext writes with -bbox and keeps the left and top edge of each
  // word. Characters such as an ampersand would come back escaped, so look up plain words only.
  static std::vector<Words> SheetWords(const QString& pdf) {
    const QString bbox = Run({"-bbox", pdf, "-"});
    const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>");
    std::vector<Words> sheets;
    for (const QString& part : bbox.split(QStringLiteral("<page "))) {
      // The part before the first page element has no words and is skipped. A sheet without words
      // would be skipped too, and the sheets after it would move down by one index.
      if (!part.contains("<word")) continue;
      auto& words = sheets.emplace_back();
      for (auto it = word.globalMatch(part); it.hasNext();) {
        const auto m = it.next();
        // emplace keeps the first place of a word that occurs more than once on a sheet. PLAIN and
        // TEXT stand on almost every row, so only words such as R10 or the title give a position
        // worth comparing.
        words.emplace(m.captured(3), std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble()));
      }
    }
    return sheets;
  }
  // A folder that does not exist gives an empty list, so tests may ask before anything was
  // printed. The order of the entries is not defined, and subfolders are listed along with files.
  std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  }

  testing::TempDir dir_;
  // Texts in the order they were shown. Yes/no questions arrive here as well as plain messages, so
  // a print that asks and then reports adds two.
  QStringList messages_;
};

TEST_F(HardCopyTest, WithoutPrinterTwoSheetsGoToAPdfFile) {
  // None of these folders below the test's own exists yet; the print has to make the whole chain.
  const fs::path prints = dir_.path() / "AshbyDaleData" / "Turfbook" / "Prints";
  HardCopyPrinter printer(nullptr, prints.string() + "/");
  printer.HardCopy(SamplePage(), "SAMPLE NAME             ");

  const std::vector<fs::path> files = Files(prints);
  ASSERT_EQ(files.size(), 1u);
  const QString pdf = QString::fromStdString(files[0].string());
  // The 2 is the first digit of the year: the padded title is trimmed and one space separates it
  // from the time.
  EXPECT_TRUE(files[0].filename().string().starts_with("SAMPLE NAME 2")) << files[0];
  EXPECT_EQ(files[0].extension(), ".pdf");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(pdf)) << messages_[0].toStdString();

  const QStringList sheets = Sheets(pdf);
  ASSERT_EQ(sheets.size(), 2);
  for (const QString& sheet : sheets) EXPECT_TRUE(sheet.contains("SAMPLE NAME")) << sheet.toStdString();
  // The box as the screen shows it.
  EXPECT_TRUE(sheets[0].contains(QString::fromUtf8("\u2554") + QString(60, QChar(0x2550)) + QString::fromUtf8("\u2557")))
      << sheets[0].toStdString();
  EXPECT_TRUE(sheets[0].contains(QRegularExpression(
      QString::fromUtf8("\u2551\\s+\\* IMPORTANT SYMBOL ADJUSTMENT FOR OFF/SYNTHETIC TRACKS \\*\\s+\u2551"))))
      << sheets[0].toStdString();
  EXPECT_TRUE(sheets[0].contains("R48 PLAIN TEXT 1+ 3.2"));
  // The space after the number keeps the check to the row's own label. Rows 48 and 49 are the two
  // sides of the sheet break, and each must stand on one sheet only.
  EXPECT_FALSE(sheets[0].contains("R49 "));
  EXPECT_TRUE(sheets[1].contains("R49 PLAIN TEXT"));
  EXPECT_TRUE(sheets[1].contains("R60 PLAIN TEXT"));
  EXPECT_FALSE(sheets[1].contains("R48 "));
  EXPECT_FALSE(sheets[1].contains("R61"));
  EXPECT_FALSE(sheets[1].contains("IMPORTANT"));
}

// A horse page fills 24 rows: one sheet, with the figure box's edges as they are shown.
TEST_F(HardCopyTest, AHorsePagePrintsOnOneSheetWithItsFigureBox) {
  Page page;
  page.StartPage();
  page.SetRow(3, " 21     4^SAMPLE NAME                \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xBF");
  page.SetRow(4, "  0 05Jan20- 8Aqu fast  6.0   1+ 0.0 \xB3        20  \xB3 C0");
  page.SetRow(5, "                                     \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xD9");
  HardCopyPrinter printer(nullptr, dir_.prefix());
  printer.HardCopy(page, "SAMPLE NAME             ");
  const std::vector<fs::path> files = Files(dir_.path());
  ASSERT_EQ(files.size(), 1u);
  const QStringList sheets = Sheets(QString::fromStdString(files[0].string()));
  ASSERT_EQ(sheets.size(), 1) << "no blank second sheet";
  EXPECT_TRUE(sheets[0].contains(QRegularExpression(QString::fromUtf8("1\\+ 0\\.0 \u2502\\s+20\\s+\u2502 C0"))))
      << sheets[0].toStdString();
  EXPECT_TRUE(sheets[0].contains(QString::fromUtf8("\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u252C")))
      << sheets[0].toStdString();
  // A run of hyphens would mean that the horizontal box lines were replaced by plain ASCII. The
  // only hyphen in the rows set above is the single one after the date.
  EXPECT_FALSE(sheets[0].contains("-----")) << sheets[0].toStdString();
}

// Rows wider than a page's 80 columns (the combination list's) are printed whole.
TEST_F(HardCopyTest, RowsWiderThanTheSheetArePrintedWhole) {
  // The heading is 91 characters wide and the other rows 100 or 101, all beyond 80 columns. With
  // the heading there are 101 rows, so the sheets hold 48, 48 and 5.
  std::vector<std::string> rows;
  rows.push_back(std::string(60, ' ') + " starts wins  pair: starts wins");
  for (int i = 0; i < 100; ++i)
    rows.push_back(" 4+ HORSE " + std::to_string(i) + std::string(38, ' ') + "04Jan20- 5AQU  1      12   3             7    2 END");
  const QString pdf = QString::fromStdString((dir_.path() / "list.pdf").string());
  HardCopyPrinter printer(nullptr, dir_.prefix());
  ASSERT_TRUE(printer.PrintRowsToPdf(pdf, rows, "Trainer =  ZIMMERMANN ALBERTO"));
  const QStringList sheets = Sheets(pdf);
  ASSERT_EQ(sheets.size(), 3) << "101 rows, 48 to a sheet";
  EXPECT_TRUE(sheets[0].contains("pair: starts wins")) << sheets[0].toStdString();
  // HORSE stands near the left edge and END is the last word of the same row, so equal counts on a
  // sheet mean that no row lost its right end.
  for (const QString& sheet : sheets) EXPECT_EQ(sheet.count(" END"), sheet.count("HORSE ")) << sheet.toStdString();
  EXPECT_TRUE(sheets[2].contains("HORSE 99 "));
}

TEST_F(HardCopyTest, RowsStandOnTheSheetGeometry) {
  HardCopyPrinter printer(nullptr, dir_.prefix());
  printer.HardCopy(SamplePage(), "GEOMETRY");
  const std::vector<fs::path> files = Files(dir_.path());
  ASSERT_EQ(files.size(), 1u);
  const auto sheets = SheetWords(QString::fromStdString(files[0].string()));
  ASSERT_EQ(sheets.size(), 2u);

  // The same printer set-up, asked for its printable height.
  QPrinter reference(QPrinter::HighResolution);
  reference.setOutputFormat(QPrinter::PdfFormat);
  reference.setOutputFileName(QString::fromStdString((dir_.path() / "unused.pdf").string()));
  reference.setResolution(600);
  // Positions in the PDF are in points, 72 to the inch, and the geometry is in pixels at 600 dpi,
  // so one pixel is 0.12 points. A step of 121 pixels, for example, is 14.52 points.
  const double points_per_pixel = 72.0 / 600.0;
  // The expected step comes from SheetGeometryFor itself. This test shows that printing follows
  // the function; the numbers the function gives are checked in the table test above.
  const double step = SheetGeometryFor(reference.height()).row_step * points_per_pixel;
  ASSERT_GT(step, 0);

  // Rows 10 to 48 are the plain numbered ones on the first sheet. The tolerance of 0.05 points is
  // less than half a pixel, so a row that is off by one pixel fails.
  for (int row = 10; row < 48; ++row) {
    const auto& a = sheets[0].at("R" + QString::number(row));
    const auto& b = sheets[0].at("R" + QString::number(row + 1));
    EXPECT_NEAR(b.second - a.second, step, 0.05) << "rows " << row << " and " << row + 1;
    EXPECT_NEAR(b.first, a.first, 0.05);
  }
  const auto& title = sheets[0].at("GEOMETRY");
  const auto& row10 = sheets[0].at("R10");
  EXPECT_NEAR(title.first - row10.first, kTitleX * points_per_pixel, 0.5);
  // Row 49 heads the second sheet where row 1 stands on the first: 9 steps above row 10.
  const auto& row49 = sheets[1].at("R49");
  EXPECT_NEAR(row49.second, row10.second - 9 * step, 0.05);
  EXPECT_NEAR(sheets[1].at("GEOMETRY").second, title.second, 0.05);
}

// The time in a file name goes down to the second, so prints of the same title can meet a name
// already taken. Each must then get another name instead of replacing the earlier file.
TEST_F(HardCopyTest, TwoPrintsInOneSecondKeepBothFiles) {
  HardCopyPrinter printer(nullptr, dir_.prefix());
  printer.HardCopy(SamplePage(), "SAME");
  printer.HardCopy(SamplePage(), "SAME");
  printer.HardCopy(SamplePage(), "SAME");
  EXPECT_EQ(Files(dir_.path()).size(), 3u);
  EXPECT_EQ(messages_.size(), 3);
}

TEST_F(HardCopyTest, PrintsFolderThatCannotBeMadeIsReported) {
  // A regular file in the path makes creating the folder fail for every user, root included, which
  // removing write permission would not do.
  const fs::path blocker = dir_.path() / "Prints";
  std::ofstream(blocker) << "a file where the folder should be";
  HardCopyPrinter printer(nullptr, (blocker / "More").string() + "/");
  printer.HardCopy(SamplePage(), "ANY");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QString::fromStdString((blocker / "More").string()))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].startsWith("Cannot print")) << messages_[0].toStdString();
  EXPECT_TRUE(fs::is_regular_file(blocker));
}

// On a new installation the prints folder does not exist yet; the dialog refuses a
// file in a missing folder, so the folder is made before it opens.
TEST_F(HardCopyTest, SetupProposesAFileInAPrintsFolderThatExists) {
  // The hook stands where the dialog would open, so its checks see the state at that moment. The
  // asked flag is needed because checks inside a hook that never ran would pass unnoticed.
  const fs::path prints = dir_.path() / "AshbyDaleData" / "Turfbook" / "Prints";
  bool asked = false;
  HardCopyPrinter::SetSetupHook([&](QPrinter& p) {
    asked = true;
    const fs::path proposed = p.outputFileName().toStdString();
    EXPECT_EQ(proposed, prints / "print.pdf");
    EXPECT_TRUE(fs::is_directory(proposed.parent_path())) << "the dialog answers: not writable";
    return true;
  });
  HardCopyPrinter printer(nullptr, prints.string() + "/");
  printer.PrinterSetup();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

TEST_F(HardCopyTest, SetupWithAPrintsFolderThatCannotBeMadeSaysSo) {
  const fs::path blocker = dir_.path() / "Turfbook";
  std::ofstream(blocker) << "a file where the folder should be";
  bool asked = false;
  HardCopyPrinter::SetSetupHook([&](QPrinter&) { return asked = true; });
  // The folder is given without a slash at the end here, and with one in other tests; both forms
  // must work. The message below names it without the slash.
  HardCopyPrinter printer(nullptr, (blocker / "Prints").string());
  printer.PrinterSetup();
  EXPECT_FALSE(asked) << "no dialog that could only refuse its own proposal";
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith("Cannot set up printing: the folder " +
                                      QString::fromStdString((blocker / "Prints").string()) + " cannot be created: "))
      << messages_[0].toStdString();
}

TEST_F(HardCopyTest, SetupChoiceTakesLaterPrints) {
  const QString chosen = QString::fromStdString((dir_.path() / "chosen.pdf").string());
  HardCopyPrinter printer(nullptr, (dir_.path() / "Prints").string() + "/");

  // Cancelled: prints still go to the folder.
  AnswerSetupWithFile(chosen, false);
  // The hook has already set the chosen file on the printer it was given, yet returned false. The
  // next print must still go to the prints folder.
  printer.PrinterSetup();
  printer.HardCopy(SamplePage(), "FIRST");
  EXPECT_EQ(Files(dir_.path() / "Prints").size(), 1u);
  EXPECT_FALSE(fs::exists(chosen.toStdString()));

  AnswerSetupWithFile(chosen, true);
  printer.PrinterSetup();
  // The first print left its own message, about the file in the prints folder. Clearing it leaves
  // only the text for the chosen file, which does not mention a missing printer.
  messages_.clear();
  printer.HardCopy(SamplePage(), "SECOND");
  EXPECT_EQ(messages_.join("; ").toStdString(), ("The print was written to the file " + chosen + ".").toStdString())
      << "the message names the chosen file";
  EXPECT_EQ(Files(dir_.path() / "Prints").size(), 1u);
  const QStringList sheets = Sheets(chosen);
  ASSERT_EQ(sheets.size(), 2);
  EXPECT_TRUE(sheets[1].contains("SECOND"));
}

TEST_F(HardCopyTest, JobThatCannotStartNamesTheFile) {
  const QString chosen = QString::fromStdString((dir_.path() / "no-such-folder" / "x.pdf").string());
  AnswerSetupWithFile(chosen, true);
  HardCopyPrinter printer(nullptr, dir_.prefix());
  printer.PrinterSetup();
  printer.HardCopy(SamplePage(), "ANY");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].toStdString(), ("Cannot print to the file " + chosen + ": No such file or directory.").toStdString());
  // An empty folder shows two things: the missing folder of the chosen file was not created, and
  // the print did not fall back to the prints folder, which is this same directory here.
  EXPECT_TRUE(Files(dir_.path()).empty());
}

// The print dialog with no printer offers a file, and proposes one itself when the
// printer has none (this is what it does).
bool AcceptAsProposed(QPrinter& p, const QString& own_proposal) {
  p.setOutputFormat(QPrinter::PdfFormat);
  // A name that PrinterSetup has already proposed is left alone. The dialog's own proposal would
  // come into play only if the printer arrived without one.
  if (p.outputFileName().isEmpty()) p.setOutputFileName(own_proposal);
  return true;
}

// Accepting the proposed print.pdf unchanged does not count as choosing a file. Later prints keep
// their own names made from title and time, and their messages are those of a print without a
// printer.
TEST_F(HardCopyTest, SetupAcceptedAsProposedLeavesEveryPrintANewFileInThePrintsFolder) {
  const fs::path prints = dir_.path() / "Prints";
  const QString dialog_default = QString::fromStdString((dir_.path() / "print.pdf").string());
  HardCopyPrinter::SetSetupHook([&](QPrinter& p) { return AcceptAsProposed(p, dialog_default); });
  HardCopyPrinter printer(nullptr, prints.string() + "/");
  printer.PrinterSetup();
  printer.HardCopy(SamplePage(), "ONE");
  printer.HardCopy(SamplePage(), "TWO");
  EXPECT_FALSE(fs::exists(dialog_default.toStdString())) << "no file of the dialog's choosing";
  const std::vector<fs::path> files = Files(prints);
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(messages_.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const std::string name = i == 0 ? "ONE " : "TWO ";
    // The folder lists its files in no fixed order while the messages follow the order of
    // printing, so each file is found by its title before the two are compared.
    const auto file = std::find_if(files.begin(), files.end(),
                                   [&](const fs::path& f) { return f.filename().string().starts_with(name); });
    ASSERT_NE(file, files.end()) << name;
    EXPECT_EQ(messages_[i].toStdString(),
              "No printer is installed: the print was written to the file " + file->string() + ".");
  }
}

TEST_F(HardCopyTest, AChosenFileIsNamedAndReplacedOnlyWhenTheUserSaysSo) {
  const QString chosen = QString::fromStdString((dir_.path() / "mine.pdf").string());
  AnswerSetupWithFile(chosen, true);
  HardCopyPrinter printer(nullptr, (dir_.path() / "Prints").string() + "/");
  printer.PrinterSetup();
  const std::string written = "The print was written to the file " + chosen.toStdString() + ".";
  const std::string question = "The file " + chosen.toStdString() + " exists. Replace it with this print?";

  printer.HardCopy(SamplePage(), "FIRST");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].toStdString(), written) << "a new file needs no question";
  ASSERT_TRUE(Sheets(chosen)[0].contains("FIRST"));

  // The answer has to be queued before the print that asks for it. After a no, the question is the
  // only new message and the old print stays, so the count goes from 1 to 2; after a yes, question
  // and report bring it to 4.
  platform::QueueYesNo(false);
  printer.HardCopy(SamplePage(), "SECOND");
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_EQ(messages_[1].toStdString(), question);
  EXPECT_TRUE(Sheets(chosen)[0].contains("FIRST")) << "kept";

  platform::QueueYesNo(true);
  printer.HardCopy(SamplePage(), "THIRD");
  ASSERT_EQ(messages_.size(), 4);
  EXPECT_EQ(messages_[2].toStdString(), question);
  EXPECT_EQ(messages_[3].toStdString(), written);
  EXPECT_TRUE(Sheets(chosen)[0].contains("THIRD")) << "replaced";
  // The set-up made the prints folder it proposed before the file was chosen.
  EXPECT_EQ(Files(dir_.path()).size(), 2u) << "no temporary file stays";
  EXPECT_TRUE(Files(dir_.path() / "Prints").empty());
}

TEST_F(HardCopyTest, APrintToAChosenFileStandsWhereOneToThePrintsFolderDoes) {
  const QString chosen = QString::fromStdString((dir_.path() / "mine.pdf").string());
  HardCopyPrinter printer(nullptr, (dir_.path() / "Prints").string() + "/");
  // This print has to come before the setup: once a file is chosen, prints no longer go to the
  // folder.
  printer.HardCopy(SamplePage(), "GEOMETRY");
  AnswerSetupWithFile(chosen, true);
  printer.PrinterSetup();
  printer.HardCopy(SamplePage(), "GEOMETRY");
  const std::vector<fs::path> folder = Files(dir_.path() / "Prints");
  ASSERT_EQ(folder.size(), 1u);
  const auto a = SheetWords(QString::fromStdString(folder[0].string()));
  const auto b = SheetWords(chosen);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (size_t sheet = 0; sheet < 2; ++sheet) {
    for (const QString& word : {QStringLiteral("GEOMETRY"), QStringLiteral("R10"), QStringLiteral("R47"),
                                QStringLiteral("R49"), QStringLiteral("R60")}) {
      // The list covers both sheets, but apart from the title each word stands on one of them. R10
      // and R47 are compared on the first, R49 and R60 on the second.
      if (!a[sheet].count(word)) continue;
      ASSERT_TRUE(b[sheet].count(word)) << word.toStdString();
      EXPECT_NEAR(a[sheet].at(word).first, b[sheet].at(word).first, 0.05) << word.toStdString();
      EXPECT_NEAR(a[sheet].at(word).second, b[sheet].at(word).second, 0.05) << word.toStdString();
    }
  }
}

// A small file system of its own, filled to leave `free_bytes`; unmounted at the end.
class FullDisk {
 public:
  FullDisk(const fs::path& where, size_t free_bytes) : where_(where) {
    fs::create_directories(where_);
    // Mounting needs root. On failure the object stays usable but unmounted, and the test must ask
    // Mounted() before it relies on the size limit.
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) return;
    // The disk holds 262144 bytes. To leave 4096 free, the filler takes 258048, which is 63 blocks
    // of 4096. The stream closes at the end of the constructor, so the space is taken before the
    // test prints.
    const size_t fill = 256 * 1024 - free_bytes;
    std::ofstream filler(where_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (size_t done = 0; done < fill && filler; done += block.size()) filler.write(block.data(), block.size());
  }
  // The unmounting has to come before the test's temporary folder is removed. The test creates the
  // disk inside its loop, so it is gone at the end of each round, also when an ASSERT returns
  // early.
  ~FullDisk() {
    if (mounted_) ::umount(where_.c_str());
  }
  bool Mounted() const { return mounted_; }
  const fs::path& Folder() const { return where_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

TEST_F(HardCopyTest, AFullDiskGivesAMessageNamingTheFileAndLeavesNoFile) {
  // With no space at all the first data already fails; with one or two blocks free, some of it can
  // be written before the disk is full. Each case must give the same message and remove what was
  // written.
  for (size_t free_bytes : {size_t{0}, size_t{4096}, size_t{8192}}) {
    FullDisk disk(dir_.path() / ("disk-" + std::to_string(free_bytes)), free_bytes);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    fs::create_directories(disk.Folder() / "Prints");
    messages_.clear();
    HardCopyPrinter printer(nullptr, (disk.Folder() / "Prints").string());
    printer.HardCopy(SamplePage(), "FULL");
    ASSERT_EQ(messages_.size(), 1) << free_bytes << " bytes free";
    const std::string message = messages_[0].toStdString();
    EXPECT_TRUE(message.starts_with("Cannot print to the file " + (disk.Folder() / "Prints").string() + "/FULL "))
        << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_TRUE(Files(disk.Folder() / "Prints").empty()) << free_bytes << " bytes free";
  }
}

TEST_F(HardCopyTest, AFileSizeLimitGivesAMessageNamingTheFileAndLeavesNoFile) {
  // Passing the file size limit raises SIGXFSZ, which by default ends the process. Only when that
  // signal is ignored does the write fail with the error "File too large" expected below.
  platform::IgnoreFileSizeSignal();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  small.rlim_cur = 8192;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  HardCopyPrinter printer(nullptr, dir_.prefix());
  printer.HardCopy(SamplePage(), "LIMITED");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The old limit is back before the first check, so an ASSERT that returns early cannot leave
  // later tests with files limited to 8192 bytes.
  ASSERT_EQ(messages_.size(), 1);
  const std::string message = messages_[0].toStdString();
  EXPECT_TRUE(message.starts_with("Cannot print to the file " + dir_.path().string() + "/LIMITED ")) << message;
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  EXPECT_TRUE(Files(dir_.path()).empty());
}

}  // namespace
}  // namespace turfbook
