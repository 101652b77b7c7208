// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileQueue.h"

#include <utility>

namespace varnetta {

// Each operation holds the recursive mutex only for its own body, so Push from one thread and
// PopFront from another never touch the deque at once.
void FileQueue::Push(QueuedInput input) {
  std::lock_guard lock(lock_);
  inputs_.push_back(std::move(input));
}

std::optional<QueuedInput> FileQueue::PopFront() {
  std::lock_guard lock(lock_);
  // The emptiness check and the removal share one lock, so two callers never both take the last
  // recording.
  if (inputs_.empty()) return std::nullopt;
  QueuedInput input = std::move(inputs_.front());
  inputs_.pop_front();
  return input;
}

std::size_t FileQueue::Size() const {
  std::lock_guard lock(lock_);
  return inputs_.size();
}

}  // namespace varnetta
