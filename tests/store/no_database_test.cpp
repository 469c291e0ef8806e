// SPDX-License-Identifier: MIT
// The advice for a data folder without a database: when it is given and which commands
// it names.
#include "store/no_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "installed_commands.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

TEST(NoDatabaseAdvice, NamesTheCommandsBesideTheProgramOrTheSystemsOwn) {
  testing::TempDir tmp;
  const std::string data = tmp.prefix() + "Data/";
  fs::create_directories(data);
  const fs::path system = tmp.path() / "system";
  const fs::path build = tmp.path() / "build";
  const fs::path none = tmp.path() / "none";
  for (const fs::path& folder : {system, build, none}) fs::create_directories(folder);
  for (const char* name : {kSystemChartImport, kSystemSampleDb}) std::ofstream(system / name) << "x";
  for (const char* name : {"chartimport", "sampledb"}) std::ofstream(build / name) << "x";

  const struct {
    fs::path folder;
    std::string import, sample;
  } cases[] = {
      {system, (system / kSystemChartImport).string(), (system / kSystemSampleDb).string()},
      {build, (build / "chartimport").string(), (build / "sampledb").string()},
      {none, kSystemChartImport, kSystemSampleDb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string advice = NoDatabaseAdvice(data, c.folder.string());
    EXPECT_NE(advice.find("The data folder " + data + " is empty"), std::string::npos) << advice;
    EXPECT_NE(advice.find("\n    " + c.import + " --data " + data + " CHART-FILE-OR-FOLDER...\n"), std::string::npos)
        << advice;
    EXPECT_NE(advice.find("\n    " + c.sample + " --scale demo " + data + "\n"), std::string::npos) << advice;
  }

  // Anything in the folder: a database that is broken, not missing.
  std::ofstream(data + "notes.txt") << "x";
  EXPECT_EQ(NoDatabaseAdvice(data, build.string()), "");
  // A folder that is not there at all.
  EXPECT_NE(NoDatabaseAdvice(tmp.prefix() + "gone/", build.string()).find(" does not exist: "), std::string::npos);
}

}  // namespace
}  // namespace turfbook
