// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "app/RecordingInputs.h"

namespace varnetta {

// The recordings waiting for the worker, each with where its outputs go,
// first in first out. Each operation takes the lock for its own duration
// only.
class FileQueue {
 public:
  void Push(QueuedInput input);
  // The recording at the front, removed; nothing when the queue is empty.
  std::optional<QueuedInput> PopFront();
  std::size_t Size() const;

 private:
  mutable std::recursive_mutex lock_;
  std::deque<QueuedInput> inputs_;
};

}  // namespace varnetta
