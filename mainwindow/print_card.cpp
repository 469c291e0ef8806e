// SPDX-License-Identifier: MIT
#include "mainwindow/print_card.h"

#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "logic/startup.h"
#include "mainwindow/hard_copy.h"
#include "platform/command_line.h"
#include "platform/dialogs.h"
#include "reports/card_print.h"
#include "store/card_file.h"
#include "store/environ.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {

namespace {

void Say(const std::string& text) { std::fprintf(stderr, "Turfbook32: %s\n", text.c_str()); }

// The toolkit's notes (no runtime folder, a platform without some feature) are not the
// user's business here; what goes wrong is said by the print itself.
void KeepSeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Say(text.toLocal8Bit().toStdString());
}

// The file of the track's card for the day in the data folder; nothing, when it said
// there is none or that it cannot be read.
std::optional<std::string> CardPath(const UserEnvironment& env, const std::string& code, DayNumber day,
                                    const std::string& date) {
  const CardListing* found = nullptr;
  const std::vector<CardListing> cards = ListCards(env.DataFolder());
  for (const CardListing& c : cards)
    if (c.day == day && UpperText(c.track_code) == UpperText(code)) found = &c;
  if (!found) {
    Say("there is no card of " + code + " for " + date + " in the data folder " + env.DataFolder());
    return std::nullopt;
  }
  if (!found->error.empty()) {
    Say(found->error);
    return std::nullopt;
  }
  return found->path;
}

}  // namespace

int RunPrintCard(int argc, char** argv) {
  if (argc != 5) {
    Say(std::string("usage: Turfbook32 ") + kPrintCardOption + " CODE YYYY-MM-DD OUT.pdf");
    return 1;
  }
  const std::string code = argv[2];
  const std::string date = argv[3];
  const QString out = QString::fromLocal8Bit(argv[4]);
  DayNumber day = kNoDay;
  if (!ParseIsoDate(date, day)) {
    Say("the date \"" + date + "\" is not a date of the form YYYY-MM-DD");
    return 1;
  }

  platform::UseWindowlessPlatform();
  qInstallMessageHandler(KeepSeriousMessages);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  // No message box can be answered here: every message goes to standard error.
  platform::SetMessageHook([](const QString& text) { Say(text.toLocal8Bit().toStdString()); });

  const UserEnvironment env = ReadUserEnvironment();
  RacingStores stores;
  ProgramState state;
  try {
    OpenStoresAtStartup(env, stores, state);
  } catch (const StoreError& e) {
    Say(e.what());
    return 1;
  }

  const std::optional<std::string> path = CardPath(env, code, day, date);
  if (!path) return 1;
  try {
    const Card card = ReadCardFile(*path);
    const CardPrint print = LayCardPrint(stores, state.first_chart_date, 0, card, std::nullopt, kRowsPerSheet);
    HardCopyPrinter printer(nullptr, env.home + "/AshbyDaleData/Turfbook/Prints");
    if (!printer.PrintRowsToPdf(out, print.rows, print.title)) return 1;
  } catch (const StoreError& e) {
    Say(e.what());
    return 1;
  }
  return 0;
}

}  // namespace turfbook
