// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnetta {

// The settings file on the file system, where there is no registry. Every
// reason given is English, with "it" for the settings file itself.

struct SmallFile {
  std::optional<std::string> contents;  // the whole file; nothing when it could not be had
  std::string whyNot;                   // then why not
};
// Reads the regular file at path (through symbolic links) when it has at
// most maxBytes bytes.
SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

// Whether a save may follow a symbolic link: only when the link and what it
// leads to both belong to the user running the program, so that a privileged
// run in someone's config folder writes nowhere that user could not.
enum class LinkTrust { Followed, LinkOfAnotherUser, TargetOfAnotherUser };
LinkTrust TrustInLink(uid_t linkOwner, uid_t targetOwner, uid_t runningUser);

// Makes `file`, in folders under `top` (the config home), hold exactly
// contents. On the way from `top` down to the file a symbolic link is
// followed only as TrustInLink allows and only to something that is there; a
// missing folder is made, never at the end of a link. Then the file is
// - created when nothing is there;
// - left as it is when it is not a regular file or is read-only (none of
//   its permission bits allows writing, whoever runs the program);
// - written in place when it has more than one name (hard links), so that
//   every name sees the new content, after a backup copy of the old content
//   into <file>.bak beside it (the old content is put back when the writing
//   fails);
// - otherwise replaced atomically by a new file with its permissions, so
//   that it holds either its old or its new content, never a part.
// Nothing when that is done, otherwise why not; no temporary file is left.
std::optional<std::string> SaveSettingsFile(const std::filesystem::path& top, const std::filesystem::path& file,
                                            std::string_view contents);

}  // namespace varnetta
