// SPDX-License-Identifier: MIT
// Turfbook32 started on a database with one file damaged: it either stops at start-up
// with a message naming a database file and what failed (exit code 1), or it comes up
// and then closes normally when the session ends it (exit code 0). Never a signal,
// never a hang.
#include <gtest/gtest.h>

#include <algorithm>

#include "damage.h"
#include "mainwindow/main_fixture.h"
#include "program_run.h"

namespace turfbook {
namespace {

using namespace testing;

// The card database with both runs of every index in use.
DatabaseImage MatrixImage() {
  DatabaseDraft draft = CardDraft();
  draft.second_run_races = 2;
  draft.second_run_horses = 2;
  draft.second_run_trainers = 1;
  draft.second_run_jockeys = 1;
  return DatabaseImage::Build(draft);
}

std::vector<Damage> AllDamages() {
  std::vector<Damage> damages;
  for (const char* file : kDatabaseFiles) {
    for (DamageKind kind : {DamageKind::kMissing, DamageKind::kEmpty, DamageKind::kCutMidRecord,
                            DamageKind::kCutOneByte, DamageKind::kHugeCounts})
      damages.push_back({file, kind});
    for (uint32_t seed : {1u, 2u}) damages.push_back({file, DamageKind::kFlippedHeader, seed});
    for (uint32_t seed : {1u, 2u, 3u}) damages.push_back({file, DamageKind::kFlippedBody, seed});
  }
  damages.push_back({"CHART.IDX", DamageKind::kLoopToItself});
  damages.push_back({"CHART.IDX", DamageKind::kLoopToLater});
  return damages;
}

// The message names a file of the data folder and says what failed.
bool NamesADatabaseFile(const std::string& message, const std::string& data_folder) {
  if (message.find("cannot ") == std::string::npos) return false;
  return std::any_of(kDatabaseFiles.begin(), kDatabaseFiles.end(),
                     [&](const char* file) {
                       return message.find(data_folder + file) != std::string::npos;
                     });
}

class DamagedStartUp : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStartUp, StopsWithAMessageOrRunsAndClosesNormally) {
  const Damage& damage = GetParam();
  DatabaseImage image = MatrixImage();
  ApplyDamage(image, damage);
  ProgramHome home(&image);

  auto program = StartTurfbook32(home, 1);
  const RunResult run = RunToEnd(*program);
  const std::string output = ReadFile(home.Output(1));
  const std::vector<std::string> messages = ReadLines(home.Log(1));

  ASSERT_TRUE(run.exit_code) << "still running after " << kProgramLimit.count() << " s\n" << output;
  EXPECT_EQ(SanitizerReport(output), "");
  ASSERT_TRUE(*run.exit_code == 0 || *run.exit_code == 1)
      << "exit code " << *run.exit_code << " (128 + a signal when above 128)\n" << output;
  RecordProperty("outcome", run.came_up ? "ran" : messages.empty() ? "stopped" : messages[0]);
  for (const std::string& m : messages)
    EXPECT_TRUE(NamesADatabaseFile(m, home.DataFolder())) << m;

  if (run.came_up) {
    // It came up: the session's end closes it the normal way, saving the history.
    EXPECT_EQ(*run.exit_code, 0) << output;
    EXPECT_EQ(ReadLines(home.HistoryFile()).size(), 30u);
  } else {
    EXPECT_EQ(*run.exit_code, 1) << output;
    ASSERT_FALSE(messages.empty()) << "stopped without a message\n" << output;
  }
  if (damage.kind == DamageKind::kMissing) {
    EXPECT_FALSE(run.came_up);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot open " + home.DataFolder() + damage.file), std::string::npos)
        << messages[0];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedStartUp, ::testing::ValuesIn(AllDamages()),
                         [](const auto& info) { return DamageName(info.param); });

}  // namespace
}  // namespace turfbook
