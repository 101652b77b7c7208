// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "common/PathText.h"
#include "common/TextFormat.h"
#include "settings/SettingsFileWrites.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

// Names a path in a reason: "it" for the settings file, else the path, with
// its folder as the system resolves it, so that "a/../b" reads "b".
class Naming {
 public:
  explicit Naming(fs::path settingsFile) : settingsFile_(std::move(settingsFile)) {}
  std::string operator()(const fs::path& path) const {
    if (path == settingsFile_) return "it";
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    return Utf8FromPath(error ? path : folder / path.filename());
  }

 private:
  fs::path settingsFile_;
};

// Where a path leads once the symbolic links at its end are followed.
struct Reached {
  fs::path path;  // what is there: no symbolic link
  struct stat status {};
  bool exists = false;  // false only when nothing is at the path itself
};

// Follows the symbolic links at the end of path, as a write to it would,
// each only as TrustInLink allows and only to something that is there;
// otherwise why not.
std::variant<Reached, std::string> FollowTrustedLinks(const fs::path& path, const Naming& naming) {
  // As many links as the kernel follows before it gives up.
  constexpr int kMaxLinks = 40;
  Reached reached{path};
  if (::lstat(path.c_str(), &reached.status) != 0) {
    const int error = errno;
    if (error == ENOENT) return reached;
    return FormatText("cannot look at %s: %s", naming(path).c_str(), std::strerror(error));
  }
  reached.exists = true;
  for (int links = 0; S_ISLNK(reached.status.st_mode); ++links) {
    const std::string link = naming(reached.path);
    if (links == kMaxLinks) return link + " leads through too many levels of symbolic links";
    std::error_code error;
    const fs::path text = fs::read_symlink(reached.path, error);
    if (error) return FormatText("cannot read the symbolic link %s: %s", link.c_str(), error.message().c_str());
    const fs::path next = text.is_absolute() ? text : reached.path.parent_path() / text;
    struct stat nextStatus {};
    if (::lstat(next.c_str(), &nextStatus) != 0) {
      const int lookError = errno;
      if (lookError == ENOENT) {
        return FormatText("%s is a symbolic link to %s, which does not exist", link.c_str(),
                          Utf8FromPath(text).c_str());
      }
      return FormatText("%s is a symbolic link to %s, which cannot be looked at: %s", link.c_str(),
                        Utf8FromPath(text).c_str(), std::strerror(lookError));
    }
    switch (TrustInLink(reached.status.st_uid, nextStatus.st_uid, ::geteuid())) {
      case LinkTrust::LinkOfAnotherUser:
        return FormatText("%s is a symbolic link that belongs to another user (uid %u)", link.c_str(),
                          static_cast<unsigned>(reached.status.st_uid));
      case LinkTrust::TargetOfAnotherUser:
        return FormatText("%s is a symbolic link to %s, which belongs to another user (uid %u)", link.c_str(),
                          Utf8FromPath(text).c_str(), static_cast<unsigned>(nextStatus.st_uid));
      case LinkTrust::Followed: break;
    }
    reached.path = next;
    reached.status = nextStatus;
  }
  return reached;
}

// Makes sure a folder is there, making it when nothing is; nothing when it
// is, otherwise why not.
std::optional<std::string> PrepareFolder(const fs::path& folder, const Naming& naming) {
  const std::variant<Reached, std::string> found = FollowTrustedLinks(folder, naming);
  if (const std::string* whyNot = std::get_if<std::string>(&found)) return *whyNot;
  const Reached& reached = std::get<Reached>(found);
  if (reached.exists) {
    if (S_ISDIR(reached.status.st_mode)) return std::nullopt;
    return naming(reached.path) + " is not a folder";
  }
  // Only the config home may lack its parent folders too.
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return FormatText("cannot make the folder %s: %s", naming(folder).c_str(), error.message().c_str());
  return std::nullopt;
}

bool IsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace

SmallFile ReadSmallFile(const fs::path& path, std::size_t maxBytes) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return {std::nullopt, error.message()};
  if (!fs::is_regular_file(status)) return {std::nullopt, "it is not a regular file"};
  std::string contents(maxBytes + 1, '\0');
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return {std::nullopt, std::strerror(errno)};
  const std::size_t size = std::fread(contents.data(), 1, contents.size(), file);
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readError != 0) return {std::nullopt, std::strerror(readError)};
  if (size > maxBytes) {
    return {std::nullopt, FormatText("it is larger than %u bytes, the most a settings file may hold",
                                     static_cast<unsigned>(maxBytes))};
  }
  contents.resize(size);
  return {std::move(contents), {}};
}

LinkTrust TrustInLink(uid_t linkOwner, uid_t targetOwner, uid_t runningUser) {
  if (linkOwner != runningUser) return LinkTrust::LinkOfAnotherUser;
  if (targetOwner != runningUser) return LinkTrust::TargetOfAnotherUser;
  return LinkTrust::Followed;
}

std::optional<std::string> SaveSettingsFile(const fs::path& top, const fs::path& file, std::string_view contents) {
  const Naming naming(file);
  fs::path folder = top;
  if (std::optional<std::string> whyNot = PrepareFolder(folder, naming)) return whyNot;
  for (const fs::path& part : file.parent_path().lexically_relative(top)) {
    if (part == ".") continue;
    folder /= part;
    if (std::optional<std::string> whyNot = PrepareFolder(folder, naming)) return whyNot;
  }

  const std::variant<Reached, std::string> found = FollowTrustedLinks(file, naming);
  if (const std::string* whyNot = std::get_if<std::string>(&found)) return *whyNot;
  const Reached& reached = std::get<Reached>(found);
  if (!reached.exists) {
    if (const int error = ReplaceAtomically(file, contents, std::nullopt)) {
      return FormatText("cannot create it: %s", std::strerror(error));
    }
    return std::nullopt;
  }
  const std::string called = naming(reached.path);
  if (!S_ISREG(reached.status.st_mode)) return called + " is not a regular file";
  // Decided by the bits: for root every file is writable.
  if (IsReadOnly(reached.status.st_mode)) return called + " is read-only";
  if (reached.status.st_nlink > 1) return WriteInPlaceAfterBackup(reached.path, contents, reached.status, called);
  if (const int error = ReplaceAtomically(reached.path, contents, reached.status.st_mode & 07777)) {
    return FormatText("cannot replace %s: %s", called.c_str(), std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace varnetta
