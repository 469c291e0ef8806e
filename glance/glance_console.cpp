// SPDX-License-Identifier: MIT
#include "glance/glance_console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "glance/glance_page.h"
#include "platform/program_options.h"
#include "platform/console.h"
#include "platform/folders.h"
#include "reports/cp437.h"
#include "store/environ.h"
#include "store/no_database.h"
#include "store/store_error.h"
#include "store/stores.h"
#include "store/text.h"

namespace turfbook::glance {

namespace {

constexpr const char* kUsage = "[--cp437 | --utf8] [--help] [--version] [data folder prefix]";

constexpr const char* kHelp =
    "Glance prints the past performances of horses from a racing database.\n"
    "\n"
    "The data folder prefix is put in front of the database file names (CHART.MAP,\n"
    "HORSE.IDX, ...); a folder may be given with or without its trailing \"/\".\n"
    "Without it Glance reads the working folder when that holds a database, and\n"
    "otherwise the data folder Turfbook32 reads: AshbyDaleData/Turfbook/Data/ of\n"
    "USERPROFILE, or of HOME when USERPROFILE is not set. Glance then asks for\n"
    "horse names, one a line, and prints each horse's page; an empty line or the\n"
    "end of input ends it.\n"
    "\n"
    "  --cp437    write code page 437 (the default when the locale is not UTF-8)\n"
    "  --utf8     write UTF-8 (the default when the locale's character set is UTF-8)\n"
    "  --help     print this text and end\n"
    "  --version  print the version and end\n";

constexpr size_t kMaxInputLine = 255;
constexpr size_t kFlushAt = 1 << 16;

void WriteAll(int fd, std::string_view bytes) {
  std::string reason;
  if (!platform::WriteAll(fd, bytes, &reason))
    throw std::runtime_error("cannot write to standard output: " + reason);
}

// Standard output, buffered: pages are written in large pieces, not line by line.
class ConsoleOutput {
 public:
  ConsoleOutput(int fd, bool utf8) : fd_(fd), utf8_(utf8) { buffer_.reserve(2 * kFlushAt); }

  void Write(std::string_view cp437) {
    if (utf8_)
      AppendCp437AsUtf8(buffer_, cp437);
    else
      buffer_.append(cp437);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  // A page written by the caller straight into the output, in its encoding.
  template <typename Write>
  void WriteEncoded(Write&& write) {
    write(buffer_, utf8_);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    std::string pending;
    pending.swap(buffer_);
    buffer_.reserve(2 * kFlushAt);
    WriteAll(fd_, pending);
  }
  // Before an error message: what was printed so far still comes out.
  void FlushQuietly() noexcept {
    try {
      Flush();
    } catch (...) {
    }
  }

 private:
  int fd_;
  bool utf8_;
  std::string buffer_;
};

// Standard input, one line at a time, read in large pieces.
class LineReader {
 public:
  // before_wait runs whenever the reader is about to wait for more input.
  LineReader(int fd, std::function<void()> before_wait)
      : fd_(fd), before_wait_(std::move(before_wait)) {}

  // The next line without its line break (nor a carriage return before it), at most
  // 255 characters of it; false at the end of input.
  bool ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    while (true) {
      if (pos_ == end_ && !Fill()) return any;
      any = true;
      const char* start = buffer_ + pos_;
      const void* nl = std::memchr(start, '\n', end_ - pos_);
      const size_t n = nl ? static_cast<const char*>(nl) - start : end_ - pos_;
      if (line.size() < kMaxInputLine)
        line.append(start, std::min(n, kMaxInputLine - line.size()));
      pos_ += n;
      if (nl) {
        ++pos_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
    }
  }

 private:
  bool Fill() {
    if (before_wait_) before_wait_();
    const long n = platform::ReadSome(fd_, buffer_, sizeof buffer_);
    // A failing standard input counts as its end.
    if (n <= 0) return false;
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  int fd_;
  std::function<void()> before_wait_;
  char buffer_[1 << 16];
  size_t pos_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::string DataFolderPrefix(const std::string& prefix) {
  if (prefix.empty() || prefix.back() == '/') return prefix;
  return platform::IsFolder(prefix) ? prefix + "/" : prefix;
}

std::string StartPrefix(const std::string& given) {
  if (!given.empty()) return DataFolderPrefix(given);
  std::error_code ec;
  if (std::filesystem::exists("CHART.MAP", ec)) return given;
  return ReadUserEnvironment().DataFolder();
}

int RunGlance(int argc, char** argv) {
  OutputEncoding encoding = OutputEncoding::kAuto;
  std::string given_prefix;
  bool have_prefix = false;
  platform::ProgramOptions command(argc, argv, kUsage, kHelp, "Glance");
  command.Flag({"--cp437"}, [&] { encoding = OutputEncoding::kCp437; })
      .Flag({"--utf8", "--utf-8"}, [&] { encoding = OutputEncoding::kUtf8; })
      .Arguments([&](const std::string& arg) {
        // Arguments after the prefix are ignored.
        if (!have_prefix) given_prefix = arg;
        have_prefix = true;
        return std::string();
      });
  if (const auto status = command.Parse()) return *status;

  // The locale decides for a terminal, a pipe and a file alike.
  const bool utf8 = encoding == OutputEncoding::kUtf8 ||
                    (encoding == OutputEncoding::kAuto && platform::LocaleCodesetIsUtf8());
  // Someone is watching: the prompt must show before the program waits for a name.
  const bool interactive =
      platform::IsTerminal(platform::kStandardInput) || platform::IsTerminal(platform::kStandardOutput);

  ConsoleOutput out(platform::kStandardOutput, utf8);
  const std::string prefix = StartPrefix(given_prefix);
  try {
    RacingStores stores;
    stores.OpenForGlance(prefix, [&](const ChartDateRange& dates) {
      out.Write("\n\n    " + LongDateText(dates.latest) + "\n\n");
    });
    // Names come by the thousand: the search caches are read in one pass now rather
    // than entry by entry at their first use.
    stores.charts.FillMapCache();
    stores.charts.BuildDayTable();
    stores.horses.FillNameCache();
    // What is written so far goes out before Glance waits for more names, so that a
    // program feeding it one name at a time through a pipe gets each page.
    auto reader = std::make_unique<LineReader>(platform::kStandardInput, [&] { out.Flush(); });
    std::string line;
    auto last_check = std::chrono::steady_clock::now();
    std::time_t clock_second = -1;
    DayNumber today = 0;
    int current_year = 0;

    while (true) {
      out.Write("\n\n        Horse:  ");
      if (interactive) out.Flush();
      if (!reader->ReadLine(line) || line.empty()) break;
      // A file cut short or replaced since the last name raises the error now. Names
      // piped in by the thousand come faster than files change: check those at most
      // every 50 ms.
      const auto now = std::chrono::steady_clock::now();
      if (interactive || now - last_check >= std::chrono::milliseconds(50)) {
        stores.Revalidate();
        last_check = now;
      }
      // The clock is read for every name; within one second the day is the same.
      const std::time_t second = std::time(nullptr);
      if (second != clock_second) {
        today = TodayDayNumber();
        current_year = DayToDate(today).year;
        clock_second = second;
      }
      out.WriteEncoded([&](std::string& buffer, bool utf8) {
        AppendHorsePage(stores, line, today, current_year, buffer, utf8);
        buffer += '\n';
      });
    }
    stores.CloseForGlance();
    out.Write("\n\n");
    out.Flush();
  } catch (const StoreError& e) {
    // It names the file and what failed; a folder with no database at all also gets
    // the commands that make one.
    out.FlushQuietly();
    std::fprintf(stderr, "%s: %s\n", command.Program().c_str(), e.what());
    if (prefix.empty() || prefix.back() == '/') std::fputs(NoDatabaseAdvice(prefix).c_str(), stderr);
    return 1;
  } catch (const std::exception& e) {
    out.FlushQuietly();
    std::fprintf(stderr, "%s: %s\n", command.Program().c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace turfbook::glance
