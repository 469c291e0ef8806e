// SPDX-License-Identifier: MIT
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace turfbook::platform {

// Owns one dlopen handle from constructor to destructor. Addresses from Symbol must not be used
// once the object is gone, since it may unload the library.
SharedLibrary::SharedLibrary(const std::string& soname) : soname_(soname) {
  handle_ = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = soname + " cannot be loaded: " + (why ? why : "the system gives no reason");
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  // Only the first failure is kept; later missing names do not replace it.
  if (!address && problem_.empty()) problem_ = soname_ + " has no " + name;
  return address;
}

}  // namespace turfbook::platform
