// SPDX-License-Identifier: MIT
// What the benchmarks share: running a program with its standard streams redirected,
// and the full-scale sample database, written once into bench-data/ of the folder
// they run in (TURFBOOK_BENCH_DATA names another).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace turfbook::bench {

// In a child about to exec: standard input from /dev/null, output and errors to log.
inline void RedirectOutput(const std::string& log) {
  const int i = open("/dev/null", O_RDONLY);
  const int o = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(i, 0);
  dup2(o, 1);
  dup2(o, 2);
}

// In a child: runs args[0] with args in its place; ends the child with 127 when it
// cannot.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Runs args[0] with args, standard input from `in`, standard output (and error, when
// errors_too) to `out`. Its exit code, or -1 when it did not exit; its peak memory in
// MB into *peak_mb when asked.
inline int RunProgram(const std::vector<std::string>& args, const std::string& in,
                      const std::string& out, bool errors_too = false, double* peak_mb = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    int i = open(in.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(i, 0);
    dup2(o, 1);
    if (errors_too) dup2(o, 2);
    ExecProgram(args);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (peak_mb) *peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::filesystem::path BenchDataFolder() {
  const char* env = std::getenv("TURFBOOK_BENCH_DATA");
  return env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "bench-data";
}

// The folder of the full sample database (seed 1, today 2026-12-01), written with
// sampledb the first time.
inline std::filesystem::path FullDatabase(const std::string& sampledb) {
  const std::filesystem::path base = BenchDataFolder();
  const std::filesystem::path dir = base / "full";
  if (!std::filesystem::exists(dir / "CHART.MAP")) {
    std::filesystem::create_directories(base);
    const std::string log = (base / "sampledb.log").string();
    if (RunProgram({sampledb, "--scale", "full", "--seed", "1", "--today", "2026-12-01", dir.string()},
                   "/dev/null", log, true) != 0)
      throw std::runtime_error("sampledb failed; see " + log);
  }
  return dir;
}

// A home folder beside the database whose program data folder is the database (a
// link to it), with the desktop folder the program expects.
inline std::filesystem::path TurfbookHome(const std::filesystem::path& database) {
  const std::filesystem::path home = database.parent_path() / "turfbook-home";
  std::filesystem::create_directories(home / "AshbyDaleData" / "Turfbook");
  std::filesystem::create_directories(home / "Desktop");
  const std::filesystem::path data = home / "AshbyDaleData" / "Turfbook" / "Data";
  if (!std::filesystem::exists(data)) std::filesystem::create_directory_symlink(std::filesystem::absolute(database), data);
  return home;
}

}  // namespace turfbook::bench
