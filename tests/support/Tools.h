// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace varnetta::testing {

// True when the program is on PATH.
inline bool ToolIsInstalled(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command that makes a file; fails the test, showing the
// command's error output, when it does not succeed.
inline void RunTool(const std::string& command, const std::filesystem::path& log) {
  const std::string logged = command + " 2>" + log.string();
  ASSERT_EQ(std::system(logged.c_str()), 0) << command << "\n" << std::ifstream(log).rdbuf();
}

}  // namespace varnetta::testing
