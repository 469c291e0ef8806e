// SPDX-License-Identifier: MIT
// The simulation behind the sample database: tracks race their cards day by day, the
// racing secretary writes each race for the horses on the grounds, the horses run to
// their ability of the day, and the results become a DatabaseDraft for the writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/db_writer.h"
#include "sampledata/sample_details.h"
#include "sampledata/track_plans.h"

namespace turfbook::sampledata {

struct GeneratorOptions {
  Scale scale = Scale::kDemo;
  uint64_t seed = 1;
  DayNumber today = 0;  // the data end on the day before
  // Called now and then with the share of the work done (0..1).
  std::function<void(double)> progress;
};

struct HorseToTry {
  std::string name;
  std::string why;
};

struct SampleSummary {
  DayNumber first_day = 0;
  DayNumber last_day = 0;
  size_t tracks = 0;
  size_t races = 0;
  size_t starters = 0;
  size_t horses = 0;
  size_t trainers = 0;
  size_t jockeys = 0;
  size_t chart_records = 0;  // CHART.IDX records, record 0 included
  // The newest days, as if appended by a daily update.
  size_t second_run_days = 0;
  // How far back the horse lists reach: a person lists the horses that ran for them
  // in that many last days of the data (at most 255 horses each).
  int trainer_list_days = 0;
  int jockey_list_days = 0;
  std::vector<HorseToTry> horses_to_try;
};

// A horse that had raced before the first chart date keeps the key of that earlier
// start in its first starter record of the data, as a database cut at a date does;
// the writer links first starts to nothing, so these are set after Build.
struct PreviousStartPatch {
  size_t race = 0;  // index into DatabaseDraft::races
  int line = 0;     // 1..n
  ChartKey previous = kNoStart;
};

struct SampleDatabase {
  DatabaseDraft contents;  // the races without their details, which the image makes
  std::vector<PreviousStartPatch> previous_starts;
  SampleSummary summary;
  std::vector<SampleClaim> claims;  // for the details
  uint64_t details_seed = 0;
};

// The whole database of a scale; the same options give the same result everywhere.
SampleDatabase GenerateSampleDatabase(const GeneratorOptions& options);

// The writer's image of the database with the earlier-start keys put in place, and
// DETAILS.DAT with every race's details.
DatabaseImage BuildSampleImage(const SampleDatabase& db);

// Races of a scale: the full scale stops growing its span backwards from today once
// it holds this many races.
inline constexpr size_t kFullScaleRaces = 440000;

}  // namespace turfbook::sampledata
