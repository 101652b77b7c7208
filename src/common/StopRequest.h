// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>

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
