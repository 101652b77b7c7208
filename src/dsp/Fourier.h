// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

namespace varnetta {

// The discrete Fourier transform of the values in place, their count a power
// of two: X(k) = sum x(n) e^(-2 pi i k n / N), or with inverse the sum with
// e^(+2 pi i k n / N) divided by N. The same numbers on every platform: the
// twiddles come from our own sine and cosine, made once per size.
void Fourier(std::vector<std::complex<double>>& values, bool inverse);

// The smallest power of two at least n (1 for n below 2).
std::size_t PowerOfTwoAtLeast(std::size_t n);

}  // namespace varnetta
