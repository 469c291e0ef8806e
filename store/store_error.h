// SPDX-License-Identifier: MIT
// The one error type of the store. Every failed open or read raises it at once; its
// message names the file's full path and what failed, in plain words. The store
// never catches it: callers let it reach the top of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace turfbook {

class StoreError : public std::runtime_error {
 public:
  StoreError(std::string path, const std::string& message)
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace turfbook
