#include "mainwindow/program.h"

#include <QApplication>

#include "mainwindow/main_form.h"
#include "mainwindow/side_windows.h"
#include "mainwindow/welcome_page.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "platform/termination.h"
#include "platform/windows.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {

std::string OpenStoresAtStartup(const UserEnvironment& env, RacingStores& stores,
                                ProgramState& state) {
  state.view_mode = 0;
  state.startup_day = TodayDayNumber();
  state.current_year = DayToDate(state.startup_day).year;
  stores.OpenForTurfbook(env.DataFolder());
  state.first_chart_date = stores.dates.first;

  const RunCounts horses = stores.horses.Runs();
  state.current_horse = stores.horses.ReadHorseRecord((horses.first + horses.second) / 2 + 1).number;
  // The middle person of each registry, its number masked as the registry's map is
  // indexed.
  auto middle_person = [](const Registry& registry) {
    const RunCounts runs = registry.Runs();
    const uint16_t number =
        registry.ReadRegistryRecord(static_cast<uint32_t>((runs.first + runs.second) / 2 + 1));
    return static_cast<uint16_t>(number & registry.NumberMask());
  };
  state.current_trainer = middle_person(stores.trainers);
  state.current_jockey = middle_person(stores.jockeys);
  return UpdatedThroughText(stores.dates.latest);
}

Program::Program(UserEnvironment env) : env_(std::move(env)) {
  updated_through_ = OpenStoresAtStartup(env_, stores_, state_);
}

Program::~Program() = default;

HorseHistory& Program::History() { return side_->history; }
HelpSplash& Program::Help() { return side_->help; }

void Program::CreateWindows() {
  main_ = std::make_unique<MainForm>(env_, stores_, state_, page_, updated_through_);
  side_ = std::make_unique<SideWindows>(env_, stores_, state_, main_.get());
  windows_ = {main_.get()};
  windows_.insert(windows_.end(), side_->All().begin(), side_->All().end());
  main_->SetSideWindows(*side_);
}

int RunTurfbook(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::SetMessageTitle("Turfbook32");
  const UserEnvironment env = ReadUserEnvironment();

  // The store opens before the one-copy check: a second copy on a broken data folder
  // reports the file.
  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(env);
  } catch (const StoreError& e) {
    platform::ShowMessage(nullptr, QString::fromLocal8Bit(e.what()));
    return 1;
  }

  // Held until the process ends.
  static platform::InstanceLock lock(kInstanceLockName);
  if (!lock.Acquire(0)) {
    platform::ShowMessage(nullptr, kSecondCopyMessage);
    return 1;
  }

  {
    Splash splash;
    splash.ShowNow();
    program->CreateWindows();
    splash.close();
  }
  MainForm& main = program->Main();
  main.CentreOnScreen();
  main.show();
  platform::SetMainWindow(&main);
  platform::TakeFocus(&main, main.findChild<QWidget*>("NameEdit"));
  platform::CloseOnTerminationSignals(&main);
  const int code = app.exec();
  program.reset();
  return code;
}

}  // namespace turfbook
