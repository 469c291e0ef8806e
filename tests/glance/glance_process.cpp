// SPDX-License-Identifier: MIT
#include "glance_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts the program under test with fork and execve, then feeds it and collects its output
// through one poll loop. The constructor wires the descriptors and sets the deadline that Pump's
// waits share. Input queues in pending_input_, and Pump sends it while gathering both outputs in
// result_. Finish comes last, because it reaps the child and resets pid_; without it the
// destructor kills and reaps.
extern char** environ;

namespace turfbook::testing {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

bool IsLocaleOrToday(const std::string& entry) {
  const std::string name = entry.substr(0, entry.find('='));
  return name == "LANG" || name == "LANGUAGE" || name == "TURFBOOK_TODAY" ||
         name.rfind("LC_", 0) == 0;
}

// The default date goes in first, so a TURFBOOK_TODAY in options.env overwrites it, and of two
// equal names the last value wins.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::pair<std::string, std::string>> added = {{"TURFBOOK_TODAY", "2020-01-26"}};
  for (const auto& [name, value] : options.env) {
    bool replaced = false;
    for (auto& a : added)
      if (a.first == name) {
        a.second = value;
        replaced = true;
      }
    if (!replaced) added.emplace_back(name, value);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (IsLocaleOrToday(entry)) continue;
    bool overridden = false;
    // The '=' keeps whole names apart: an added HOME drops HOME=/root but leaves HOMEPAGE=x.
    for (const auto& a : added) overridden |= entry.rfind(a.first + "=", 0) == 0;
    if (!overridden) env.push_back(entry);
  }
  for (const auto& [name, value] : added) env.push_back(name + "=" + value);
  return env;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

GlanceProcess::GlanceProcess(const ProcessOptions& options) {
  // A child that stops reading must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  deadline_ = std::chrono::steady_clock::now() + kDeadline;

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int master = -1;
  int slave = -1;
  if (options.stdout_terminal || options.stdin_terminal) {
    struct termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) Fail("openpty");
  }
  // Close-on-exec drops the original ends at execve, while the dup2 copies survive. A child still
  // holding the write end of its own input pipe would not see the end of input.
  if (!options.stdin_terminal && ::pipe2(in_pipe, O_CLOEXEC) != 0) Fail("pipe");
  if (!options.stdout_terminal && ::pipe2(out_pipe, O_CLOEXEC) != 0) Fail("pipe");
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) Fail("pipe");

  std::vector<std::string> args = {GLANCE_PATH};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    ::dup2(options.stdin_terminal ? slave : in_pipe[0], STDIN_FILENO);
    ::dup2(options.stdout_terminal ? slave : out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
    if (!options.working_folder.empty() && ::chdir(options.working_folder.c_str()) != 0) _exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    // 127 here and 126 above reach the test as exit_code.
    _exit(127);
  }

  // With a slave copy still open here, the master would not report the child's end, and Pump would
  // wait out the deadline.
  if (slave >= 0) ::close(slave);
  if (options.stdin_terminal) {
    in_fd_ = master;
  } else {
    ::close(in_pipe[0]);
    in_fd_ = in_pipe[1];
  }
  if (options.stdout_terminal) {
    // With both terminal options set, in_fd_ and out_fd_ are now equal, which the other methods
    // take as the sign of a shared terminal.
    out_fd_ = master;
    out_is_terminal_ = true;
  } else {
    ::close(out_pipe[1]);
    out_fd_ = out_pipe[0];
  }
  if (master >= 0 && !options.stdout_terminal && !options.stdin_terminal) ::close(master);
  ::close(err_pipe[1]);
  err_fd_ = err_pipe[0];
  // A blocking write of more than the pipe holds could stall while the child itself waits for its
  // output to be read.
  SetNonBlocking(in_fd_);
  SetNonBlocking(out_fd_);
  SetNonBlocking(err_fd_);
}

GlanceProcess::~GlanceProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (in_fd_ >= 0 && in_fd_ != out_fd_) ::close(in_fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

void GlanceProcess::Write(const std::string& bytes) {
  pending_input_ += bytes;
  Pump(false, nullptr, 0);
}

void GlanceProcess::CloseInput() {
  Pump(false, nullptr, 0);
  // A terminal stays open for the output; the program gets its end of input from
  // the empty line the test sends.
  if (in_fd_ >= 0 && in_fd_ != out_fd_) {
    ::close(in_fd_);
    in_fd_ = -1;
    pending_input_.clear();
  }
}

bool GlanceProcess::ReadUntil(const std::string& text) {
  return Pump(false, &text, 0);
}

// Three modes: until_end runs until both outputs close, wanted until the text arrives, and neither
// until pending_input_ is empty. Each reads both outputs, so a talkative child does not block.
bool GlanceProcess::Pump(bool until_end, const std::string* wanted, size_t search_from) {
  const bool writing_only = !until_end && wanted == nullptr;
  while (true) {
    if (wanted && result_.out.find(*wanted, search_from) != std::string::npos) return true;
    if (writing_only && pending_input_.empty()) return true;
    if (until_end && out_fd_ < 0 && err_fd_ < 0) return true;
    if (!until_end && wanted && out_fd_ < 0) return false;

    std::vector<pollfd> fds;
    // Asking for POLLOUT with nothing to send would make poll return at once, over and over.
    const bool can_write = in_fd_ >= 0 && !pending_input_.empty();
    if (can_write && in_fd_ != out_fd_) fds.push_back({in_fd_, POLLOUT, 0});
    if (out_fd_ >= 0)
      fds.push_back({out_fd_, static_cast<short>(POLLIN | (can_write && in_fd_ == out_fd_ ? POLLOUT : 0)), 0});
    if (err_fd_ >= 0) fds.push_back({err_fd_, POLLIN, 0});
    if (fds.empty()) return wanted == nullptr;

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    // Counted from construction: after 59.5 s about 500 ms are left for poll. A poll that times
    // out leaves every revents 0 and comes back here.
    if (left.count() <= 0) {
      result_.hung = true;
      ::kill(pid_, SIGKILL);
      return false;
    }
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("poll");

    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if ((p.revents & POLLOUT) && p.fd == in_fd_) {
        ssize_t w = ::write(in_fd_, pending_input_.data(), pending_input_.size());
        if (w > 0) {
          // A write may take only part: of 100000 bytes queued, 65536 taken leave 34464 for the
          // next round.
          pending_input_.erase(0, static_cast<size_t>(w));
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          // The child closed its input (or ended): the rest is not read.
          pending_input_.clear();
        }
      }
      // A hang-up can come with bytes still buffered, so the end is taken from read, not from
      // revents.
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        if (p.fd != out_fd_ && p.fd != err_fd_) continue;
        char buffer[65536];
        ssize_t r = ::read(p.fd, buffer, sizeof buffer);
        if (r > 0) {
          (p.fd == out_fd_ ? result_.out : result_.err).append(buffer, static_cast<size_t>(r));
        } else if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
          // The end of a pipe, or EIO once the terminal's other side is closed.
          if (p.fd == out_fd_) {
            if (in_fd_ == out_fd_) in_fd_ = -1;
            ::close(out_fd_);
            out_fd_ = -1;
          } else {
            ::close(err_fd_);
            err_fd_ = -1;
          }
        }
      }
    }
  }
}

ProcessResult GlanceProcess::Finish(const std::string& input) {
  pending_input_ += input;
  // A pipe must be closed for the child to see the end of its input. A shared terminal stays open,
  // and the last Pump sends the input.
  if (in_fd_ != out_fd_) {
    Pump(false, nullptr, 0);
    CloseInput();
  }
  Pump(true, nullptr, 0);
  // Pump has already sent SIGKILL. The result keeps exit_code -1 and signal 0, so hung alone marks
  // this case.
  if (result_.hung) {
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return result_;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  return result_;
}

ProcessResult RunGlance(const ProcessOptions& options, const std::string& input) {
  GlanceProcess process(options);
  return process.Finish(input);
}

}  // namespace turfbook::testing
