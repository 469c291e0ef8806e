// SPDX-License-Identifier: MIT
// chartimport run as a process, as a user runs it: "today" 2020-01-26, its output
// caught in files.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "folder_bytes.h"
#include "glance/glance_process.h"
#include "support/temp_dir.h"

namespace turfbook::testing {

struct RunOptions {
  std::string stdout_path;     // standard output goes there (a device, say) instead of a file
  uint64_t address_space = 0;  // the process's memory limit, when not 0
  const char* preload = nullptr;  // a library loaded into the program first (LD_PRELOAD)
};

// chartimport running with args, "today" 2020-01-26, its output into files.
class ImportProcess {
 public:
  explicit ImportProcess(std::vector<std::string> args, const RunOptions& options = {})
      : out_(options.stdout_path.empty() ? (io_.path() / "out").string() : options.stdout_path),
        err_((io_.path() / "err").string()),
        own_out_(options.stdout_path.empty()) {
    args.insert(args.begin(), CHARTIMPORT_PATH);
    pid_ = fork();
    if (pid_ == 0) {
      const int o = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = ::open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      setenv("TURFBOOK_TODAY", "2020-01-26", 1);
      if (options.address_space > 0) {
        const rlimit limit{options.address_space, options.address_space};
        setrlimit(RLIMIT_AS, &limit);
      }
      if (options.preload) {
        setenv("LD_PRELOAD", options.preload, 1);
        // A sanitizer runtime then no longer comes first, which it would otherwise refuse.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ImportProcess() {
    if (pid_ > 0) Finish();
  }

  bool Running() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == 0) return pid_ > 0;
    pid_ = 0;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  // What it has written to standard error so far.
  std::string ErrorsSoFar() const { return FileText(err_); }
  ProcessResult Finish() {
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = 0;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ProcessResult r;
    r.exit_code = exit_code_;
    if (own_out_) r.out = FileText(out_);
    r.err = FileText(err_);
    return r;
  }

 private:
  TempDir io_;
  std::string out_, err_;
  bool own_out_;  // out_ is a file of the test's, not a device
  pid_t pid_ = 0;
  int exit_code_ = -1;
};

inline ProcessResult Import(std::vector<std::string> args) { return ImportProcess(std::move(args)).Finish(); }

}  // namespace turfbook::testing
