// SPDX-License-Identifier: MIT
// Turfbook32 on a real X server: the keys and clicks of a person, what the program
// shows (its messages go to a file), and when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop_session.h"

namespace turfbook {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST_F(DesktopSession, AHeldPressShowsTheHelpWindowAndTheFieldKeepsTheKeyboard) {
  Launch();
  Type("EAGLE WALK");
  ASSERT_TRUE(x_->Xdotool({"mousemove", "--window", window_, "300", "200", "mousedown", "1"}));
  EXPECT_TRUE(x_->WaitForWindow("HELP")) << "the help window, while the button is held";
  ASSERT_TRUE(x_->Xdotool({"mouseup", "1"}));
  // Once the help window has gone, the field answers keys again.
  ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); })) << "the field, after the help window";
  // The name is still in the field: Enter looks it up.
  Keys({"Return"});
  ASSERT_TRUE(x_->WaitForWindow("NoSuchHORSE")) << "the not-found list of the name typed";
  Keys({"Escape"});
  // The field has the keyboard again.
  ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); }));
  Keys({"Escape"});
  const auto code = EndsWithin(15s);
  ASSERT_TRUE(code) << "still running 15 seconds after Esc";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(ReadLines(home_.HistoryFile()).size(), 30u);
}

TEST_F(DesktopSession, WithNoProgramForAddressesTheUpdatePageGivesAMessageAndTheProgramStays) {
  // No xdg-open, no browser: nothing on the path can open an address.
  const std::string empty = home_.Folder() + "/empty-path";
  std::filesystem::create_directories(empty);
  Launch({{"PATH", empty}, {"BROWSER", ""}, {"DEFAULT_BROWSER", ""}});
  Keys({"F9"});
  ASSERT_TRUE(x_->WaitForWindow("WebLinkForm"));
  Keys({"Down", "Home", "Return"});
  const auto deadline = Clock::now() + 10s;
  while (Messages().size() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with("Cannot open the web address http")) << messages[1];
  EXPECT_NE(messages[1].find("xdg-open"), std::string::npos) << messages[1];
  EXPECT_FALSE(EndsWithin(5s)) << "the program closed itself";
  ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); })) << "and answers keys";
}

TEST_F(DesktopSession, UnderAFileSizeLimitAFailedPrintIsReportedAndTheHistoryIsStillWritten) {
  Launch({}, {"/usr/bin/prlimit", "--fsize=4096"});
  Keys({"F2"});
  const auto deadline = Clock::now() + 10s;
  while (Messages().size() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with("Cannot print to the file " + home_.Home() + "/AshbyDaleData/Turfbook/Prints/"))
      << messages[1];
  EXPECT_NE(messages[1].find("File too large"), std::string::npos) << messages[1];
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(home_.Home() + "/AshbyDaleData/Turfbook/Prints", ec));
  ASSERT_FALSE(EndsWithin(500ms)) << "the program went on";
  Keys({"Escape"});
  const auto code = EndsWithin(15s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(ReadLines(home_.HistoryFile()).size(), 30u);
}

// Left, Left, Right through a full history list, many times over: after each turn
// the field answers Home, and Enter on the empty field opens the history window.
class HistoryCycling : public DesktopSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { StartServer(GetParam()); }
};

TEST_P(HistoryCycling, EveryKeyIsHandled) {
  if (!x_) return;
  std::filesystem::create_directories(home_.ResourcesFolder());
  {
    std::ofstream history(home_.HistoryFile(), std::ios::binary);
    const char* names[] = {"SAMPLE NAME", "OTHER HORSE", "NEW HORSE"};
    for (int i = 0; i < 30; ++i) history << names[i % 3] << "\r\n";
  }
  Launch();
  auto homes = [this] {
    int n = 0;
    for (const std::string& line : Messages()) n += line == "[HOME]";
    return n;
  };
  // Launch may have pressed Home more than once before the window had the keyboard:
  // the answers to those come first, until the count holds still for a second.
  for (int settled = homes(), waited = 0; waited < 10; ++waited) {
    std::this_thread::sleep_for(1s);
    if (homes() == settled) break;
    settled = homes();
  }
  for (int turn = 0; turn < 40; ++turn) {
    const int before = homes();
    Keys({"Left", "Left", "Right", "Home"});
    // Generous: a sanitizer build on a machine running many tests at once is slow.
    const auto deadline = Clock::now() + 15s;
    while (homes() == before && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(homes(), before + 1) << "turn " << turn << ": the field did not answer Home";
    if (turn % 5 == 4) {
      Keys({"Return"});
      ASSERT_TRUE(x_->WaitForWindow("Horse History", 15s)) << "turn " << turn << ": Enter opened no history window";
      Keys({"Escape"});
    }
  }
  Keys({"Escape"});
  EXPECT_TRUE(EndsWithin(15s));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, HistoryCycling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
}  // namespace turfbook
