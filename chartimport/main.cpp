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
#include "platform/command_line.h"
#include "platform/console.h"
#include "store/environ.h"

namespace {

constexpr const char* kUsage = "chartimport [--data DIR] [--rebuild] [--wait SECONDS] PATH...";

void Help() {
  std::cout << "Usage: " << kUsage << "\n\n"
            << "Builds or updates the racing database from result-chart XML files (one file per\n"
            << "track and day). PATH is a chart file or a folder of them (*.xml); a chart may be\n"
            << "compressed with gzip or xz (*.xml.gz, *.xml.xz), and a zip file's *.xml files\n"
            << "are read as charts. A file over 64 MB (before or after uncompressing) is refused.\n"
            << "Past-performance XML files (root element data: a card with each entrant's latest\n"
            << "races) are read the same way, in any mix with the charts: the card is kept in the\n"
            << "data folder (CODE-YYYYMMDD.card) and every running line becomes a start.\n\n"
            << "  --data DIR   the data folder (default: the one Turfbook32 reads,\n"
            << "               HOME/AshbyDaleData/Turfbook/Data/); a missing or empty one\n"
            << "               gets a new database; one that holds other files is refused\n"
            << "  --rebuild    rewrite the whole database into one first run of each index\n"
            << "  --wait SECONDS  wait at most this long while another program writes the\n"
            << "               data folder (default 600; 0: do not wait)\n"
            << "  --help       this text\n"
            << "  --version    the version\n\n"
            << "Exit status: 0 when every file was imported, 1 when any was refused or the\n"
            << "report could not be written to standard output.\n";
}

// Whatever was said on standard output must have reached it: a report that went
// nowhere (a full disk, a closed pipe) is a failure of the run.
int Finish(int code) {
  errno = 0;
  std::cout.flush();
  if (std::cout.fail()) {
    const int error = errno;
    std::cerr << "chartimport: standard output cannot be written"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return 1;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  turfbook::chartimport::ImportOptions options;
  options.data_folder = turfbook::ReadUserEnvironment().DataFolder();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Help();
      return Finish(0);
    } else if (a == "--version") {
      std::cout << "chartimport " << turfbook::platform::ProjectVersion() << "\n";
      return Finish(0);
    } else if (a == "--rebuild") {
      options.rebuild = true;
    } else if (a == "--data") {
      if (++i >= argc) {
        std::cerr << "chartimport: --data needs a folder\nUsage: " << kUsage << "\n";
        return 2;
      }
      options.data_folder = argv[i];
      if (options.data_folder.empty()) {
        std::cerr << "chartimport: --data needs a folder, not an empty text\nUsage: " << kUsage << "\n";
        return 2;
      }
    } else if (a == "--wait") {
      char* end = nullptr;
      const double seconds = ++i < argc ? std::strtod(argv[i], &end) : -1;
      if (i >= argc || end == argv[i] || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        std::cerr << "chartimport: --wait needs a number of seconds\nUsage: " << kUsage << "\n";
        return 2;
      }
      options.wait_seconds = seconds;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "chartimport: unknown option " << a << "\nUsage: " << kUsage << "\n";
      return 2;
    } else {
      options.paths.push_back(a);
    }
  }
  if (options.paths.empty() && !options.rebuild) {
    std::cerr << "chartimport: no chart file or folder given\nUsage: " << kUsage << "\n";
    return 2;
  }
  if (options.data_folder.empty() || options.data_folder.back() != '/') options.data_folder += '/';
  options.progress = turfbook::platform::IsTerminal(turfbook::platform::kStandardOutput);
  try {
    return Finish(turfbook::chartimport::RunImport(options, std::cout, std::cerr));
  } catch (const std::bad_alloc&) {
    std::cerr << "chartimport: there is not enough memory for the import; nothing was changed\n";
  } catch (const std::exception& e) {
    std::cerr << "chartimport: " << e.what() << "; nothing was changed\n";
  }
  return 1;
}
