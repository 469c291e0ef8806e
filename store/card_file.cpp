// SPDX-License-Identifier: MIT
// The card files' names. (The card import brings the rest of this file: the bytes of a
// card and the listing.)
#include "store/card_file.h"

#include <cstdio>

#include "store/text.h"

namespace turfbook {

namespace {

constexpr std::string_view kCardSuffix = ".card";

std::string CodeLetters(const std::string& track_code) {
  std::string out;
  for (char c : track_code) {
    if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

}  // namespace

std::string CardFileName(const std::string& track_code, DayNumber day) {
  const CalendarDate date = DayToDate(day);
  char digits[16];
  std::snprintf(digits, sizeof digits, "-%04d%02d%02d", date.year, date.month, date.day);
  return CodeLetters(track_code) + digits + std::string(kCardSuffix);
}

bool IsCardFileName(const std::string& name) {
  const std::string_view n(name);
  if (n.size() < 2 + 9 + kCardSuffix.size() || !n.ends_with(kCardSuffix)) return false;
  const size_t dash = n.size() - kCardSuffix.size() - 9;
  if (n[dash] != '-') return false;
  const std::string code(n.substr(0, dash));
  if (code.size() > 16 || CodeLetters(code) != code) return false;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t at = dash + 1;
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < widths[p]; ++i, ++at) {
      if (n[at] < '0' || n[at] > '9') return false;
      parts[p] = parts[p] * 10 + (n[at] - '0');
    }
  const DayNumber day = DateToDay(parts[0], parts[1], parts[2]);
  if (day == kNoDay) return false;
  const CalendarDate back = DayToDate(day);
  return back.year == parts[0] && back.month == parts[1] && back.day == parts[2];
}

}  // namespace turfbook
