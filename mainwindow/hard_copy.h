// SPDX-License-Identifier: MIT
// Hard copy: page rows 1 to 60 under the print title, 48 rows to a sheet, in a
// fixed-pitch font, on the current printer (or, with none installed, into a PDF file).
// A print shows the rows as the screen does, the figure box's lines included, on as
// many sheets as its rows up to the last that is not blank take.
// A PDF file is written whole or not at all, always at the same resolution, so that
// the sheets look the same on every path.
#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/page.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace turfbook {

inline constexpr int kPrintedRows = 60;   // page rows 1..60
inline constexpr int kRowsPerSheet = 48;
inline constexpr int kTitleX = 525;       // device pixels
inline constexpr int kTitleY = 75;
inline constexpr int kTitlePoints = 24;
inline constexpr int kRowPoints = 12;

// Where the rows of a sheet stand, in device pixels of the printer.
struct SheetGeometry {
  int row_step = 0;     // trunc(H * 0.9375 / (48 * 1.0625))
  int q = 0;            // trunc(row step / 4)
  int first_row_y = 0;  // trunc(Q / 2) + 325
};

// page_height: the printable height in device pixels; only its value modulo 65536
// counts, as the printer reported it in 16 bits.
SheetGeometry SheetGeometryFor(int64_t page_height);

// How many of the rows are printed: up to the last that holds more than blanks (at
// least one, so that an empty page still prints its title).
int PrintedRowCount(const std::vector<std::string>& rows);

// The page rows that one printed sheet holds, first and last counted from 1.
struct SheetRows {
  int first = 0;
  int last = 0;
};
// Rows 1..rows in sheets of 48: for 60, rows 1..48, then rows 49..60.
std::vector<SheetRows> PrintedSheets(int rows = kPrintedRows);

// What a print to a file with no printer installed is called: the title made safe as
// a file name (no "/", no leading ".", trimmed; "Turfbook" when nothing is left) and
// the time, ending ".pdf".
QString PrintFileName(const std::string& title, const QString& time_text);

class HardCopyPrinter {
 public:
  // prints_folder: where prints go as PDF files while no printer is installed.
  HardCopyPrinter(QWidget* parent, std::string prints_folder);
  ~HardCopyPrinter();
  HardCopyPrinter(const HardCopyPrinter&) = delete;
  HardCopyPrinter& operator=(const HardCopyPrinter&) = delete;

  // Prints rows 1..60 of the page under the title. A print that cannot be made is
  // reported in a message box that names the printer or file and what failed.
  void HardCopy(const Page& page, const std::string& title);

  // Prints a picture on one sheet under the title, on the same paths and with the same
  // messages as HardCopy: draw paints it into the sheet's rectangle below the title,
  // in the device's pixels.
  void PrintPicture(const std::string& title,
                    const std::function<void(QPainter&, const QRectF&)>& draw);

  // Rows of any number (code page 437) under the title, 48 to a sheet, on the same
  // paths and with the same messages as HardCopy.
  void PrintRows(const std::vector<std::string>& rows, const std::string& title);

  // Rows of any number (code page 437) under the title, on as many sheets as they
  // take, as the PDF file path, written as a print to a file is: whole or not at all.
  // False when it failed (and that was reported).
  bool PrintRowsToPdf(const QString& path, const std::vector<std::string>& rows, const std::string& title);

  // The system's print dialog; a printer or file chosen there takes every later print.
  // With no printer installed the dialog proposes a file in the prints folder; left
  // as proposed, prints keep going to new files there.
  void PrinterSetup();

  // Test hooks. The setup hook answers the print dialog in its place: it may set the
  // printer up and returns whether it was accepted. The printer check says whether a
  // printer is installed. Reset with an empty function.
  static void SetSetupHook(std::function<bool(QPrinter&)> hook);
  static void SetPrinterCheckHook(std::function<bool()> hook);

 private:
  // Draws the sheets of one print on a begun painter of device (printer, when it is
  // one, is aborted on a failed sheet); target names it in messages. False when the
  // print failed (and the failure was reported).
  using Sheets = std::function<bool(QPainter& painter, QPagedPaintDevice& device, QPrinter* printer,
                                    const QString& target)>;

  // On the printer or file chosen, the printer installed, or into the prints folder.
  void PrintSheets(const std::string& title, const Sheets& sheets);
  // Begins the job on device, draws the sheets, ends it.
  bool Draw(QPagedPaintDevice& device, QPrinter* printer, const Sheets& sheets, const QString& target);
  // The rows (a page's 1..60, or any others), 48 to a sheet, each sheet under the title.
  bool DrawRowSheets(QPainter& painter, QPagedPaintDevice& device, QPrinter* printer,
                     const std::vector<std::string>& rows, const std::string& title, const QString& target);
  // The sheets as the PDF file path, through a temporary file that replaces it only
  // when the whole file was written. False when it failed (and that was reported).
  bool PrintToPdf(const QString& path, const QPageLayout& layout, const Sheets& sheets);
  // With no printer installed: the sheets as a new PDF file in the prints folder.
  void PrintToFolder(const std::string& title, const Sheets& sheets);
  // The file chosen in the print dialog; an existing one is replaced only when the
  // user says so.
  void PrintToChosenFile(const Sheets& sheets);
  // Makes the prints folder with its parents; a folder that cannot be made is
  // reported as what_failed, naming it and the reason. False then.
  bool MakePrintsFolder(const char* what_failed);
  // What the print dialog proposes when no printer is installed.
  QString ProposedFile() const;

  QWidget* parent_;
  std::string prints_folder_;
  std::unique_ptr<QPrinter> printer_;  // what the print dialog set up
  bool chosen_ = false;                 // the print dialog was accepted once
};

}  // namespace turfbook
