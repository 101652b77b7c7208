// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <exception>

namespace varnetta {

// Asks the work to end: set once, by any thread; the long stages test it
// between their steps and end early.
class StopRequest {
 public:
  void Request() { requested_.store(true); }
  bool IsRequested() const { return requested_.load(); }

 private:
  std::atomic<bool> requested_{false};
};

// Ends the reading of a recording's samples once a stop is requested: the
// sample windows throw it when they move on, so that the parsers' loops need
// not test the request themselves. Caught where the work on the recording
// ends.
class StoppedReading : public std::exception {
 public:
  const char* what() const noexcept override { return "the reading was stopped"; }
};

}  // namespace varnetta
