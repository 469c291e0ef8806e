// SPDX-License-Identifier: MIT
// The end of a session as the desktop ends a program: SIGTERM, SIGINT or SIGHUP close
// Turfbook32 the normal way; a SIGKILL that follows at any moment of that close leaves
// the history list whole, the old one or the new one.
#include <signal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "mainwindow/main_fixture.h"
#include "program_run.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Thirty names, as another program may have left them: lines ended by LF alone. The
// program writes the same items back with CR LF, so the two lists tell apart.
std::string ListText(const char* line_end) {
  std::string text;
  for (uint32_t i = 0; i < 30; ++i) text += "KNOWN HORSE " + Letters(i) + line_end;
  return text;
}
const std::string kOldList = ListText("\n");
const std::string kNewList = ListText("\r\n");

void WriteOldList(const ProgramHome& home) {
  fs::create_directories(home.ResourcesFolder());
  std::ofstream(home.HistoryFile(), std::ios::binary) << kOldList;
}

class TerminationSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignal, ClosesTheMainWindowTheNormalWay) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  ProgramHome home(&image);
  WriteOldList(home);
  auto program = StartTurfbook32(home, 1);
  ASSERT_TRUE(WaitUntilUp(*program)) << ReadFile(home.Output(1));
  ASSERT_TRUE(program->Signal(GetParam()));
  EXPECT_EQ(program->Wait(kProgramLimit), 0) << ReadFile(home.Output(1));
  EXPECT_EQ(ReadFile(home.HistoryFile()), kNewList) << "the close handler wrote the list";
  EXPECT_TRUE(ReadLines(home.Log(1)).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM  ? "Term"
                                              : info.param == SIGINT ? "Int"
                                                                     : "Hup");
                         });

// Files of the resources folder that a start could take for the list: anything named
// History.Lst other than hidden temporary files of the writer.
std::vector<std::string> LeftOver(const ProgramHome& home) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(home.ResourcesFolder())) {
    const std::string name = entry.path().filename();
    if (name != "History.Lst" && name.find("History.Lst") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(KilledWhileClosing, TheHistoryListIsTheOldOrTheNewOneWhole) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  // From at once to well past the end of the close, closer together near its start.
  std::vector<std::chrono::microseconds> delays{std::chrono::microseconds(0)};
  for (int i = 0; i < 24; ++i)
    delays.emplace_back(static_cast<int64_t>(50 * std::pow(1.3, i)));
  // And after the close has surely ended, however slow the machine.
  delays.emplace_back(std::chrono::milliseconds(200));
  delays.emplace_back(std::chrono::seconds(2));

  constexpr size_t kBatch = 8;
  int old_lists = 0, new_lists = 0, temporaries = 0;
  for (size_t first = 0; first < delays.size(); first += kBatch) {
    const size_t last = std::min(delays.size(), first + kBatch);
    std::vector<std::unique_ptr<ProgramHome>> homes;
    std::vector<std::unique_ptr<ChildProcess>> programs;
    for (size_t i = first; i < last; ++i) {
      homes.push_back(std::make_unique<ProgramHome>(&image));
      WriteOldList(*homes.back());
      programs.push_back(StartTurfbook32(*homes.back(), 1));
    }
    for (size_t k = 0; k < programs.size(); ++k) {
      ASSERT_TRUE(WaitUntilUp(*programs[k])) << ReadFile(homes[k]->Output(1));
      programs[k]->Signal(SIGTERM);
      if (delays[first + k].count() > 0) std::this_thread::sleep_for(delays[first + k]);
      programs[k]->Signal(SIGKILL);
    }
    for (size_t k = 0; k < programs.size(); ++k) {
      const ProgramHome& home = *homes[k];
      const auto code = programs[k]->Wait(kProgramLimit);
      EXPECT_TRUE(code == 0 || code == 128 + SIGKILL) << "exit " << code.value_or(-1);
      const std::string list = ReadFile(home.HistoryFile());
      const std::string when = std::to_string(delays[first + k].count()) + " us after SIGTERM";
      ASSERT_TRUE(list == kOldList || list == kNewList)
          << "killed " << when << ": a list that is neither:\n" << list;
      (list == kOldList ? old_lists : new_lists)++;
      const std::vector<std::string> left = LeftOver(home);
      for (const std::string& name : left)
        EXPECT_EQ(name[0], '.') << "killed " << when << ": " << name << " is not hidden";
      temporaries += static_cast<int>(left.size());

      // The next start reads whichever list is there, whole, and writes it back.
      auto next = StartTurfbook32(home, 2);
      const RunResult run = RunToEnd(*next);
      EXPECT_TRUE(run.came_up) << ReadFile(home.Output(2));
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(ReadFile(home.HistoryFile()), kNewList) << "killed " << when;
    }
  }
  // The kills came before the list was written and after.
  EXPECT_GT(old_lists, 0);
  EXPECT_GT(new_lists, 0);
  RecordProperty("old lists", old_lists);
  RecordProperty("new lists", new_lists);
  RecordProperty("temporary files left", temporaries);
}

}  // namespace
}  // namespace turfbook
