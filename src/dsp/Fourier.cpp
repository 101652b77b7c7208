// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Fourier.h"

#include <map>
#include <numbers>
#include <utility>

#include "common/PortableMath.h"

namespace varnetta {

// Doubles from 1 until it reaches n: n = 5 goes 1, 2, 4, 8 and returns 8, and n = 8 returns 8.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t power = 1;
  while (power < n) power *= 2;
  return power;
}

namespace {

// e^(-2 pi i k / n) for k below n / 2, made once per size and thread.
const std::vector<std::complex<double>>& Twiddles(std::size_t n) {
  // Each thread has its own cache, so concurrent transforms share no table. An entry is kept for
  // every size ever asked for, for as long as the thread lives.
  thread_local std::map<std::size_t, std::vector<std::complex<double>>> tables;
  std::vector<std::complex<double>>& table = tables[n];
  // An empty table marks a size not yet built. For n below 2 it stays empty, and no butterfly
  // reads it.
  if (table.empty()) {
    for (std::size_t k = 0; k < n / 2; ++k) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
      table.emplace_back(Cosine(angle), Sine(angle));
    }
  }
  return table;
}

}  // namespace

// Iterative radix-2: the values in bit-reversed order, then butterflies of
// growing span.
void Fourier(std::vector<std::complex<double>>& values, bool inverse) {
  const std::size_t n = values.size();
  // Steps j through i's bit-reversed values by adding one from the top bit down. Swapping only
  // when i < j moves each pair once: for n = 8, i = 1 gives j = 4 and i = 3 gives j = 6.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  const std::vector<std::complex<double>>& twiddles = Twiddles(n);
  for (std::size_t span = 2; span <= n; span *= 2) {
    for (std::size_t k = 0; k < span / 2; ++k) {
      // The stage's twiddle e^(-2 pi i k / span) is entry k * n / span of the size-n table. For n
      // = 8, span = 4 and k = 1 it reads entry 2, and k < span / 2 keeps the index below n / 2.
      const std::complex<double> forward = twiddles[k * (n / span)];
      const std::complex<double> twiddle = inverse ? std::conj(forward) : forward;
      for (std::size_t start = 0; start < n; start += span) {
        const std::complex<double> odd = twiddle * values[start + k + span / 2];
        values[start + k + span / 2] = values[start + k] - odd;
        values[start + k] += odd;
      }
    }
  }
  // Only the inverse is scaled, dividing by n once after all stages.
  if (inverse) {
    for (std::complex<double>& v : values) v /= static_cast<double>(n);
  }
}

}  // namespace varnetta
