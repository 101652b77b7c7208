// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/DecodedFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "audio/SampleFormat.h"

namespace varnetta {

namespace {

// Samples of all channels decoded at once.
constexpr std::size_t kBlockSamples = std::size_t{1} << 18;

// The doubles a library gives of companded samples: their 16-bit values over 0x8000.
constexpr double kCompandedScale = 32768.0;

// One channel's samples, every `stride`-th from sample on, as values.
template <typename Sample, typename Value>
void Gather(const Sample* sample, std::size_t stride, std::span<double> out, Value value) {
  for (double& x : out) {
    x = value(*sample);
    sample += stride;
  }
}

}  // namespace

DecodedFormat::DecodedFormat(Storage storage, int integerBits, int channels)
    : channels_(static_cast<std::size_t>(std::max(channels, 1))),
      blockFrames_(std::max<std::size_t>(1, kBlockSamples / channels_)),
      bits_(integerBits),
      storage_(storage) {}

void DecodedFormat::Convert(const DecodedBlock& block, std::size_t first, std::size_t channel,
                            std::span<double> out) const {
  const std::size_t at = first * channels_ + channel;
  switch (storage_) {
    case Storage::Signed16: {
      const std::array<double, 65536>& values = Signed16Values();
      Gather(block.shorts.data() + at, channels_, out, [&](short x) { return values[static_cast<std::uint16_t>(x)]; });
      return;
    }
    case Storage::Companded:
      Gather(block.shorts.data() + at, channels_, out, [](short x) { return x / kCompandedScale; });
      return;
    case Storage::Integer: {
      const int shift = 32 - bits_;
      const double fullScale = FullScale(bits_);
      Gather(block.integers.data() + at, channels_, out, [&](int x) { return (x >> shift) / fullScale; });
      return;
    }
    case Storage::Floating:
      // Later stages average and compare samples: none may be other than finite.
      Gather(block.doubles.data() + at, channels_, out, [](double x) { return std::isfinite(x) ? x : 0.0; });
      return;
  }
}

}  // namespace varnetta
