// SPDX-License-Identifier: MIT
// The windows that the main window opens: each created once, after the main window,
// in the order declared below, and destroyed in the reverse order. A new window is
// one line here.
#pragma once

#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "mainwindow/help_splash.h"
#include "logic/program_state.h"
#include "sidewindows/book_directory.h"
#include "sidewindows/card_window.h"
#include "sidewindows/chart_viewer.h"
#include "sidewindows/combo_index.h"
#include "sidewindows/find_horse.h"
#include "sidewindows/form_chart_window.h"
#include "sidewindows/horse_history.h"
#include "sidewindows/horse_index.h"
#include "sidewindows/jockey_index.h"
#include "sidewindows/trainer_index.h"
#include "sidewindows/web_links.h"
#include "store/environ.h"
#include "store/stores.h"

namespace turfbook {

class SideWindows {
 public:
  SideWindows(const UserEnvironment& env, RacingStores& stores, ProgramState& state,
              QWidget* main_window)
      : env_(env), stores_(stores), state_(state), main_(main_window) {}
  ~SideWindows() {
    while (!owned_.empty()) owned_.pop_back();
  }
  SideWindows(const SideWindows&) = delete;
  SideWindows& operator=(const SideWindows&) = delete;

  // Every side window, in the order created.
  const std::vector<QWidget*>& All() const { return all_; }

 private:
  template <typename Window, typename... Args>
  Window& Add(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    Window& made = *window;
    all_.push_back(&made);
    owned_.push_back(std::move(window));
    return made;
  }

  // Declared before the windows: their initialisers below use these.
  std::vector<std::unique_ptr<QWidget>> owned_;
  std::vector<QWidget*> all_;
  const UserEnvironment& env_;
  RacingStores& stores_;
  ProgramState& state_;
  QWidget* main_;

 public:
  ComboIndex& combo = Add<ComboIndex>(stores_, state_, main_);
  HorseIndex& horses = Add<HorseIndex>(stores_, main_);
  TrainerIndex& trainers = Add<TrainerIndex>(stores_, main_);
  JockeyIndex& jockeys = Add<JockeyIndex>(stores_, main_);
  HorseHistory& history = Add<HorseHistory>(env_.ResourcesFolder(), main_);
  BookDirectory& books = Add<BookDirectory>(env_.ResourcesFolder(), main_);
  HelpSplash& help = Add<HelpSplash>(main_);
  WebLinks& web_links = Add<WebLinks>(main_);
  ChartViewer& chart_browser = Add<ChartViewer>(stores_, main_);
  FormChartWindow& form_chart = Add<FormChartWindow>(stores_, env_.ResourcesFolder(), main_);
  FindHorse& find = Add<FindHorse>(stores_, main_);
  CardWindow& card = Add<CardWindow>(stores_, state_, env_.DataFolder(), main_);
};

}  // namespace turfbook
