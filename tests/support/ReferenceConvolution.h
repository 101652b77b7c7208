// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "common/Signal.h"

namespace varnetta::test {

// The convolution written the plainest way, against which the block-wise
// one is checked: each output sums its taps from 0.0 up, newest sample first.
inline Signal ReferenceConvolve(const std::vector<double>& kernel, const Signal& source) {
  Signal target(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    double sum = 0.0;
    for (std::size_t k = 0; k < kernel.size() && k <= i; ++k) sum += kernel[k] * source[i - k];
    target[i] = sum;
  }
  return target;
}

}  // namespace varnetta::test
