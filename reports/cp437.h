// SPDX-License-Identifier: MIT
// Pages are code-page-437 bytes; screens, logs and test messages want UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace turfbook {

// Bytes 0..126 stay as they are; 127 becomes U+2302 (the house sign code page 437
// draws there, which is how a missing person's name of characters 127 shows); bytes
// 128..255 become their code-page-437 characters.
std::string Cp437ToUtf8(std::string_view cp437);
// The same, appended to out without a string of its own.
void AppendCp437AsUtf8(std::string& out, std::string_view cp437);

// The reverse: every character that code page 437 draws becomes its byte (U+2302 and
// U+007F both become 127); any other character, or a malformed sequence, becomes "?".
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace turfbook
