// SPDX-License-Identifier: MIT
// What the import tests compare data folders by: every file's bytes, and an import
// killed at growing moments, which must leave the old database or the new one.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace turfbook::testing {

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = FileText(e.path());
  return files;
}

// Imports `input` (chartimport at `program`) into copies of the database in old_db,
// each killed after a delay growing from 0 until a few runs have finished before the
// kill; every copy must then hold the old database or the new one (new_bytes), and
// both outcomes must occur.
inline void ExpectOldOrNewWhenKilled(const std::filesystem::path& work, const std::filesystem::path& old_db,
                                     const std::map<std::string, std::string>& new_bytes, const char* program,
                                     const std::string& input) {
  namespace fs = std::filesystem;
  const auto old_bytes = FolderBytes(old_db);
  ASSERT_NE(old_bytes, new_bytes);
  int olds = 0, news = 0;
  for (int delay_us = 0; delay_us < 2000000 && news < 3; delay_us = delay_us * 6 / 5 + 200) {
    const fs::path data = work / ("Run" + std::to_string(delay_us)) / "Data";
    fs::create_directories(data.parent_path());
    fs::copy(old_db, data);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("TURFBOOK_TODAY", "2020-01-26", 1);
      execl(program, program, "--data", data.c_str(), input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(static_cast<useconds_t>(delay_us));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto now = FolderBytes(data);
    if (now == old_bytes) ++olds;
    else if (now == new_bytes) ++news;
    else ADD_FAILURE() << "killed after " << delay_us << " us: the data folder holds neither database";
    fs::remove_all(data.parent_path());
  }
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

}  // namespace turfbook::testing
