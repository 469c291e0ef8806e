// SPDX-License-Identifier: MIT
// Where the user's data lives. The home folder value is USERPROFILE when it is set
// and not empty, otherwise the user's home folder (HOME, or the user database's entry
// when HOME is unset or empty); folders below it use "/".
#pragma once

#include <string>

namespace turfbook {

struct UserEnvironment {
  std::string home;  // the home folder value

  // home + "/AshbyDaleData/Turfbook/Data/": every store appends its file names to it.
  std::string DataFolder() const;
  // home + "/AshbyDaleData/Turfbook/Resources": the history list and PDF resources.
  std::string ResourcesFolder() const;
  // home + "/AshbyDaleData/Turfbook": the installation folder of the launcher.
  std::string InstallationFolder() const;
};

// Read once at process start, before anything else uses it.
UserEnvironment ReadUserEnvironment();

}  // namespace turfbook
