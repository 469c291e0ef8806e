// SPDX-License-Identifier: MIT
#include "chartimport/person_keys.h"

#include <charconv>
#include <sstream>

namespace turfbook::chartimport {

namespace {

constexpr std::string_view kFirstLine = "chartimport.keys 2";

// The value 0 to 15 of a hexadecimal digit, or -1. Small letters are read too, though
// EncodePersonKeys writes capitals.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Turns the written form of a key back into its bytes: "A%20B" gives "A B". False for a "%"
// without two hexadecimal digits after it, and for a key that comes out empty.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return !out.empty();
}

// The whole text must be the number: "12x", a leading blank or sign, and a value too large for 32
// bits all fail.
bool ParseNumber(std::string_view text, uint32_t& number) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string EncodePersonKeys(const std::vector<PersonKey>& keys) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(kFirstLine);
  text += '\n';
  for (const PersonKey& k : keys) {
    text += k.tag;
    text += ' ';
    text += std::to_string(k.number);
    text += ' ';
    for (const char c : k.key) {
      const auto b = static_cast<unsigned char>(c);
      // Tested as an unsigned byte, since a plain char above 0x7F may be negative. A blank (0x20)
      // becomes "%20" and "%" itself "%25", which keeps Unescape unambiguous.
      if (b > 0x20 && b < 0x7F && c != '%') {
        text += c;
      } else {
        text += '%';
        text += kHex[b >> 4];
        text += kHex[b & 15];
      }
    }
    text += '\n';
  }
  return text;
}

std::vector<PersonKey> DecodePersonKeys(std::string_view text) {
  std::vector<PersonKey> keys;
  std::vector<std::string_view> lines;
  // A last line without a line end runs to the end of the text. The lines are views into the text,
  // not copies.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const bool escaped = !lines.empty() && lines.front() == kFirstLine;
  for (size_t i = escaped ? 1 : 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Made anew for each line, so a line that fails halfway leaves nothing behind for the next.
    PersonKey k;
    if (escaped) {
      // "TAG NUMBER KEY"
      const size_t second = line.find(' ', 2);
      // The shortest readable line is "J 1 K", five characters. In "J 17 K" the second blank is at
      // 4, so the number is the two characters from 2. The search for it is harmless on a shorter
      // line, where it finds nothing.
      if (line.size() < 5 || line[1] != ' ' || second == std::string_view::npos) continue;
      k.tag = line[0];
      if (!ParseNumber(line.substr(2, second - 2), k.number) || !Unescape(line.substr(second + 1), k.key)) continue;
    } else {
      // The older form: "TAG KEY NUMBER", split at blanks.
      std::istringstream fields{std::string(line)};
      if (!(fields >> k.tag >> k.key >> k.number)) continue;
    }
    keys.push_back(std::move(k));
  }
  return keys;
}

}  // namespace turfbook::chartimport
