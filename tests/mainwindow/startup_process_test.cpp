// SPDX-License-Identifier: MIT
// Turfbook32 as the user starts it: a process with its own home folder, its message
// boxes written to a file (TURFBOOK_MESSAGE_LOG), its lock in a runtime folder of
// its own.
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "main_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

// Runs the real Turfbook32 program and judges it from outside, by its exit code, its message log
// and the files in its home. A test builds a TurfbookHome, passes it to Launch with a number, and
// reads the Log of that number once Finish has returned. Launches within one test share runtime_,
// so they compete for the same lock, while the number keeps their logs apart. A test about a
// second copy has to call WaitForWindows on the first, or the second could reach the lock before
// it.
class Turfbook32Process : public ::testing::Test {
 protected:
  Turfbook32Process() {
    std::filesystem::create_directories(runtime_.path());
    // A runtime folder has to be open to its owner alone, mode 0700; a folder just created takes
    // its mode from the umask instead.
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
  }
  ~Turfbook32Process() override {
    for (auto& p : running_) {
      // A copy that got its window up does not end by itself, and a failed ASSERT can leave one
      // behind. This body runs before the members are destroyed, so the processes are gone before
      // their runtime folder is.
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  std::string Log(int n) const { return runtime_.path().string() + "/messages-" + std::to_string(n) + ".log"; }

  QProcess& Launch(const TurfbookHome& home, int n) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("USERPROFILE", QString::fromStdString(home.Home()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.path().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Home() + "/.config"));
    env.insert("TURFBOOK_MESSAGE_LOG", QString::fromStdString(Log(n)));
    env.insert("TURFBOOK_TODAY", "2020-01-26");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProgram(TURFBOOK32_PATH);
    p->start();
    EXPECT_TRUE(p->waitForStarted(10000));
    // The processes are held by pointer so that the reference returned here stays good when a
    // later Launch makes the vector grow.
    running_.push_back(std::move(p));
    return *running_.back();
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static int Finish(QProcess& p) {
    EXPECT_TRUE(p.waitForFinished(20000)) << "still running";
    // A crash gives -1, so it cannot pass for the exit code 1 of an orderly refusal.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // The desktop shortcut is written by the main window's creation, after the lock.
  static bool WaitForWindows(const TurfbookHome& home) {
    const auto path = home.Home() + "/Desktop/Ashby Dale TURFBOOK-32.desktop";
    // 1000 tries 10 ms apart allow about ten seconds, and the wait ends as soon as the file
    // appears.
    for (int i = 0; i < 1000; ++i) {
      if (std::filesystem::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  TempDir runtime_;
  std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(Turfbook32Process, AMissingDataFileEndsTheProgramWithAMessageNamingIt) {
  TurfbookHome home(CardDraft());
  std::filesystem::remove(home.DataFolder() + "HORSE.MAP");
  QProcess& p = Launch(home, 1);
  EXPECT_EQ(Finish(p), 1);
  const std::string log = Read(Log(1));
  EXPECT_NE(log.find("cannot open " + home.DataFolder() + "HORSE.MAP"), std::string::npos) << log;
  // The folder is still there with one file gone, so the advice for having no database at all
  // would be wrong here.
  EXPECT_EQ(log.find("no racing database yet"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(home.Home() + "/Desktop/Ashby Dale TURFBOOK-32.desktop"))
      << "no window was created";
}

TEST_F(Turfbook32Process, AMissingDataFolderIsReportedBeforeTheOneCopyCheck) {
  TurfbookHome first(CardDraft());
  QProcess& running = Launch(first, 1);
  ASSERT_TRUE(WaitForWindows(first));

  TurfbookHome broken(CardDraft());
  std::filesystem::remove_all(broken.DataFolder());
  QProcess& second = Launch(broken, 2);
  EXPECT_EQ(Finish(second), 1);
  const std::string log = Read(Log(2));
  EXPECT_NE(log.find("cannot open " + broken.DataFolder() + "CHART.MAP"), std::string::npos) << log;
  // With no database at all, what to do: the commands beside the program.
  EXPECT_NE(log.find("The data folder " + broken.DataFolder() + " does not exist: there is no racing database yet."),
            std::string::npos) << log;
  EXPECT_NE(log.find(CHARTIMPORT_PATH " CHART-FILE-OR-FOLDER..."), std::string::npos) << log;
  EXPECT_NE(log.find(SAMPLEDB_PATH " --scale demo " + broken.DataFolder()), std::string::npos) << log;
  // The first copy still holds the lock, so a lock check made earlier would have put this message
  // in the log.
  EXPECT_EQ(log.find("Whoa!"), std::string::npos) << log;
  EXPECT_EQ(running.state(), QProcess::Running);
}

TEST_F(Turfbook32Process, ASecondCopyIsRefusedWhileTheFirstRuns) {
  TurfbookHome home(CardDraft());
  QProcess& first = Launch(home, 1);
  ASSERT_TRUE(WaitForWindows(home));
  QProcess& second = Launch(home, 2);
  EXPECT_EQ(Finish(second), 1);
  EXPECT_EQ(Read(Log(2)), "Whoa!  Only one instance of Turfbook32.EXE at a time.\n");
  EXPECT_EQ(first.state(), QProcess::Running) << "the running copy is not disturbed";
  // Read gives an empty string for a missing file as well, so this holds whether the first copy
  // made no log or an empty one.
  EXPECT_EQ(Read(Log(1)), "");
}

}  // namespace
}  // namespace turfbook
