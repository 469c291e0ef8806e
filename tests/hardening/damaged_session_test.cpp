// SPDX-License-Identifier: MIT
// The real main window, built as start-up builds it, while its database is damaged
// under it: a file cut short, emptied or overwritten while the program runs, or a
// damaged record met while paging and browsing. Every failure is a message naming the
// file; the program stays usable and shows the next good page.
#include <signal.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "damage.h"
#include "mainwindow/glass_display.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_window_fixture.h"
#include "mainwindow/program.h"
#include "platform/dialogs.h"
#include "platform/termination.h"
#include "platform/windows.h"
#include "program_run.h"
#include "store/text.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Answers the modal windows that open, one action each, in order; Esc for any window
// beyond the script.
class ModalDriver {
 public:
  using Action = std::function<void(QWidget* modal)>;
  explicit ModalDriver(std::deque<Action> actions) : actions_(std::move(actions)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
  }
  std::vector<QString> titles;

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* focus = QApplication::focusWidget();
    if (!modal || QApplication::activeWindow() != modal || !focus || !modal->isAncestorOf(focus)) return;
    titles.push_back(modal->windowTitle());
    if (actions_.empty()) {
      QTest::keyClick(focus, Qt::Key_Escape);
      return;
    }
    Action action = std::move(actions_.front());
    actions_.pop_front();
    action(modal);
  }
  std::deque<Action> actions_;
  QTimer timer_;
};

ModalDriver::Action Press(Qt::Key key) {
  return [key](QWidget*) { QTest::keyClick(QApplication::focusWidget(), key); };
}

enum class Step { kLookUpSample, kLookUpOther, kDown, kUp, kLeft, kRight, kF11, kF12 };

// What happens to the file while the program runs.
enum class Harm {
  kNone,             // damaged before start-up (the case's damage), nothing more
  kCutToHeader,      // only record 0 is left
  kEmptiedInPlace,   // the same file, rewritten with nothing
  kFlippedInPlace,   // the same file, rewritten with bits flipped
  kReplacedByRename, // a damaged copy renamed over it: the program keeps reading the old one
};

enum class Expect { kMessage, kNoMessage, kMaybe };

struct SessionCase {
  const char* name;
  std::string file;
  Harm harm;
  std::vector<Step> before;  // steps before the harm
  std::vector<Step> after;   // steps that meet it
  Expect expect;
  // Answers for the modal windows that the steps after the harm open.
  std::function<std::deque<ModalDriver::Action>(const std::string& path)> modals = {};
  std::optional<DamageKind> at_start = std::nullopt;  // damage made before start-up
  uint32_t seed = 0;
  // Registries of several pages, so that records past a cut lie on pages past the end.
  bool many_people = false;
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class MainWindowSession : public ShownProgramTest {
 protected:
  void Start(const DatabaseImage& image) {
    SetDayAndSystem();
    home_ = std::make_unique<ProgramHome>(&image);
    ShowProgram(UserEnvironment{home_->Home()});
  }

  void TearDown() override {
    ShownProgramTest::TearDown();
    home_.reset();
  }

  std::string Path(const std::string& file) const { return home_->DataFolder() + file; }
  // Waits for what a pick hands on: a synthesised Enter and the page it shows.
  void Drain() {
    for (int i = 0; i < 10; ++i) QTest::qWait(10);
  }
  void LookUp(const char* name) {
    QTest::keyClicks(Field(), name);
    Key(Qt::Key_Return);
  }

  void Run(Step step) {
    switch (step) {
      case Step::kLookUpSample: return LookUp("sample name");
      case Step::kLookUpOther: return LookUp("other horse");
      case Step::kDown: return Key(Qt::Key_Down);
      case Step::kUp: return Key(Qt::Key_Up);
      case Step::kLeft: return Key(Qt::Key_Left);
      case Step::kRight: return Key(Qt::Key_Right);
      case Step::kF11: Key(Qt::Key_F11); return Drain();
      case Step::kF12: Key(Qt::Key_F12); return Drain();
    }
  }

  // Writes bytes into the file in place: the same file, as a copy over it leaves it.
  void Rewrite(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(Path(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  void HarmFile(const SessionCase& c, const DatabaseImage& good) {
    switch (c.harm) {
      case Harm::kNone:
        return;
      case Harm::kCutToHeader:
        return fs::resize_file(Path(c.file), RecordSizeOf(c.file));
      case Harm::kEmptiedInPlace:
        return Rewrite(c.file, {});
      case Harm::kFlippedInPlace:
      case Harm::kReplacedByRename: {
        DatabaseImage damaged = good;
        ApplyDamage(damaged, {c.file, DamageKind::kFlippedBody, c.seed});
        if (c.harm == Harm::kFlippedInPlace) return Rewrite(c.file, damaged.files.at(c.file));
        const std::string copy = home_->Folder() + "/" + c.file;
        std::ofstream(copy, std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged.files.at(c.file).data()),
                   static_cast<std::streamsize>(damaged.files.at(c.file).size()));
        return fs::rename(copy, Path(c.file));
      }
    }
  }

  std::unique_ptr<ProgramHome> home_;
};

DatabaseImage GoodImage(bool many_people = false) {
  DatabaseDraft draft = CardDraft();
  if (many_people) {
    for (uint16_t n = 10; n < 400; ++n) {
      draft.trainers.push_back(Person(n, "TRAINER " + Letters(n)));
      draft.jockeys.push_back(Person(n, "JOCKEY " + Letters(n)));
    }
  }
  return DatabaseImage::Build(draft);
}

// ---- a file damaged under the running program ----

class DamagedWhileRunning : public MainWindowSession,
                            public ::testing::WithParamInterface<SessionCase> {};

TEST_P(DamagedWhileRunning, ReportsTheFileAndShowsTheNextGoodPage) {
  const SessionCase& c = GetParam();
  const DatabaseImage good = GoodImage(c.many_people);
  DatabaseImage first = good;
  if (c.at_start) ApplyDamage(first, {c.file, *c.at_start, c.seed});
  Start(first);
  for (Step s : c.before) Run(s);
  ASSERT_TRUE(messages_.empty()) << messages_[0];

  HarmFile(c, good);
  {
    ModalDriver driver(c.modals ? c.modals(Path(c.file)) : std::deque<ModalDriver::Action>{});
    for (Step s : c.after) Run(s);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget() && QApplication::focusWidget() == Field(); }));
  ASSERT_FALSE(QApplication::activeModalWidget()) << "a window was left open";
  EXPECT_TRUE(Main().isVisible());
  EXPECT_FALSE(Main().StoresClosed());
  EXPECT_EQ(QApplication::focusWidget(), Field()) << "the keyboard is back in the name field";
  switch (c.expect) {
    case Expect::kMessage:
      ASSERT_FALSE(messages_.empty()) << "no message";
      EXPECT_NE(messages_[0].find(Path(c.file)), std::string::npos) << messages_[0];
      break;
    case Expect::kNoMessage:
      EXPECT_TRUE(messages_.empty()) << messages_[0];
      break;
    case Expect::kMaybe:
      break;
  }
  for (const std::string& m : messages_)
    EXPECT_NE(m.find(home_->DataFolder()), std::string::npos) << "names no database file: " << m;
  RecordProperty("messages", static_cast<int>(messages_.size()));

  // The file whole again, as when the copy in progress has finished.
  if (c.harm != Harm::kReplacedByRename) Rewrite(c.file, good.files.at(c.file));
  messages_.clear();
  LookUp("sample name");
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(7)) << "its latest start";
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// F11 or F12: Enter on the picker's person, then Enter on the combination's horse.
std::deque<ModalDriver::Action> PickPersonAndHorse(const std::string&) {
  return {Press(Qt::Key_Return), Press(Qt::Key_Return)};
}

// The picker open: its file cut short, then a typed letter searches it.
std::deque<ModalDriver::Action> CutWhilePickerOpen(const std::string& path) {
  return {[path](QWidget* modal) {
    fs::resize_file(path, 32);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    // The picker may have closed itself after its message.
    if (QApplication::activeModalWidget() == modal) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }};
}

using enum Step;
// Each case names only what it sets; the other fields keep their defaults (g++ 12
// warns about designated initialisers that leave fields out).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const SessionCase kCases[] = {
    {.name = "HorseIndexCutThenLookUp", .file = "HORSE.IDX", .harm = Harm::kCutToHeader,
     .after = {kLookUpSample}, .expect = Expect::kMessage},
    {.name = "HorseIndexEmptiedThenLookUp", .file = "HORSE.IDX", .harm = Harm::kEmptiedInPlace,
     .after = {kLookUpSample}, .expect = Expect::kMessage},
    {.name = "HorseIndexFlippedThenLookUps", .file = "HORSE.IDX", .harm = Harm::kFlippedInPlace,
     .after = {kLookUpSample, kLookUpOther, kDown}, .expect = Expect::kMaybe, .seed = 1},
    {.name = "ChartMapCutThenLookUp", .file = "CHART.MAP", .harm = Harm::kCutToHeader,
     .after = {kLookUpSample}, .expect = Expect::kMessage},
    {.name = "ChartIdxCutThenLookUp", .file = "CHART.IDX", .harm = Harm::kCutToHeader,
     .after = {kLookUpSample}, .expect = Expect::kMessage},
    {.name = "ChartIdxCutThenDown", .file = "CHART.IDX", .harm = Harm::kCutToHeader,
     .before = {kLookUpSample}, .after = {kDown}, .expect = Expect::kMessage},
    {.name = "ChartIdxCutThenUp", .file = "CHART.IDX", .harm = Harm::kCutToHeader,
     .before = {kLookUpSample, kDown, kDown}, .after = {kUp}, .expect = Expect::kMessage},
    {.name = "ChartIdxCutThenUpToTheHorsePage", .file = "CHART.IDX", .harm = Harm::kCutToHeader,
     .before = {kLookUpSample, kDown}, .after = {kUp}, .expect = Expect::kMessage},
    // The neighbours lie past the new end: nothing to show, as at the end of a card.
    {.name = "ChartIdxCutThenLeftAndRight", .file = "CHART.IDX", .harm = Harm::kCutToHeader,
     .before = {kLookUpSample, kDown}, .after = {kLeft, kRight}, .expect = Expect::kMaybe},
    {.name = "ChartIdxEmptiedThenLeftAndRight", .file = "CHART.IDX", .harm = Harm::kEmptiedInPlace,
     .before = {kLookUpSample, kDown}, .after = {kRight, kLeft, kDown}, .expect = Expect::kMaybe},
    {.name = "ChartIdxFlippedWhilePaging", .file = "CHART.IDX", .harm = Harm::kFlippedInPlace,
     .before = {kLookUpSample}, .after = {kLookUpSample, kDown, kDown, kLeft, kRight, kDown, kUp},
     .expect = Expect::kMaybe, .seed = 1},
    {.name = "ChartIdxFlippedWhilePagingAgain", .file = "CHART.IDX", .harm = Harm::kFlippedInPlace,
     .before = {kLookUpSample}, .after = {kLookUpOther, kDown, kRight, kRight, kDown, kLeft},
     .expect = Expect::kMaybe, .seed = 2},
    // The program goes on reading the file it opened.
    {.name = "ChartIdxReplacedByRenameIsNotSeen", .file = "CHART.IDX", .harm = Harm::kReplacedByRename,
     .before = {kLookUpSample}, .after = {kLookUpSample, kDown, kRight}, .expect = Expect::kNoMessage,
     .seed = 3},
    {.name = "HorseMapCutThenTheRaceChart", .file = "HORSE.MAP", .harm = Harm::kCutToHeader,
     .before = {kLookUpSample}, .after = {kDown}, .expect = Expect::kMessage},
    {.name = "TrainerIdxCutThenF11", .file = "trainer.IDX", .harm = Harm::kCutToHeader, .after = {kF11},
     .expect = Expect::kMessage},
    {.name = "TrainerIdxCutWhileThePickerIsOpen", .file = "trainer.IDX", .harm = Harm::kNone,
     .after = {kF11}, .expect = Expect::kMessage, .modals = CutWhilePickerOpen, .many_people = true},
    // A number past the end of the map has no person: the picker opens where a
    // missing person's does.
    {.name = "TrainerMapCutThenF11", .file = "trainer.MAP", .harm = Harm::kCutToHeader, .after = {kF11},
     .expect = Expect::kNoMessage},
    {.name = "BarnIdxCutThenTheCombinations", .file = "Barn.IDX", .harm = Harm::kCutToHeader,
     .after = {kF11}, .expect = Expect::kMessage, .modals = PickPersonAndHorse},
    {.name = "BarnMapCutThenTheCombinations", .file = "Barn.MAP", .harm = Harm::kCutToHeader,
     .after = {kF11}, .expect = Expect::kMessage, .modals = PickPersonAndHorse},
    {.name = "JockeyIdxCutWhileThePickerIsOpen", .file = "jockey.IDX", .harm = Harm::kNone,
     .after = {kF12}, .expect = Expect::kMessage, .modals = CutWhilePickerOpen, .many_people = true},
    {.name = "JockeyMapCutThenF12", .file = "jockey.MAP", .harm = Harm::kCutToHeader, .after = {kF12},
     .expect = Expect::kNoMessage},
    {.name = "JockIdxEmptiedThenTheCombinations", .file = "Jock.IDX", .harm = Harm::kEmptiedInPlace,
     .after = {kF12}, .expect = Expect::kMessage, .modals = PickPersonAndHorse},
    {.name = "JockMapCutThenTheCombinations", .file = "Jock.MAP", .harm = Harm::kCutToHeader,
     .after = {kF12}, .expect = Expect::kMessage, .modals = PickPersonAndHorse},
    // Damaged before start-up, met only when browsing.
    {.name = "BarnIdxHugeCountsInTheCombinations", .file = "Barn.IDX", .harm = Harm::kNone,
     .after = {kF11}, .expect = Expect::kMaybe, .modals = PickPersonAndHorse,
     .at_start = DamageKind::kHugeCounts},
    {.name = "JockIdxHugeCountsInTheCombinations", .file = "Jock.IDX", .harm = Harm::kNone,
     .after = {kF12}, .expect = Expect::kMaybe, .modals = PickPersonAndHorse,
     .at_start = DamageKind::kHugeCounts},
    {.name = "ChartIdxFlippedFromTheStart", .file = "CHART.IDX", .harm = Harm::kNone,
     .after = {kLookUpSample, kDown, kDown, kDown, kRight, kLeft}, .expect = Expect::kMaybe,
     .at_start = DamageKind::kFlippedBody, .seed = 4},
    {.name = "HorseIdxFlippedFromTheStart", .file = "HORSE.IDX", .harm = Harm::kNone,
     .after = {kLookUpSample, kLookUpOther, kF11}, .expect = Expect::kMaybe, .modals = PickPersonAndHorse,
     .at_start = DamageKind::kFlippedBody, .seed = 5},
};
#pragma GCC diagnostic pop

INSTANTIATE_TEST_SUITE_P(Cases, DamagedWhileRunning, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The not-found list is where damaged names lead: once it has closed the keys go to
// the name field again, and nothing more is shown.
TEST_F(MainWindowSession, AfterTheNotFoundListTheKeysGoToTheNameField) {
  Start(GoodImage());
  {
    ModalDriver driver({Press(Qt::Key_Escape)});
    LookUp("no such horse");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
    EXPECT_EQ(driver.titles, std::vector<QString>{"NoSuchHORSE"});
  }
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_EQ(Shown().size(), 48u) << "the welcome page and the blank page of a cancelled list";
  LookUp("sample name");
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
}

// ---- start chains that loop ----

class LoopingChain : public MainWindowSession, public ::testing::WithParamInterface<DamageKind> {};

TEST_P(LoopingChain, EndsAfterThirtyStartsAndDownWalksThemAll) {
  DatabaseImage image = GoodImage();
  ApplyDamage(image, {"CHART.IDX", GetParam()});
  Start(image);
  LookUp("sample name");
  EXPECT_EQ(State().start_list.count, kMaxListedStarts);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  for (int i = 0; i < kMaxListedStarts + 2; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(State().start_list.selected, kMaxListedStarts) << "Down stops at the last listed start";
  EXPECT_EQ(Shown().size(), 24u) << "a race chart page";
  for (int i = 0; i < kMaxListedStarts; ++i) Key(Qt::Key_Up);
  Settle();
  EXPECT_EQ(State().start_list.selected, 0) << "back on the horse page";
  EXPECT_TRUE(messages_.empty()) << messages_[0];
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopingChain,
                         ::testing::Values(DamageKind::kLoopToItself, DamageKind::kLoopToLater),
                         [](const auto& info) {
                           return std::string(info.param == DamageKind::kLoopToItself ? "ToItself" : "ToALaterStart");
                         });

// ---- the session ends while a window is open ----

TEST_F(MainWindowSession, TerminationWithAPickerOpenClosesItThenTheMainWindow) {
  Start(GoodImage());
  platform::CloseOnTerminationSignals(&Main());
  bool signalled = false;
  {
    ModalDriver driver({[&signalled](QWidget*) {
      signalled = true;
      ::raise(SIGTERM);
    }});
    // The picker stays open until the signal closes it; nothing presses a key in it.
    QTimer::singleShot(0, [this] { Key(Qt::Key_F11); });
    for (int i = 0; i < 400 && Main().isVisible(); ++i) QTest::qWait(5);
  }
  EXPECT_TRUE(signalled);
  EXPECT_FALSE(Main().isVisible());
  EXPECT_TRUE(Main().StoresClosed());
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_EQ(ReadLines(home_->HistoryFile()).size(), 30u);
}

}  // namespace
}  // namespace turfbook
