// SPDX-License-Identifier: MIT
// The console's standard input and output, as plain bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace turfbook::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Whether the stream is a terminal (someone is watching it).
bool IsTerminal(int stream);

// Whether the character set of the user's locale (LC_ALL, LC_CTYPE, LANG, as the C
// library reads them: nl_langinfo(CODESET)) is UTF-8. A locale that is not installed
// is the C locale, whose set is ASCII.
bool LocaleCodesetIsUtf8();

// Writes all of bytes to the stream (or any open file), going on after interrupted
// and short writes; false with the system's reason when the stream fails.
bool WriteAll(int stream, std::string_view bytes, std::string* reason);

// Reads what the stream has, up to n bytes, waiting for at least one: the number
// read, 0 at the end of the input, -1 when it fails.
long ReadSome(int stream, char* out, size_t n);

}  // namespace turfbook::platform
