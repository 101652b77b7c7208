// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace varnetta {

namespace {

// The message for an errno value, taken from std::generic_category.
std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) {
  // Without blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    openFailure_ = ErrorText(errno);
    return;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    openFailure_ = ErrorText(errno);
  } else if (S_ISDIR(status.st_mode)) {
    openFailure_ = ErrorText(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    openFailure_ = kNotARegularFile;
  }
  // Each refusal closes the descriptor again, so handle_ stays kNotOpen and IsOpen() is false.
  if (!openFailure_.empty()) {
    ::close(descriptor);
    return;
  }
  handle_ = descriptor;
  // The size is taken once, here; Size() does not follow a file that grows or shrinks later.
  size_ = status.st_size;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

ReadExtent ReadOnlyFile::ReadAt(std::int64_t position, std::span<std::uint8_t> out) const {
  ReadExtent extent;
  // A closed file or a negative position reads nothing and gives no failure text.
  if (!IsOpen() || position < 0) return extent;
  // pread may return fewer bytes than were asked for, so it is called again from where it stopped
  // until out is full.
  while (extent.bytes < out.size()) {
    const ssize_t read = ::pread(static_cast<int>(handle_), out.data() + extent.bytes, out.size() - extent.bytes,
                                 static_cast<off_t>(position + static_cast<std::int64_t>(extent.bytes)));
    // A read cut short by a signal before any byte arrived is simply tried again.
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) extent.failure = ErrorText(errno);
    // Zero is the end of the file, so the loop stops with failure empty; callers tell an end from
    // an error by whether failure is empty.
    if (read <= 0) break;
    extent.bytes += static_cast<std::size_t>(read);
  }
  return extent;
}

}  // namespace varnetta
