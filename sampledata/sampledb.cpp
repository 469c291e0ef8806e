// SPDX-License-Identifier: MIT
// sampledb: writes a complete sample racing database into a folder.
//
//   sampledb [--scale tiny|demo|full] [--seed N] [--today YYYY-MM-DD] [--force] OUTDIR

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_options.h"
#include "platform/console.h"
#include "platform/progress_bar.h"
#include "sampledata/generator.h"
#include "store/data_folder.h"
#include "store/db_writer.h"
#include "store/text.h"

namespace {

using turfbook::DayNumber;
using namespace turfbook::sampledata;
using turfbook::DatabaseImage;
namespace platform = turfbook::platform;

// Turns the command line into generator options, locks the output folder, makes the whole database
// in memory, installs its files as one change and prints a summary. main runs these steps in that
// order, so a wrong command line ends the program before the folder is touched, and the folder
// writer lives in main until the end. Command-line errors come back as a status for main to
// return, while an exception from the folder or the generator ends in Fail.
constexpr const char* kUsage =
    "[--scale tiny|demo|full] [--seed N] [--today YYYY-MM-DD] [--force] OUTDIR";

// The defaults named here are not set by the parser: without --scale or --seed, ParseArguments
// leaves the values a new GeneratorOptions starts with. A default changed there has to be changed
// in this text too.
constexpr const char* kHelp =
    "Writes a sample racing database (the twelve files CHART.MAP, CHART.IDX, HORSE.IDX,\n"
    "HORSE.MAP, jockey.IDX, jockey.MAP, Jock.IDX, Jock.MAP, trainer.IDX, trainer.MAP,\n"
    "Barn.IDX and Barn.MAP, and DETAILS.DAT with every race's details) into OUTDIR,\n"
    "which is created when missing. OUTDIR must be\n"
    "missing, empty or hold a database only; the new files replace the old in one step.\n"
    "\n"
    "  --scale tiny   two tracks over the last month (for tests)\n"
    "  --scale demo   about 25 tracks over the last 18 months (the default)\n"
    "  --scale full   every track, about 440,000 races: as large as the format serves\n"
    "  --seed N       another seed gives another database (default 1)\n"
    "  --today DATE   the data end on the day before DATE (default: today)\n"
    "  --force        replace a database already in OUTDIR (with the files an import\n"
    "                 keeps beside it)\n"
    "  --version      print the version and end\n"
    "\n"
    "The same options give byte-identical files on every run and machine.\n";

// Ends through std::exit, which runs no destructor of a local object, so a caller must finish what
// it has open (WriteDatabase its progress bar) before the call.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "sampledb: %s\n", message.c_str());
  std::exit(1);
}

// Takes decimal digits only: a sign, a space or an empty text is refused, and so are more than 20
// characters, even if they are leading zeros. The seed is written only on success, so a refused
// text leaves the caller's value as it was.
bool ParseSeed(std::string_view text, uint64_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With v at
    // 1844674407370955161, a digit 5 passes and gives UINT64_MAX, while a digit 6 lowers the limit
    // to 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  seed = v;
  return true;
}

// Gives the words that --scale accepts. Any value but the first two reads as "full", so a new
// scale needs a case here as well as in ParseArguments.
const char* ScaleName(Scale s) {
  return s == Scale::kTiny ? "tiny" : s == Scale::kDemo ? "demo" : "full";
}

std::string Thousands(size_t n) {
  std::string digits = std::to_string(n), out;
  // A comma goes before a digit when the digits left, itself included, are a multiple of three:
  // 1234567 gets one at i = 1 (six left) and at i = 4 (three left). The test i > 0 keeps 440000
  // from starting with a comma.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// What the command line asks for.
struct Arguments {
  GeneratorOptions options;
  bool force = false;
  std::string outdir;
};

// The options and OUTDIR; nothing when the program is to end now with `status` (after
// --help, --version or a wrong command line).
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status) {
  Arguments a;
  GeneratorOptions& options = a.options;
  bool today_given = false;
  platform::ProgramOptions command(argc, argv, kUsage, kHelp, "sampledb");
  // Each Value handler returns an error text, empty when the value is accepted. The handlers write
  // to this function's locals by reference, so Parse has to run before it returns.
  command.Flag("--force", a.force)
      .Value("--scale", "a value",
             [&](const std::string& value) {
               if (value == "tiny") options.scale = Scale::kTiny;
               else if (value == "demo") options.scale = Scale::kDemo;
               else if (value == "full") options.scale = Scale::kFull;
               else return "--scale must be tiny, demo or full, not \"" + value + "\"";
               return std::string();
             })
      .Value("--seed", "a value",
             [&](const std::string& value) {
               return ParseSeed(value, options.seed) ? "" : "--seed must be a whole number, not \"" + value + "\"";
             })
      .Value("--today", "a value",
             [&](const std::string& value) {
               DayNumber day = 0;
               if (!turfbook::ParseIsoDate(value, day))
                 return "--today must be a date as YYYY-MM-DD, not \"" + value + "\"";
               options.today = day;
               today_given = true;
               return std::string();
             })
      .Arguments([&](const std::string& arg) {
        if (!a.outdir.empty()) return std::string("only one OUTDIR may be given");
        a.outdir = arg;
        return std::string();
      });
  if (const auto end = command.Parse()) {
    status = *end;
    return std::nullopt;
  }
  // From here on the only failures are the two usage errors below, and both end the program with
  // status 2.
  status = 2;
  if (a.outdir.empty()) {
    command.UsageError("OUTDIR is missing");
    return std::nullopt;
  }
  // The clock is read only without --today, so the same command on another day means other options
  // and other files.
  if (!today_given) options.today = turfbook::TodayDayNumber();
  const int year = turfbook::DayToDate(options.today).year;
  // Foaling years are stored as years since 1980 in seven bits.
  if (year < 2000 || year > 2099) {
    command.UsageError("--today must lie in the years 2000 to 2099");
    return std::nullopt;
  }
  return a;
}

// The folder is locked before anything is made, so that no other writer replaces it
// meanwhile; a database in it stays unless `force`.
std::unique_ptr<turfbook::DataFolderWriter> LockOutputFolder(const std::string& outdir, bool force) {
  std::unique_ptr<turfbook::DataFolderWriter> folder;
  try {
    folder = std::make_unique<turfbook::DataFolderWriter>(outdir);
    folder->Lock(std::cerr, {"sampledb", turfbook::kDefaultLockWaitSeconds});
    // Listed after Lock, so that the answer still holds when the files are replaced.
    const std::vector<std::string> files = folder->DatabaseFiles();
    if (!force && !files.empty())
      Fail(folder->Path() + "/" + files.front() + ": a database file is already there (use --force to replace the database)");
  } catch (const std::exception& e) {
    // Only exceptions arrive here: the Fail inside the try exits the process instead of throwing.
    Fail(e.what());
  }
  return folder;
}

// Generates the database, indexes it and puts its files into the locked folder in
// one step, with a progress bar for the full scale.
SampleDatabase WriteDatabase(GeneratorOptions options, turfbook::DataFolderWriter& folder) {
  platform::ProgressBar bar(std::cerr, platform::kStandardError, options.scale == Scale::kFull);
  // Set on this function's own copy of the options. The callback refers to the local bar, so it
  // must not outlive this call.
  options.progress = [&bar](double f) { bar.Show(f, "racing"); };
  SampleDatabase db;
  try {
    db = GenerateSampleDatabase(options);
    bar.Show(0.6, "indexing");
    DatabaseImage image = BuildSampleImage(db);
    bar.Show(0.9, "writing");
    turfbook::FolderChange change;
    // Marks the change as a complete database rather than an update of single files;
    // LockOutputFolder has already stopped if a database was there without --force.
    change.whole_database = true;
    // The bytes are moved out of the image, so nothing may read its files after this loop. The
    // counts for the summary come from db, which stays whole.
    for (auto& [name, bytes] : image.files) change.Write(name, std::move(bytes));
    folder.Install(change);
    bar.Show(1.0, "done");
    bar.Done();
  } catch (const std::exception& e) {
    // Closed by hand, because Fail would skip the bar's destructor.
    bar.Done();
    Fail(e.what());
  }
  return db;
}

void PrintSummary(const SampleDatabase& db, const Arguments& a, double seconds) {
  const SampleSummary& s = db.summary;
  // The casts to unsigned long long match %llu, whichever type uint64_t is on the platform. The
  // strings made for each c_str() live until the end of their printf statement.
  std::printf("Wrote the %s database (seed %llu) into %s in %.1f s:\n", ScaleName(a.options.scale),
              static_cast<unsigned long long>(a.options.seed), a.outdir.c_str(), seconds);
  std::printf("  %-9s %s to %s\n", "dates", turfbook::LongDateText(s.first_day).c_str(),
              turfbook::LongDateText(s.last_day).c_str());
  std::printf("  %-9s %10s\n", "tracks", Thousands(s.tracks).c_str());
  std::printf("  %-9s %10s\n", "races", Thousands(s.races).c_str());
  std::printf("  %-9s %10s\n", "starters", Thousands(s.starters).c_str());
  std::printf("  %-9s %10s\n", "horses", Thousands(s.horses).c_str());
  std::printf("  %-9s %10s\n", "trainers", Thousands(s.trainers).c_str());
  std::printf("  %-9s %10s\n", "jockeys", Thousands(s.jockeys).c_str());
  std::printf("  The second run of each index holds the newest %zu racing days (%s races, %s new horses).\n",
              s.second_run_days, Thousands(static_cast<size_t>(db.contents.second_run_races)).c_str(),
              Thousands(static_cast<size_t>(db.contents.second_run_horses)).c_str());
  std::printf("  Horse lists: trainers' horses of the last %d days, jockeys' of the last %d days.\n",
              s.trainer_list_days, s.jockey_list_days);
  if (!s.horses_to_try.empty()) {
    std::printf("Horses to try:\n");
    for (const auto& h : s.horses_to_try) std::printf("  %-18s  %s\n", h.name.c_str(), h.why.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<Arguments> arguments = ParseArguments(argc, argv, status);
  if (!arguments) return status;
  const std::unique_ptr<turfbook::DataFolderWriter> folder = LockOutputFolder(arguments->outdir, arguments->force);
  // Started after the lock is held, so that waiting for another writer is not counted; the steady
  // clock is not moved by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  const SampleDatabase db = WriteDatabase(arguments->options, *folder);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  PrintSummary(db, *arguments, seconds);
  return 0;
}
