// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Fourier.h"

#include <numbers>
#include <utility>

#include "common/PortableMath.h"

namespace varnetta {

std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t power = 1;
  while (power < n) power *= 2;
  return power;
}

// Iterative radix-2: the values in bit-reversed order, then butterflies of
// growing span.
void Fourier(std::vector<std::complex<double>>& values, bool inverse) {
  const std::size_t n = values.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (std::size_t span = 2; span <= n; span *= 2) {
    const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(span);
    for (std::size_t k = 0; k < span / 2; ++k) {
      const std::complex<double> twiddle(Cosine(angle * static_cast<double>(k)), Sine(angle * static_cast<double>(k)));
      for (std::size_t start = 0; start < n; start += span) {
        const std::complex<double> odd = twiddle * values[start + k + span / 2];
        values[start + k + span / 2] = values[start + k] - odd;
        values[start + k] += odd;
      }
    }
  }
  if (inverse) {
    for (std::complex<double>& v : values) v /= static_cast<double>(n);
  }
}

}  // namespace varnetta
