// SPDX-License-Identifier: MIT
// Turfbook32 --print-card as a script runs it at night: a process without a display,
// its own home folder holding a database written with the writer and a card written
// with EncodeCard.
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gtest/gtest.h>

#include "card_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

struct Outcome {
  int code = -1;
  std::string err;
};

Outcome PrintCard(const TurfbookHome& home, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("USERPROFILE", QString::fromStdString(home.Home()));
  env.insert("HOME", QString::fromStdString(home.Home()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Home() + "/.config"));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(home.Home() + "/.cache"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.Home() + "/run"));
  env.insert("TURFBOOK_TODAY", "2020-01-26");
  // No display, and no platform chosen: the program chooses its own.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(TURFBOOK32_PATH, QStringList{"--print-card"} + args);
  EXPECT_TRUE(p.waitForFinished(60000)) << "still running";
  Outcome run;
  run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.err = p.readAllStandardError().toStdString();
  return run;
}

std::string PdfText(const std::string& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {"-layout", QString::fromStdString(path), "-"});
  EXPECT_TRUE(pdftotext.waitForFinished(30000));
  return pdftotext.readAllStandardOutput().toStdString();
}

class PrintCardProcess : public ::testing::Test {
 protected:
  PrintCardProcess() : home_(FiguresDraft()) {
    WriteCard(home_.DataFolder(), TestCard());
    std::filesystem::create_directories(home_.Home() + "/run");
    std::filesystem::permissions(home_.Home() + "/run", std::filesystem::perms::owner_all);
  }
  std::string Out() const { return home_.Home() + "/tomorrow.pdf"; }
  TurfbookHome home_;
};

TEST_F(PrintCardProcess, WritesTheWholeCardAndExitsZero) {
  const Outcome run = PrintCard(home_, {"aqu", "2020-01-26", QString::fromStdString(Out())});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(std::filesystem::exists(Out()));
  const std::string text = PdfText(Out());
  for (const char* name : {"SAMPLE NAME", "OTHER HORSE", "NEW HORSE", "STRANGER (IRE)", "Race 1", "Race 2"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

// Each entrant's block (its name, start lines and workouts) stands on one sheet.
TEST(PrintCardProcessSheets, NoEntrantsBlockIsSplitAcrossSheets) {
  TurfbookHome home(ManyStartsDraft());
  WriteCard(home.DataFolder(), ManyStartsCard());
  std::filesystem::create_directories(home.Home() + "/run");
  std::filesystem::permissions(home.Home() + "/run", std::filesystem::perms::owner_all);
  const std::string out = home.Home() + "/card.pdf";
  const Outcome run = PrintCard(home, {"AQU", "2020-01-26", QString::fromStdString(out)});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = PdfText(out);
  std::vector<std::string> sheets;
  size_t from = 0;
  for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', from = ff + 1))
    sheets.push_back(text.substr(from, ff - from));
  ASSERT_GT(sheets.size(), 4u);
  for (uint32_t k = 1; k <= 14; ++k) {
    const std::string name = "RUNNER " + Letters(k) + " ";
    const std::string work = "WORK" + std::to_string(k) + ":";
    int with_name = 0;
    for (const std::string& sheet : sheets) {
      const size_t at = sheet.find(name);
      if (at == std::string::npos) continue;
      ++with_name;
      // The block's first and last rows, and its oldest start between them.
      EXPECT_NE(sheet.find(work, at), std::string::npos) << name << "'s workouts are on another sheet";
    }
    EXPECT_EQ(with_name, 2) << name << " runs in both races";
  }
}

TEST_F(PrintCardProcess, WhatIsMissingIsNamedAndTheExitIsOne) {
  struct Case {
    QStringList args;
    std::string said;
  } cases[] = {
      {{"AQU", "2020-01-27", QString::fromStdString(Out())}, "there is no card of AQU for 2020-01-27"},
      {{"BEL", "2020-01-26", QString::fromStdString(Out())}, "there is no card of BEL for 2020-01-26"},
      {{"AQU", "26-01-2020", QString::fromStdString(Out())}, "26-01-2020"},
      {{"AQU", "2020-01-26"}, "usage"},
  };
  for (const Case& c : cases) {
    const Outcome run = PrintCard(home_, c.args);
    EXPECT_EQ(run.code, 1) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Out()));

  std::filesystem::remove_all(home_.DataFolder());
  const Outcome no_data = PrintCard(home_, {"AQU", "2020-01-26", QString::fromStdString(Out())});
  EXPECT_EQ(no_data.code, 1);
  EXPECT_NE(no_data.err.find("CHART"), std::string::npos) << no_data.err;
}

TEST_F(PrintCardProcess, AFileThatCannotBeWrittenIsNamed) {
  const std::string out = home_.Home() + "/no such folder/card.pdf";
  const Outcome run = PrintCard(home_, {"AQU", "2020-01-26", QString::fromStdString(out)});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
}

}  // namespace
}  // namespace turfbook
