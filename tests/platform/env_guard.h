// SPDX-License-Identifier: MIT
// Sets or clears environment variables for one test and puts them back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace turfbook::testing {

// Changes the process's environment through Set and Clear, which first record the old value with
// Save, and restores it in the destructor. The environment is shared by the whole process, so the
// guard must outlive the code meant to see the changes.
class EnvGuard {
 public:
  EnvGuard() = default;
  ~EnvGuard() {
    // Newest first, because a name changed twice is saved twice: from 1, setting 2 then 3 saves 1
    // and 2, and undoing backwards ends at 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void Clear(const std::string& name) {
    Save(name);
    ::unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    // The value is copied because a later setenv may invalidate getenv's pointer; nullopt keeps
    // unset apart from empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace turfbook::testing
