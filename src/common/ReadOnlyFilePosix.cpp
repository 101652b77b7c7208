// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varnetta {

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) {
  // Without blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return;
  }
  handle_ = descriptor;
  size_ = status.st_size;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

bool ReadOnlyFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  if (!IsOpen() || position < 0) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t read = ::pread(static_cast<int>(handle_), out.data() + done, out.size() - done,
                                 static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    done += static_cast<std::size_t>(read);
  }
  return true;
}

}  // namespace varnetta
