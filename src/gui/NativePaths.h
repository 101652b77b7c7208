// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace varnetta {

// Paths between Qt's strings and the file system's bytes. A name on Linux
// is any bytes; Qt decodes it as UTF-8, with U+FFFD for each byte that is
// not, and encodes that back as other bytes, so a name that is not UTF-8
// does not survive the round trip. Such a name is shown as Qt decodes it and
// opened by its own bytes.

// The path a local URL names, by its bytes: a URL keeps the bytes that are
// not UTF-8 percent-encoded as they are.
std::string NativePathOf(const QUrl& url);

// The files a path that Qt has decoded (as its file chooser gives them)
// stands for: the path itself when something is there under it, otherwise
// each path whose names decode to the same text, in order of name; the path
// itself when none does, for the reader to say that nothing is there.
std::vector<std::string> NativePathsOf(const QString& path);

}  // namespace varnetta
