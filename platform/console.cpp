// SPDX-License-Identifier: MIT
#include "platform/console.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace turfbook::platform {

// Thin calls on open file numbers plus one look at the user's locale, with no state kept between
// calls. The write and read loops start again when a signal interrupts them (EINTR), so callers
// see only real failures.
bool IsTerminal(int stream) { return ::isatty(stream) == 1; }

bool LocaleCodesetIsUtf8() {
  // A locale object of its own: the program's own locale stays the C one.
  const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, user);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  ::freelocale(user);
  return utf8;
}

bool WriteAll(int stream, std::string_view bytes, std::string* reason) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(stream, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *reason = std::strerror(errno);
      return false;
    }
    // A short write leaves its rest in the view: of 10 bytes with n = 4, the next pass writes the
    // last 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

long ReadSome(int stream, char* out, size_t n) {
  for (;;) {
    const ssize_t got = ::read(stream, out, n);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

}  // namespace turfbook::platform
