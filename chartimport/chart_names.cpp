// SPDX-License-Identifier: MIT
#include "chartimport/chart_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "store/text.h"

namespace turfbook::chartimport {

namespace {

constexpr size_t kHorseChars = 24;
constexpr size_t kPersonChars = 48;

// The plain letters of U+00C0..U+00FF, upper case; "" where there is no obvious one.
constexpr const char* kLatin1[64] = {
    "A", "A", "A",  "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O",  "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A",  "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O",  "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y"};

// Plain forms of the Latin Extended-A letters U+0100..U+017F, in pairs of capital and
// small letter sharing one form.
const char* ExtendedA(uint32_t cp) {
  static constexpr const char* kPairs[64] = {
      "A", "A", "A", "C", "C", "C", "C", "D", "D", "E", "E", "E", "E", "E", "G", "G",
      "G", "G", "H", "H", "I", "I", "I", "I", "I", "IJ", "J", "K", "",  "L", "L", "L",
      "L", "L", "N", "N", "N", "",  "",  "O", "O", "O", "OE", "R", "R", "R", "S", "S",
      "S", "S", "T", "T", "T", "U", "U", "U", "U", "U", "U", "W", "Y", "Z", "Z", "Z"};
  // U+0138 (kra) and U+0149 (n preceded by apostrophe) break the pairing; near enough
  // for names, where neither occurs.
  return kPairs[(cp - 0x100) / 2 % 64];
}

// The next code point of text from `at` on (UTF-8; a byte that starts no valid
// sequence is taken as a Latin-1 character).
uint32_t NextCodePoint(std::string_view text, size_t& at) {
  if (const std::optional<char32_t> c = NextUtf8(text, at)) return *c;
  return static_cast<unsigned char>(text[at++]);
}

std::string Utf8(uint32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

// The plain upper-case form of one code point ("" to drop it), and whether that is
// a change worth reporting.
std::string PlainForm(uint32_t cp, bool& reported) {
  reported = false;
  if (cp >= 'a' && cp <= 'z') return std::string(1, static_cast<char>(cp - 'a' + 'A'));
  if ((cp >= 'A' && cp <= 'Z') || cp == ' ' || cp == '\'' || cp == '-' || cp == '.')
    return std::string(1, static_cast<char>(cp));
  if (cp == '\t' || cp == '\n' || cp == '\r') return " ";
  // Typographic apostrophes and dashes are the plain ones.
  if (cp == 0x2018 || cp == 0x2019 || cp == 0x60 || cp == 0xB4) return "'";
  if (cp == 0x2010 || cp == 0x2011 || cp == 0x2012 || cp == 0x2013 || cp == 0x2014) return "-";
  reported = true;
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) return ExtendedA(cp);
  return "";
}

std::string Trimmed(std::string_view text) { return std::string(turfbook::Trimmed(text, kWhiteSpace)); }

// Takes off the leading "dh-" and "dq-" marks (any case, in any number).
std::string_view WithoutMarks(std::string_view name) {
  for (;;) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    if (name.size() >= 3 && name[2] == '-' && std::tolower(static_cast<unsigned char>(name[0])) == 'd' &&
        (std::tolower(static_cast<unsigned char>(name[1])) == 'h' ||
         std::tolower(static_cast<unsigned char>(name[1])) == 'q'))
      name.remove_prefix(3);
    else
      return name;
  }
}

std::string WithoutParentheses(std::string_view name) {
  std::string out;
  int depth = 0;
  for (char c : name) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) out += c;
  }
  return out;
}

}  // namespace

std::string PackableName(std::string_view text, size_t max_chars, NameChanges* changes) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const uint32_t cp = NextCodePoint(text, at);
    bool reported = false;
    std::string plain = PlainForm(cp, reported);
    if (reported && changes) {
      if (plain.empty()) changes->dropped.push_back(Utf8(cp));
      else changes->replaced.push_back(Utf8(cp) + " as " + plain);
    }
    for (char c : plain) {
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > max_chars) {
    if (changes) changes->cut = true;
    out.resize(max_chars);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

bool HasLetter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    const uint32_t cp = NextCodePoint(text, at);
    const bool valid = at - from > 1 || cp < 0x80;  // a byte that starts no UTF-8 sequence: 1 byte, >= 0x80
    if (cp < 0x20 || cp == 0x7F || !valid) {
      out += "\\x";
      out += kHex[(cp >> 4) & 15];
      out += kHex[cp & 15];
    } else if (cp >= 0x80 && cp <= 0x9F) {
      out += "\\u00";
      out += kHex[cp >> 4];
      out += kHex[cp & 15];
    } else {
      out.append(text.substr(from, at - from));
    }
  }
  return out;
}

bool MaybeSamePerson(std::string_view a, std::string_view b) {
  auto words = [](std::string_view name) {
    std::vector<std::string_view> w;
    for (size_t at = 0; at < name.size() && w.size() < 2;) {
      const size_t end = std::min(name.find(' ', at), name.size());
      if (end > at) w.push_back(name.substr(at, end - at));
      at = end + 1;
    }
    return w;
  };
  const std::vector<std::string_view> x = words(a), y = words(b);
  if (x.empty() || y.empty() || x[0] != y[0]) return false;
  return x.size() < 2 || y.size() < 2 || x[1][0] == y[1][0];
}

std::string HorseChartName(std::string_view chart_name) { return Trimmed(WithoutMarks(chart_name)); }

std::string HorseName(std::string_view chart_name, NameChanges* changes) {
  return PackableName(WithoutParentheses(WithoutMarks(chart_name)), kHorseChars, changes);
}

std::string PersonName(std::string_view last, std::string_view first, std::string_view middle,
                       std::string_view suffix, NameChanges* changes) {
  // Charts write a suffix either in SUFFIX or at the end of the last name ("Ortiz Jr");
  // both become "ORTIZ IRAD JR", so one person keeps one name and sorts beside the
  // others of that last name.
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  const size_t blank = last.find_last_of(' ');
  if (suffix.find_first_not_of(' ') == std::string_view::npos && blank != std::string_view::npos) {
    std::string word(last.substr(blank + 1));
    if (!word.empty() && word.back() == '.') word.pop_back();
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "JR" || word == "SR" || word == "II" || word == "III" || word == "IV") {
      suffix = last.substr(blank + 1);
      last = last.substr(0, blank);
    }
  }
  std::string whole;
  for (std::string_view part : {last, first, middle, suffix}) {
    whole += ' ';
    whole += part;
  }
  return PackableName(whole, kPersonChars, changes);
}

std::vector<std::string> NameReport::Note(std::string_view what, std::string_view original,
                                          std::string_view name, const NameChanges& changes) {
  std::vector<std::string> lines;
  const auto say = [&](std::string line, bool cut, const std::string& of) {
    said_.emplace(line, std::pair{cut, of});
    lines.push_back(std::move(line));
  };
  if (changes.cut && cut_.insert(std::string(name)).second)
    say(std::string(what) + " \"" + std::string(original) + "\" is cut to \"" + std::string(name) + "\"", true,
        std::string(name));
  for (const std::string& c : changes.replaced)
    if (characters_.insert(c).second)
      say("the character " + c.substr(0, c.find(' ')) + " is written as " + c.substr(c.rfind(' ') + 1) +
              " (first in " + std::string(what) + " \"" + std::string(original) + "\")",
          false, c);
  for (const std::string& c : changes.dropped)
    if (characters_.insert(c).second)
      say("the character " + c + " is left out of names (first in " + std::string(what) + " \"" +
              std::string(original) + "\")",
          false, c);
  return lines;
}

std::vector<std::string> NameReport::Fresh(const NameReport& file, std::vector<std::string> lines) {
  std::vector<std::string> fresh;
  for (std::string& line : lines) {
    const auto it = file.said_.find(line);
    // A line of another kind is always said.
    if (it == file.said_.end() || (it->second.first ? cut_ : characters_).insert(it->second.second).second)
      fresh.push_back(std::move(line));
  }
  return fresh;
}

}  // namespace turfbook::chartimport
