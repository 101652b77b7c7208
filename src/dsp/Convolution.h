// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/ChannelProducer.h"

namespace varnetta {

// Causal direct-form convolution of a channel with a kernel of H taps:
//   target[i] = sum over k = 0 .. min(i + 1, H) - 1 of kernel[k] * source[i - k],
// each sum formed in double in increasing k from 0.0 (samples before the
// start count as zero; an empty kernel gives zeros).
//
// Outputs [first, first + out.size()) of it, from source, which holds the
// channel's samples from first - history on: history is min(first, H - 1).
// A source too short for them is refused: nothing is written.
void ConvolveStretch(std::span<const double> kernel, std::span<const double> source, std::size_t history,
                     std::span<double> out);

// A channel convolved with a kernel as it is read.
class ConvolvedChannel final : public ChannelProducer {
 public:
  ConvolvedChannel(std::unique_ptr<ChannelProducer> source, std::span<const double> kernel);
  std::int32_t Length() const override;

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override;

  std::unique_ptr<ChannelProducer> source_;
  std::vector<double> kernel_;
  std::vector<double> scratch_;
};

}  // namespace varnetta
