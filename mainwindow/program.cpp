#include "mainwindow/program.h"

#include <QApplication>

#include "mainwindow/help_splash.h"
#include "mainwindow/main_form.h"
#include "mainwindow/welcome_page.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "platform/termination.h"
#include "platform/windows.h"
#include "sidewindows/book_directory.h"
#include "sidewindows/chart_viewer.h"
#include "sidewindows/combo_index.h"
#include "sidewindows/horse_history.h"
#include "sidewindows/horse_index.h"
#include "sidewindows/jockey_index.h"
#include "sidewindows/trainer_index.h"
#include "sidewindows/web_links.h"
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

void Program::CreateWindows() {
  main_ = std::make_unique<MainForm>(env_, stores_, state_, page_, updated_through_);
  QWidget* main = main_.get();
  combo_ = std::make_unique<ComboIndex>(stores_, state_, main);
  horses_ = std::make_unique<HorseIndex>(stores_, main);
  trainers_ = std::make_unique<TrainerIndex>(stores_, main);
  jockeys_ = std::make_unique<JockeyIndex>(stores_, main);
  history_ = std::make_unique<HorseHistory>(env_.ResourcesFolder(), main);
  books_ = std::make_unique<BookDirectory>(env_.ResourcesFolder(), main);
  help_ = std::make_unique<HelpSplash>(main);
  web_links_ = std::make_unique<WebLinks>(main);
  chart_browser_ = std::make_unique<ChartViewer>(stores_, main);
  windows_ = {main_.get(), combo_.get(),  horses_.get(),    trainers_.get(),     jockeys_.get(),
              history_.get(), books_.get(), help_.get(), web_links_.get(), chart_browser_.get()};

  SideWindows side;
  side.combo = combo_.get();
  side.horses = horses_.get();
  side.trainers = trainers_.get();
  side.jockeys = jockeys_.get();
  side.history = history_.get();
  side.books = books_.get();
  side.help = help_.get();
  side.web_links = web_links_.get();
  side.chart_browser = chart_browser_.get();
  main_->SetSideWindows(side);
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
