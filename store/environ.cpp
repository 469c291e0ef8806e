// SPDX-License-Identifier: MIT
#include "environ.h"

#include <cstdlib>

#include "platform/folders.h"

namespace turfbook {

// Resolves the home folder into a plain value, from which the three folder methods build paths by
// appending fixed text; only the data folder ends in a slash, so a file name can follow directly.
UserEnvironment ReadUserEnvironment() {
  UserEnvironment env;
  const char* profile = std::getenv("USERPROFILE");
  if (profile && *profile) {
    env.home = profile;
  } else {
    env.home = platform::UserHomeFolder();
  }
  return env;
}

std::string UserEnvironment::DataFolder() const { return home + "/AshbyDaleData/Turfbook/Data/"; }

std::string UserEnvironment::ResourcesFolder() const {
  return home + "/AshbyDaleData/Turfbook/Resources";
}

std::string UserEnvironment::InstallationFolder() const { return home + "/AshbyDaleData/Turfbook"; }

}  // namespace turfbook
