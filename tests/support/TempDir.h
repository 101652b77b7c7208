// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/PathText.h"

namespace varnetta::testing {

// Makes a new directory with a random name that starts with prefix under the
// system's temporary directory; empty when none could be made.
inline std::filesystem::path MakeFreshTempDir(std::string_view prefix) {
  constexpr int kAttempts = 100;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::temp_directory_path(error);
    path /= std::string(prefix) + std::to_string(random());
    if (!error && std::filesystem::create_directory(path, error)) return path;
  }
  return {};
}

// A fresh directory under the system's temporary directory, removed with
// everything in it (read-only parts included) when the test ends.
class TempDir {
 public:
  TempDir() : path_(MakeFreshTempDir("varnetta-test-")) {}
  ~TempDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / PathFromUtf8(name); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every name in the directory with the file's content ("<dir>" for a
// directory, "<link> target" for a link), sorted by name.
inline std::vector<std::pair<std::string, std::string>> DirectoryContents(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string content;
    if (entry.is_symlink()) {
      content = "<link> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      content = "<dir>";
    } else {
      content = ReadFileBytes(entry.path());
    }
    contents.emplace_back(entry.path().filename().string(), std::move(content));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

}  // namespace varnetta::testing
