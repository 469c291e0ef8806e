// SPDX-License-Identifier: MIT
// Every test process runs in a home of its own: HOME, the XDG folders and the runtime
// folder point into a new folder under TURFBOOK_TEST_TMP (or the system's temporary
// folder), USERPROFILE is unset, and the folder goes when the process ends. So nothing
// a test runs (the toolkit's settings, the font cache, a program it starts) reaches the
// real home or its config folders. Made first thing in main, before the toolkit starts.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace turfbook::testing {

class PrivateHome {
 public:
  // The variables that name the folders of the user's own files.
  static constexpr const char* kFolderVariables[] = {
      "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

  PrivateHome() {
    namespace fs = std::filesystem;
    const char* base = std::getenv("TURFBOOK_TEST_TMP");
    const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    std::string templ = (root / "home-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder under " + root.string());
    root_ = templ;
    const fs::path home = root_ / "home";
    const fs::path runtime = root_ / "runtime";
    for (const fs::path& folder : {home / ".config", home / ".local/share", home / ".cache",
                                   home / ".local/state", runtime})
      fs::create_directories(folder);
    // The runtime folder must be private, as the system makes it.
    ::chmod(runtime.c_str(), 0700);
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", home / ".config");
    Set("XDG_DATA_HOME", home / ".local/share");
    Set("XDG_CACHE_HOME", home / ".cache");
    Set("XDG_STATE_HOME", home / ".local/state");
    Set("XDG_RUNTIME_DIR", runtime);
    ::unsetenv("USERPROFILE");
  }
  ~PrivateHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  static void Set(const char* name, const std::filesystem::path& value) {
    ::setenv(name, value.c_str(), 1);
  }
  std::filesystem::path root_;
};

}  // namespace turfbook::testing
