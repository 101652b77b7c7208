// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/FileKind.h"

#include <magic.h>

#include <memory>

namespace varnetta {

namespace {

// Lets the cookie be closed on every return from Identify, including after a failed load.
struct MagicCloser {
  void operator()(magic_set* cookie) const { magic_close(cookie); }
};
using Magic = std::unique_ptr<magic_set, MagicCloser>;

std::optional<std::string> Identify(const std::string& path, int flags) {
  const Magic cookie(magic_open(flags));
  // A null path loads libmagic's default database; failing to open the cookie or load it yields
  // none.
  if (!cookie || magic_load(cookie.get(), nullptr) != 0) return std::nullopt;
  const char* text = magic_file(cookie.get(), path.c_str());
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<FileKind> IdentifyFile(const std::string& path) {
  // Each lookup opens its own cookie with its own flags; if either fails, the file gets no kind.
  std::optional<std::string> mimeType = Identify(path, MAGIC_MIME_TYPE);
  std::optional<std::string> description = Identify(path, MAGIC_NONE);
  if (!mimeType || !description) return std::nullopt;
  return FileKind{std::move(*mimeType), std::move(*description)};
}

}  // namespace varnetta
