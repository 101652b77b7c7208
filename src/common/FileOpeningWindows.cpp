// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileOpening.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace varnetta {

std::FILE* OpenForReading(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }

// The C runtime's fopen knows no "x" mode; _wopen's O_EXCL does the same.
std::FILE* CreateNewFile(const std::filesystem::path& path) {
  const int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) _close(descriptor);
  return file;
}

}  // namespace varnetta
