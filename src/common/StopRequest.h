// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace varnetta {

// Ends the work on a recording once a stop is requested. It is the one way
// every stage stops: reading the recording's samples throws it (the
// channels opened with the request test it at every block), so no decoding
// loop tests the request itself; a stage that is about to act on what it
// read tests it first. Each stage catches it where it can say what it was
// doing, and the driver where the recording ends.
class StoppedReading : public std::exception {
 public:
  const char* what() const noexcept override { return "the reading was stopped"; }
};

// The recording could no longer be read where it was loaded from (cut short,
// removed or failing since it was opened). It ends the work as a stop does,
// so every stage notes what it was doing; the driver then marks the
// recording incomplete, with where and why, and the queue goes on.
class ReadingFailed : public StoppedReading {
 public:
  ReadingFailed(std::int64_t frame, std::string reason) : frame_(frame), reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }
  // The first frame that could not be read.
  std::int64_t Frame() const { return frame_; }
  // The system's words for it, such as "Input/output error".
  const std::string& Reason() const { return reason_; }

 private:
  std::int64_t frame_;
  std::string reason_;
};

// Asks the work to end: set once, by any thread.
class StopRequest {
 public:
  void Request() { requested_.store(true); }
  bool IsRequested() const { return requested_.load(); }
  void ThrowIfRequested() const {
    if (IsRequested()) throw StoppedReading();
  }

 private:
  std::atomic<bool> requested_{false};
};

}  // namespace varnetta
