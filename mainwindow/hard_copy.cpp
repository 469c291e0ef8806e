#include "mainwindow/hard_copy.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "reports/cp437.h"

namespace turfbook {

namespace {

constexpr int kPdfResolution = 600;  // dots per inch of a print written to a file
constexpr int kFileTitleChars = 64;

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

QString Describe(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) return "the file " + printer.outputFileName();
  return "the printer \"" + printer.printerName() + "\"";
}

void DrawAt(QPainter& painter, int x, int y, const std::string& cp437) {
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), QString::fromStdString(Cp437ToUtf8(cp437)));
}

}  // namespace

SheetGeometry SheetGeometryFor(int64_t page_height) {
  const int64_t h = page_height & 0xFFFF;
  SheetGeometry g;
  // H * 0.9375 / (48 * 1.0625) is H * 15 / 816, whose integer quotient is the trunc.
  g.row_step = static_cast<int>(h * 15 / 816);
  g.q = g.row_step / 4;
  g.first_row_y = g.q / 2 + 325;
  return g;
}

std::string PrintedRowText(std::string_view row) {
  std::string text(row);
  for (char& c : text)
    if (static_cast<unsigned char>(c) >= 128) c = '-';
  return text;
}

std::vector<SheetRows> PrintedSheets() {
  std::vector<SheetRows> sheets;
  for (int first = 1; first <= kPrintedRows; first += kRowsPerSheet)
    sheets.push_back({first, std::min(first + kRowsPerSheet - 1, kPrintedRows)});
  return sheets;
}

QString PrintFileName(const std::string& title, const QString& time_text) {
  QString name = QString::fromStdString(Cp437ToUtf8(title));
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('_');
  name = name.trimmed();
  while (name.startsWith(QLatin1Char('.'))) name = name.mid(1).trimmed();
  name = name.left(kFileTitleChars).trimmed();
  if (name.isEmpty()) name = QStringLiteral("Turfbook");
  return name + QLatin1Char(' ') + time_text + QStringLiteral(".pdf");
}

HardCopyPrinter::HardCopyPrinter(QWidget* parent, std::string prints_folder)
    : parent_(parent), prints_folder_(std::move(prints_folder)) {}

HardCopyPrinter::~HardCopyPrinter() = default;

void HardCopyPrinter::SetSetupHook(std::function<bool(QPrinter&)> hook) { SetupHook() = std::move(hook); }
void HardCopyPrinter::SetPrinterCheckHook(std::function<bool()> hook) { PrinterCheckHook() = std::move(hook); }

void HardCopyPrinter::HardCopy(const Page& page, const std::string& title) {
  PrintSheets(title, [&](QPainter& painter, QPrinter& printer, const QString& target) {
    return DrawPageSheets(painter, printer, page, title, target);
  });
}

void HardCopyPrinter::PrintPicture(const std::string& title,
                                   const std::function<void(QPainter&, const QRectF&)>& draw) {
  PrintSheets(title, [&](QPainter& painter, QPrinter& printer, const QString&) {
    painter.setFont(PrintFont(kTitlePoints));
    DrawAt(painter, kTitleX, kTitleY, title);
    // The picture starts where the rows of a page start.
    const int top = SheetGeometryFor(printer.height()).first_row_y;
    draw(painter, QRectF(0, top, printer.width(), std::max(printer.height() - top, 1)));
    return true;
  });
}

void HardCopyPrinter::PrintSheets(const std::string& title, const SheetDrawer& sheets) {
  if (chosen_) {
    Print(*printer_, sheets, Describe(*printer_));
    return;
  }
  if (!PrinterInstalled()) {
    PrintToFolder(title, sheets);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  Print(printer, sheets, Describe(printer));
}

void HardCopyPrinter::PrinterSetup() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  bool accepted = false;
  if (SetupHook()) {
    accepted = SetupHook()(*printer_);
  } else {
    QPrintDialog dialog(printer_.get(), parent_);
    platform::InstallCopyShortcut(&dialog, [&dialog] { return dialog.windowTitle() + "\n"; });
    accepted = platform::RunModal(&dialog) == QDialog::Accepted;
  }
  if (!accepted) return;
  // A file print needs a file; without one the earlier choice stands.
  if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty()) return;
  chosen_ = true;
}

void HardCopyPrinter::PrintToFolder(const std::string& title, const SheetDrawer& sheets) {
  const std::filesystem::path folder(prints_folder_);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    platform::ShowMessage(parent_, QString::fromStdString("Cannot print: the folder " + folder.string() +
                                                          " cannot be created: " + ec.message() + "."));
    return;
  }
  const QString time_text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
  QString path = QString::fromStdString((folder / PrintFileName(title, time_text).toStdString()).string());
  for (int n = 2; QFile::exists(path); ++n) {
    const QString name = PrintFileName(title, time_text + " (" + QString::number(n) + ")");
    path = QString::fromStdString((folder / name.toStdString()).string());
  }
  // The PDF writer gives no reason when it cannot open its file; this does.
  QFile probe(path);
  if (!probe.open(QIODevice::WriteOnly)) {
    platform::ShowMessage(parent_, "Cannot print to the file " + path + ": " + probe.errorString() + ".");
    return;
  }
  probe.close();

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setResolution(kPdfResolution);
  if (!Print(printer, sheets, Describe(printer))) {
    QFile::remove(path);
    return;
  }
  platform::ShowMessage(parent_, "No printer is installed: the print was written to the file " + path + ".");
}

bool HardCopyPrinter::Print(QPrinter& printer, const SheetDrawer& sheets, const QString& target) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    platform::ShowMessage(parent_, "Cannot print to " + target + ": the print job could not be started.");
    return false;
  }
  if (!sheets(painter, printer, target)) return false;
  if (!painter.end()) {
    platform::ShowMessage(parent_, "Cannot print to " + target + ": the print job could not be finished.");
    return false;
  }
  return true;
}

bool HardCopyPrinter::DrawPageSheets(QPainter& painter, QPrinter& printer, const Page& page,
                                     const std::string& title, const QString& target) {
  const SheetGeometry geometry = SheetGeometryFor(printer.height());
  const QFont title_font = PrintFont(kTitlePoints);
  const QFont row_font = PrintFont(kRowPoints);
  bool first_sheet = true;
  for (const SheetRows& sheet : PrintedSheets()) {
    if (!first_sheet && !printer.newPage()) {
      printer.abort();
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
      DrawAt(painter, 0, y, PrintedRowText(page.Row(row)));
      y += geometry.row_step;
    }
  }
  return true;
}

}  // namespace turfbook
