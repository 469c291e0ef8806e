// SPDX-License-Identifier: MIT
// A shared library loaded when it is first needed, for a library a program seldom
// uses: the program then starts without mapping and binding it (and all it depends on).
#pragma once

#include <string>

namespace turfbook::platform {

class SharedLibrary {
 public:
  // Loads the library of that name (its soname, "libarchive.so.13"), its symbols bound
  // at once; Problem() tells what failed.
  explicit SharedLibrary(const std::string& soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Problem() const { return problem_; }
  // The address of a function of the library, nullptr (with Problem() saying so) when
  // it has none of that name.
  void* Symbol(const char* name);

 private:
  void* handle_ = nullptr;
  std::string soname_;
  std::string problem_;
};

}  // namespace turfbook::platform
