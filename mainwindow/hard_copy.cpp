// SPDX-License-Identifier: MIT
#include "mainwindow/hard_copy.h"

#include <QBuffer>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"

namespace turfbook {

namespace {

// Prints page rows or a picture by handing a drawing callback to whichever device applies.
// PrintSheets picks the route: the file or printer chosen in PrinterSetup, else the default
// printer, else a new file in the prints folder. Each route ends in Draw, which begins and ends
// the painter around the callback. Files pass through PrintToPdf first, which draws in memory and
// then replaces the target in one step. Draw and PrintToPdf report a failure themselves before
// they return false, so their callers just stop.
constexpr int kPdfResolution = 600;  // dots per inch of a print written to a file
constexpr int kFileTitleChars = 64;

// One hook shared by all HardCopyPrinter objects, made on first use. It is returned by reference
// so that SetSetupHook can assign to it.
std::function<bool(QPrinter&)>& SetupHook() {
  static std::function<bool(QPrinter&)> hook;
  return hook;
}

std::function<bool()>& PrinterCheckHook() {
  static std::function<bool()> hook;
  return hook;
}

bool PrinterInstalled() {
  if (PrinterCheckHook()) return PrinterCheckHook()();
  return !QPrinterInfo::availablePrinters().isEmpty();
}

// Point sizes follow the printer's resolution; the family is resolved as on screen.
QFont PrintFont(int points) {
  QFont font = platform::FixedFont(QStringLiteral("Courier New"), points, true);
  font.setPointSize(points);
  return font;
}

// Worded to follow "Cannot print to " in the messages.
QString Describe(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return "the file " + printer.outputFileName();
  return "the printer \"" + printer.printerName() + "\"";
}

// The page of a print to a file when no print dialog chose one: the system's default
// paper, as a new printer has it.
QPageLayout DefaultPdfLayout() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  return printer.pageLayout();
}

// A whole PDF file ends with its end-of-file marker (and at most a line end or two).
bool EndsAsPdf(const QString& path) {
  QFile file(path);
  // A shorter file would make the seek below go to a negative position.
  if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
  if (!file.seek(file.size() - 16)) return false;
  return file.read(16).trimmed().endsWith("%%EOF");
}

// A write that stops short is tried again from where it stopped, so that the one
// that fails gives the system's reason (no space, the file-size limit).
bool WriteAll(QFileDevice& file, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    // Zero counts as a failure as well; otherwise a write that makes no progress would loop for
    // ever.
    if (n <= 0) return false;
    done += n;
  }
  return file.flush();
}

// The row font, made smaller where the widest row would run past the sheet's edge (a
// list wider than a page's 80 columns).
QFont RowFontFitting(const std::vector<std::string>& rows, int count, const QPaintDevice& device) {
  QFont font(PrintFont(kRowPoints), &device);
  int widest = 0;
  {
    const QFontMetrics metrics(font, &device);
    for (int r = 0; r < count; ++r) {
      const std::string& row = rows[static_cast<size_t>(r)];
      const std::string_view shown(row.data(), row.find_last_not_of(' ') + 1);
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(Cp437ToUtf8(shown))));
    }
  }
  if (widest > device.width() && widest > 0) font.setPointSizeF(kRowPoints * device.width() / (widest * 1.02));
  return font;
}

// Here y is the top of the text, while drawText wants the baseline, hence the ascent. It is that
// of the painter's current font, so the font must be set before the call.
void DrawAt(QPainter& painter, int x, int y, const std::string& cp437) {
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), QString::fromStdString(Cp437ToUtf8(cp437)));
}

}  // namespace

SheetGeometry SheetGeometryFor(int64_t page_height) {
  // Keeps the low 16 bits: a height of 70000 counts as 4464. A height of 6600 gives a row step of
  // 121 (99000 / 816), q 30 and a first row at 15 + 325 = 340.
  const int64_t h = page_height & 0xFFFF;
  SheetGeometry g;
  // H * 0.9375 / (48 * 1.0625) is H * 15 / 816, whose integer quotient is the trunc.
  g.row_step = static_cast<int>(h * 15 / 816);
  g.q = g.row_step / 4;
  g.first_row_y = g.q / 2 + 325;
  return g;
}

int PrintedRowCount(const std::vector<std::string>& rows) {
  int count = static_cast<int>(rows.size());
  while (count > 1 && rows[static_cast<size_t>(count - 1)].find_first_not_of(' ') == std::string::npos) --count;
  return count;
}

// 100 rows give 1..48, 49..96 and 97..100. No rows give no sheets, so not even the title is drawn.
std::vector<SheetRows> PrintedSheets(int rows) {
  std::vector<SheetRows> sheets;
  for (int first = 1; first <= rows; first += kRowsPerSheet)
    sheets.push_back({first, std::min(first + kRowsPerSheet - 1, rows)});
  return sheets;
}

QString PrintFileName(const std::string& title, const QString& time_text) {
  QString name = QString::fromStdString(Cp437ToUtf8(title));
  // Replaced before the dots are stripped, so "../Race" becomes ".._Race" and ends as "_Race".
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('_');
  name = name.trimmed();
  while (name.startsWith(QLatin1Char('.'))) name = name.mid(1).trimmed();
  // Trimmed again because the cut may fall just after a blank. The limit covers the title alone;
  // the time and ending are added to it.
  name = name.left(kFileTitleChars).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Turfbook");
  return name + QLatin1Char(' ') + time_text + QStringLiteral(".pdf");
}

HardCopyPrinter::HardCopyPrinter(QWidget* parent, std::string prints_folder)
    : parent_(parent), prints_folder_(std::move(prints_folder)) {}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
HardCopyPrinter::~HardCopyPrinter() = default;

void HardCopyPrinter::SetSetupHook(std::function<bool(QPrinter&)> hook) { SetupHook() = std::move(hook); }
void HardCopyPrinter::SetPrinterCheckHook(std::function<bool()> hook) { PrinterCheckHook() = std::move(hook); }

void HardCopyPrinter::HardCopy(const Page& page, const std::string& title) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kPrintedRows; ++row) rows.push_back(page.Row(row));
  PrintRows(rows, title);
}

void HardCopyPrinter::PrintRows(const std::vector<std::string>& rows, const std::string& title) {
  PrintSheets(title, [&](QPainter& painter, QPagedPaintDevice& device, QPrinter* printer, const QString& target) {
    return DrawRowSheets(painter, device, printer, rows, title, target);
  });
}

// Goes to the given path whatever the print dialog chose, and shows no message on success.
bool HardCopyPrinter::PrintRowsToPdf(const QString& path, const std::vector<std::string>& rows,
                                     const std::string& title) {
  return PrintToPdf(path, DefaultPdfLayout(),
                    [&](QPainter& painter, QPagedPaintDevice& device, QPrinter* printer, const QString& target) {
                      return DrawRowSheets(painter, device, printer, rows, title, target);
                    });
}

void HardCopyPrinter::PrintPicture(const std::string& title,
                                   const std::function<void(QPainter&, const QRectF&)>& draw) {
  PrintSheets(title, [&](QPainter& painter, QPagedPaintDevice& device, QPrinter*, const QString&) {
    painter.setFont(PrintFont(kTitlePoints));
    DrawAt(painter, kTitleX, kTitleY, title);
    // The picture stands where a page's first row would.
    const int top = SheetGeometryFor(device.height()).first_row_y;
    // The height is kept at 1 or more, so a page shorter than the top margin still gives a valid
    // rectangle. The title font is still set when draw begins.
    draw(painter, QRectF(0, top, device.width(), std::max(device.height() - top, 1)));
    return true;
  });
}

void HardCopyPrinter::PrintSheets(const std::string& title, const Sheets& sheets) {
  // chosen_ is set only after PrinterSetup has made printer_, so the pointer is valid in both
  // chosen cases. A chosen file is not printed through the QPrinter itself: its name and page
  // layout are passed to PrintToPdf, which writes it whole or not at all.
  if (chosen_ && printer_->outputFormat() == QPrinter::PdfFormat) {
    PrintToChosenFile(sheets);
    return;
  }
  if (chosen_) {
    Draw(*printer_, printer_.get(), sheets, Describe(*printer_));
    return;
  }
  if (!PrinterInstalled()) {
    PrintToFolder(title, sheets);
    return;
  }
  // A new QPrinter stands for the system's default printer, so a change of default takes effect at
  // the next print.
  QPrinter printer(QPrinter::HighResolution);
  Draw(printer, &printer, sheets, Describe(printer));
}

// PrinterSetup compares this text with the dialog's answer to see whether the proposal was kept,
// so it must come out the same on each call.
QString HardCopyPrinter::ProposedFile() const {
  return QString::fromStdString((std::filesystem::path(prints_folder_) / "print.pdf").lexically_normal().string());
}

void HardCopyPrinter::PrinterSetup() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Without a printer the dialog offers only a file: it proposes the prints folder
  // instead of a file of its own choosing that every print would then overwrite.
  const bool no_printer = !PrinterInstalled();
  if (no_printer && (!chosen_ || printer_->outputFileName().isEmpty())) {
    // The dialog refuses a file in a folder that does not exist.
    if (!MakePrintsFolder("Cannot set up printing")) return;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(ProposedFile());
  }
  bool accepted = false;
  if (SetupHook()) {
    accepted = SetupHook()(*printer_);
  } else {
    QPrintDialog dialog(printer_.get(), parent_);
    platform::InstallCopyShortcut(&dialog, [&dialog] { return dialog.windowTitle() + "\n"; });
    accepted = platform::RunModal(&dialog) == QDialog::Accepted;
  }
  if (!accepted) return;
  if (printer_->outputFormat() == QPrinter::PdfFormat) {
    const QString file = printer_->outputFileName();
    // No file, or the proposal left as it was: prints go to new files as before.
    if (file.isEmpty() || (no_printer && file == ProposedFile())) {
      chosen_ = false;
      return;
    }
  }
  chosen_ = true;
}

bool HardCopyPrinter::MakePrintsFolder(const char* what_failed) {
  std::error_code ec;
  std::filesystem::create_directories(prints_folder_, ec);
  if (!ec) return true;
  platform::ShowMessage(parent_, QString::fromStdString(std::string(what_failed) + ": the folder " + prints_folder_ +
                                                        " cannot be created: " + ec.message() + "."));
  return false;
}

void HardCopyPrinter::PrintToFolder(const std::string& title, const Sheets& sheets) {
  if (!MakePrintsFolder("Cannot print")) return;
  const std::filesystem::path folder(prints_folder_);
  const QString time_text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
  QString path = QString::fromStdString((folder / PrintFileName(title, time_text).toStdString()).string());
  for (int n = 2; QFile::exists(path); ++n) {
    const QString name = PrintFileName(title, time_text + " (" + QString::number(n) + ")");
    path = QString::fromStdString((folder / name.toStdString()).string());
  }
  if (!PrintToPdf(path, DefaultPdfLayout(), sheets)) return;
  platform::ShowMessage(parent_, "No printer is installed: the print was written to the file " + path + ".");
}

void HardCopyPrinter::PrintToChosenFile(const Sheets& sheets) {
  const QString path = printer_->outputFileName();
  // Asked before anything is drawn; a "no" ends the print without a further message.
  if (QFileInfo::exists(path) &&
      !platform::AskYesNo(parent_, "The file " + path + " exists. Replace it with this print?"))
    return;
  if (!PrintToPdf(path, printer_->pageLayout(), sheets)) return;
  platform::ShowMessage(parent_, "The print was written to the file " + path + ".");
}

bool HardCopyPrinter::PrintToPdf(const QString& path, const QPageLayout& layout, const Sheets& sheets) {
  const QString target = "the file " + path;
  QSaveFile file(path);
  // Never written in place: a print that fails leaves the file as it was.
  file.setDirectWriteFallback(false);
  // Unbuffered: a write that fails gives the system's reason at once.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    platform::ShowMessage(parent_, "Cannot print to " + target + ": " + file.errorString() + ".");
    return false;
  }
  // Drawn in memory first: the PDF writer does not report a failed write, the file does.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    // The writer lives in its own block, so it is finished and gone before the buffer is read
    // below.
    QPdfWriter writer(&pdf);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(layout);
    writer.setCreator(QStringLiteral("Turfbook32"));
    if (!Draw(writer, nullptr, sheets, target)) {
      // Nothing has been written to the target yet; cancelling drops the temporary file.
      file.cancelWriting();
      return false;
    }
  }
  const QByteArray& bytes = pdf.data();
  // commit moves the temporary file to its final name, so it must come after every byte is
  // written. If WriteAll fails, commit is not tried.
  if (!WriteAll(file, bytes) || !file.commit()) {
    // Copied before cancelWriting, so that the message gives the error of the step that failed.
    const QString reason = file.errorString();
    file.cancelWriting();
    platform::ShowMessage(parent_, "Cannot print to " + target + ": " + reason + "; no file was written.");
    return false;
  }
  // What the file holds is what was written: its size, and its end as a PDF's.
  if (QFileInfo(path).size() != bytes.size() || !EndsAsPdf(path)) {
    QFile::remove(path);
    platform::ShowMessage(parent_, "Cannot print to " + target + ": the file was not written whole; it was removed.");
    return false;
  }
  return true;
}

bool HardCopyPrinter::Draw(QPagedPaintDevice& device, QPrinter* printer, const Sheets& sheets,
                           const QString& target) {
  QPainter painter;
  if (!painter.begin(&device)) {
    platform::ShowMessage(parent_, "Cannot print to " + target + ": the print job could not be started.");
    return false;
  }
  // The callback has reported its failure by now, so no second message is shown. The painter's
  // destructor ends a job that is still active.
  if (!sheets(painter, device, printer, target)) return false;
  if (!painter.end()) {
    platform::ShowMessage(parent_, "Cannot print to " + target + ": the print job could not be finished.");
    return false;
  }
  return true;
}

bool HardCopyPrinter::DrawRowSheets(QPainter& painter, QPagedPaintDevice& device, QPrinter* printer,
                                    const std::vector<std::string>& rows, const std::string& title,
                                    const QString& target) {
  const SheetGeometry geometry = SheetGeometryFor(device.height());
  const QFont title_font = PrintFont(kTitlePoints);
  const int count = PrintedRowCount(rows);
  const QFont row_font = RowFontFitting(rows, count, device);
  bool first_sheet = true;
  for (const SheetRows& sheet : PrintedSheets(count)) {
    if (!first_sheet && !device.newPage()) {
      if (printer) printer->abort();
      painter.end();
      platform::ShowMessage(parent_, "Cannot print to " + target +
                                         ": a new sheet could not be started; the rest of the print was not made.");
      return false;
    }
    first_sheet = false;
    painter.setFont(title_font);
    DrawAt(painter, kTitleX, kTitleY, title);
    painter.setFont(row_font);
    int y = geometry.first_row_y;
    for (int row = sheet.first; row <= sheet.last; ++row) {
      DrawAt(painter, 0, y, rows[static_cast<size_t>(row - 1)]);
      y += geometry.row_step;
    }
  }
  return true;
}

}  // namespace turfbook
