// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/NativePaths.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varnetta {

namespace {

namespace fs = std::filesystem;

bool SomethingIsThere(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The entries of a folder whose names Qt shows as `shown`.
std::vector<fs::path> EntriesShownAs(const fs::path& folder, const QString& shown) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (QFile::decodeName(QByteArray::fromStdString(entry->path().filename().native())) == shown) {
      entries.push_back(entry->path());
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::string NativePathOf(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::vector<std::string> NativePathsOf(const QString& path) {
  const fs::path wanted = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  if (SomethingIsThere(wanted)) return {wanted.native()};
  // Name by name from the root: each name that is not there as encoded is
  // looked for among the names its folder holds.
  std::vector<fs::path> found{wanted.root_path()};
  for (const fs::path& name : wanted.relative_path()) {
    std::vector<fs::path> further;
    for (const fs::path& folder : found) {
      if (SomethingIsThere(folder / name)) {
        further.push_back(folder / name);
      } else {
        const std::vector<fs::path> entries =
            EntriesShownAs(folder, QFile::decodeName(QByteArray::fromStdString(name.native())));
        further.insert(further.end(), entries.begin(), entries.end());
      }
    }
    found = std::move(further);
  }
  if (found.empty()) return {wanted.native()};
  std::vector<std::string> paths;
  for (const fs::path& file : found) paths.push_back(file.native());
  return paths;
}

}  // namespace varnetta
