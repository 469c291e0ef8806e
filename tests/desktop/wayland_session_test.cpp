// SPDX-License-Identifier: MIT
// Turfbook32 and Turfbook16 on a Wayland desktop (weston): started as from a desktop,
// with no window system chosen for them, they show their windows through XWayland;
// the main window takes the keyboard, and each side window stands over it, takes the
// keyboard and gives it back when it closes. Weston's headless back end has no
// keyboard of its own; nested in an X server it has that server's.
#include <filesystem>

#include "desktop_session.h"

namespace turfbook {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class WaylandSession : public DesktopSession, public ::testing::WithParamInterface<XServer::Weston> {
 protected:
  void SetUp() override {
    std::string missing;
    x_ = XServer::StartWeston(GetParam(), home_.Folder(), &missing);
    if (!x_) GTEST_SKIP() << missing;
  }
  // Only nested does weston hand out the keyboard, so only then is it asked who has it.
  bool HandsOutTheKeyboard() const { return GetParam() == XServer::Weston::kNested; }

  bool HasTheKeyboardWithin(const std::string& window, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (x_->FocusedWindow() == window) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_P(WaylandSession, Turfbook32TakesTheKeyboardAndItsSideWindowsStandOverIt) {
  Launch();  // on XWayland's display, and its field answers Home
  const std::optional<XServer::Geometry> main = x_->WindowGeometry(window_);
  ASSERT_TRUE(main);
  const std::pair<const char*, const char*> side_windows[] = {{"F9", "WebLinkForm"}, {"F3", "Find"}};
  for (const auto& [key, title] : side_windows) {
    Keys({key});
    const std::optional<std::string> side = x_->WaitForWindow(title);
    ASSERT_TRUE(side) << title;
    const std::optional<XServer::Geometry> place = x_->WindowGeometry(*side);
    ASSERT_TRUE(place);
    EXPECT_TRUE(main->HoldsCentreOf(*place))
        << title << " at " << place->x << "," << place->y << " " << place->width << "x" << place->height
        << "; the main window at " << main->x << "," << main->y << " " << main->width << "x" << main->height;
    if (HandsOutTheKeyboard()) {
      EXPECT_TRUE(HasTheKeyboardWithin(*side, 5s)) << title << " has the keyboard";
    }
    Keys({"Escape"});
    ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); }))
        << title << " closed and the main window has the keyboard again";
    if (HandsOutTheKeyboard()) {
      EXPECT_TRUE(HasTheKeyboardWithin(window_, 5s));
    }
  }
  Keys({"Escape"});
  const auto code = EndsWithin(15s);
  ASSERT_TRUE(code) << "Esc ends the program";
  EXPECT_EQ(*code, 0);
}

TEST_P(WaylandSession, Turfbook16ShowsItsWindowAndStartsTurfbook32WhichTakesTheKeyboard) {
  const fs::path install = fs::path(home_.Home()) / "AshbyDaleData" / "Turfbook";
  fs::create_directories(install / "Exec");
  fs::copy_file(TURFBOOK16_PATH, install / "Turfbook16");
  fs::copy_file(TURFBOOK32_PATH, install / "Exec" / "Turfbook32");
  Run((install / "Turfbook16").string());
  // The launcher's window is captioned with its own path.
  const std::optional<std::string> launcher = x_->WaitForWindow((install / "Turfbook16").string());
  ASSERT_TRUE(launcher) << ReadFile(home_.Output(1));
  if (HandsOutTheKeyboard()) {
    EXPECT_TRUE(HasTheKeyboardWithin(*launcher, 2s)) << "the launcher has the keyboard";
  }
  const std::optional<std::string> main = x_->WaitForWindow("Turfbook32");
  ASSERT_TRUE(main) << ReadFile(home_.Output(1));
  const auto launcher_code = EndsWithin(10s);
  ASSERT_TRUE(launcher_code) << "the launcher ends by itself";
  EXPECT_EQ(*launcher_code, 0);
  ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); })) << "Turfbook32 has the keyboard";
  if (HandsOutTheKeyboard()) {
    EXPECT_TRUE(HasTheKeyboardWithin(*main, 5s));
  }
  Keys({"Escape"});
  // Turfbook32 is no child of the test: its end shows in the history list it writes.
  const auto deadline = Clock::now() + 15s;
  while (ReadLines(home_.HistoryFile()).size() < 30 && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ReadLines(home_.HistoryFile()).size(), 30u) << "Esc ended Turfbook32";
}

INSTANTIATE_TEST_SUITE_P(Weston, WaylandSession,
                         ::testing::Values(XServer::Weston::kHeadless, XServer::Weston::kNested),
                         [](const auto& info) {
                           return info.param == XServer::Weston::kHeadless ? "Headless" : "NestedInAnXServer";
                         });

}  // namespace
}  // namespace turfbook
