// SPDX-License-Identifier: MIT
// A folder for one test's files, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace turfbook::testing {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TURFBOOK_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string templ = (root / "tb-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder under " + root.string());
    path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a store prefix: with a trailing "/".
  std::string prefix() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace turfbook::testing
