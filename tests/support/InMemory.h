// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ChannelWindow.h"
#include "common/Signal.h"

namespace varnetta::testing {

// A signal held in memory as the parsers read a channel, for the length of
// one expression: parser.ReadBit(InMemory(samples), bit).
class InMemory {
 public:
  explicit InMemory(SignalView signal) : window_(signal) {}
  operator ChannelWindow&() { return window_; }

 private:
  ChannelWindow window_;
};

}  // namespace varnetta::testing
