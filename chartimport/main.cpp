// SPDX-License-Identifier: MIT
// chartimport [--data DIR] [--rebuild] PATH...: builds or updates the racing database
// from result-chart XML files.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "chartimport/import_run.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/program_options.h"
#include "store/environ.h"

namespace {

// Paths are shown as required here, but main also accepts a run without them when --rebuild is
// given.
constexpr const char* kUsage = "[--data DIR] [--rebuild] [--wait SECONDS] PATH...";

constexpr const char* kHelp =
    "Builds or updates the racing database from result-chart XML files (one file per\n"
    "track and day). PATH is a chart file or a folder of them (*.xml); a chart may be\n"
    "compressed with gzip or xz (*.xml.gz, *.xml.xz), and a zip file's *.xml files\n"
    "are read as charts. A file over 64 MB (before or after uncompressing) is refused.\n"
    "Past-performance XML files (root element data: a card with each entrant's latest\n"
    "races) are read the same way, in any mix with the charts: the card is kept in the\n"
    "data folder (CODE-YYYYMMDD.card) and every running line becomes a start.\n\n"
    "  --data DIR   the data folder (default: the one Turfbook32 reads,\n"
    "               HOME/AshbyDaleData/Turfbook/Data/); a missing or empty one\n"
    "               gets a new database; one that holds other files is refused\n"
    "  --rebuild    rewrite the whole database into one first run of each index\n"
    "  --wait SECONDS  wait at most this long while another program writes the\n"
    "               data folder (default 600; 0: do not wait)\n"
    "  --help       this text\n"
    "  --version    the version\n\n"
    "Exit status: 0 when every file was imported, 1 when any was refused or the\n"
    "report could not be written to standard output.\n";

// Whatever was said on standard output must have reached it: a report that went
// nowhere (a full disk, a closed pipe) is a failure of the run.
int Finish(const std::string& program, int code) {
  // Cleared first, so that a value found after the flush belongs to the flush and not to some
  // earlier call. If it is still 0, the message goes out without a reason.
  errno = 0;
  std::cout.flush();
  // The stream's failure state stays set, so a write that failed at any earlier point of the
  // report is caught here too, and 1 replaces whatever code the import returned.
  if (std::cout.fail()) {
    const int error = errno;
    std::cerr << program << ": standard output cannot be written"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return 1;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  turfbook::chartimport::ImportOptions options;
  // The default goes in before the command line is parsed, so that --data can overwrite it.
  options.data_folder = turfbook::ReadUserEnvironment().DataFolder();
  turfbook::platform::ProgramOptions command(argc, argv, kUsage, kHelp, "chartimport");
  command.Flag("--rebuild", options.rebuild)
      .Value("--data", "a folder",
             [&](const std::string& folder) {
               options.data_folder = folder;
               // The handlers answer with a complaint, or with an empty text when the value is
               // accepted.
               return folder.empty() ? "--data needs a folder, not an empty text" : "";
             })
      .Value("--wait", "a number of seconds",
             [&](const std::string& text) {
               char* end = nullptr;
               const double seconds = std::strtod(text.c_str(), &end);
               // Refuses a text with no number, one with anything after the number ("10s"), a
               // negative one and one above 1e9, which includes infinity. The test is written
               // !(seconds >= 0) because every comparison with NaN is false, so NaN is refused as
               // well; "seconds < 0" would let it through.
               if (end == text.c_str() || *end != '\0' || !(seconds >= 0) || seconds > 1e9)
                 return "--wait needs a number of seconds, not \"" + text + "\"";
               options.wait_seconds = seconds;
               return std::string();
             })
      .Arguments([&](const std::string& path) {
        options.paths.push_back(path);
        return std::string();
      });
  // A status here ends the run at once with that exit code; an empty one means go on.
  if (const auto status = command.Parse()) return *status;
  // --rebuild alone is a complete command: it needs no charts to rewrite the database.
  if (options.paths.empty() && !options.rebuild) return command.UsageError("no chart file or folder given");
  // Done after the parse so that it covers the default and --data alike: "/a/b" becomes "/a/b/",
  // and "/a/b/" stays as it is.
  if (options.data_folder.empty() || options.data_folder.back() != '/') options.data_folder += '/';
  options.progress = turfbook::platform::IsTerminal(turfbook::platform::kStandardOutput);
  // The files are read by several threads at once.
  turfbook::platform::TakeMemoryInLargeSteps();
  // bad_alloc is itself a std::exception, so its handler has to stand first to be reached. Both
  // handlers skip Finish and fall through to the return of 1.
  try {
    return Finish(command.Program(), turfbook::chartimport::RunImport(options, std::cout, std::cerr));
  } catch (const std::bad_alloc&) {
    std::cerr << command.Program() << ": there is not enough memory for the import; nothing was changed\n";
  } catch (const std::exception& e) {
    std::cerr << command.Program() << ": " << e.what() << "; nothing was changed\n";
  }
  return 1;
}
