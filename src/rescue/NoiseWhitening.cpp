// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/NoiseWhitening.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "common/PortableMath.h"
#include "dsp/Fourier.h"
#include "rescue/Tuning.h"

namespace varnetta {

namespace {

// Periodic Hann window: 0 at i=0 and 1 at i=length/2.
double Hann(std::size_t i, std::size_t length) {
  return 0.5 - 0.5 * Cosine(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
}

// Power spectra summed over all segments, one value per frequency bin.
struct Spectra {
  std::vector<double> window;  // the Hann window of a segment
  std::vector<double> recorded;
  std::vector<double> signal;  // the model's
  std::vector<double> noise;
  std::size_t segments = 0;
};

// Adds one segment's spectra: the model at the amplitude that fits the
// signal best, and the rest.
void AddSegment(SampleWindow& window, const SlotModel& model, const SlotLine& line, std::int32_t first,
                Spectra& spectra) {
  const std::size_t length = spectra.window.size();
  std::vector<double> fitted(length, 0.0);
  model.Render(line, first, fitted);
  std::vector<double> samples(length);
  double cross = 0.0, energy = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    samples[i] = window.At(first + static_cast<double>(i));
    cross += samples[i] * fitted[i];
    energy += fitted[i] * fitted[i];
  }
  // A segment whose rendered model has no energy is skipped and not counted.
  if (!(energy > 0.0)) return;
  // Least-squares gain of the model against the samples: if the samples are exactly twice the
  // model, cross is 2*energy, the amplitude is 2 and the rest is zero.
  const double amplitude = cross / energy;
  std::vector<std::complex<double>> recorded(length), part(length), rest(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double weight = spectra.window[i];
    recorded[i] = weight * samples[i];
    part[i] = weight * amplitude * fitted[i];
    // The rest is taken in time, before the transforms, so its spectrum is the residual's own.
    rest[i] = recorded[i] - part[i];
  }
  Fourier(recorded, false);
  Fourier(part, false);
  Fourier(rest, false);
  for (std::size_t k = 0; k < length; ++k) {
    spectra.recorded[k] += std::norm(recorded[k]);
    spectra.signal[k] += std::norm(part[k]);
    spectra.noise[k] += std::norm(rest[k]);
  }
  ++spectra.segments;
}

// Weighs the frequencies where the model has something to say and the
// recording holds it: where it holds far less than the model, the channel
// cut that band off (a lossy coder's low-pass), and what is left there is
// the model's own, not noise.
Whitening FilterFrom(const Spectra& spectra) {
  const std::size_t length = spectra.signal.size();
  // The signal spectrum must be non-empty, since std::max_element is dereferenced.
  const double loudest = *std::max_element(spectra.signal.begin(), spectra.signal.end());
  std::vector<std::complex<double>> response(length);
  for (std::size_t k = 0; k < length; ++k) {
    const bool said = spectra.signal[k] > kModelFloor * loudest;
    const bool held = spectra.recorded[k] > kCutOff * spectra.signal[k];
    // Kept bins get the inverse noise amplitude; every other bin gets zero.
    response[k] = said && held && spectra.noise[k] > 0.0 ? 1.0 / std::sqrt(spectra.noise[k]) : 0.0;
  }
  Fourier(response, true);
  Whitening whitening;
  // A filter of 2*half+1 taps centred on lag zero. For length 64, half is 16 and there are 33
  // taps: j=0 reads index 48 (lag -16), j=16 reads index 0, and j=32 reads index 16.
  const std::size_t half = length / 4;
  whitening.taps.resize(2 * half + 1);
  for (std::size_t j = 0; j <= 2 * half; ++j) {
    const std::size_t at = (j + length - half) % length;
    // Hann(j, 2*half) is zero at both end taps, which tapers the truncated response.
    whitening.taps[j] = response[at].real() * Hann(j, 2 * half);
  }
  return whitening;
}

}  // namespace

std::optional<Whitening> MeasureWhitening(SampleWindow& window, const SlotModel& model, std::int64_t firstSlot,
                                          std::int64_t endSlot) {
  const SlotLine middle = model.LineAround((firstSlot + endSlot) / 2);
  if (!(middle.period > 0.0)) return std::nullopt;
  // The segment length is the smallest power of two spanning kSpectrumPeriods periods of the line
  // at the middle slot.
  const std::size_t length = PowerOfTwoAtLeast(static_cast<std::size_t>(std::ceil(kSpectrumPeriods * middle.period)));
  const auto first = static_cast<std::int32_t>(std::ceil(middle.StartOf(firstSlot)));
  // `last` is the latest segment start whose segment still ends by the start of endSlot.
  const auto last = static_cast<std::int32_t>(middle.StartOf(endSlot)) - static_cast<std::int32_t>(length);
  if (last <= first) return std::nullopt;
  // Counts the half-overlapping segments that fit. For example, with last-first=256 and length
  // 128, room is 256/64+1=5.
  const std::size_t room = static_cast<std::size_t>(last - first) / (length / 2) + 1;
  if (room < kMinSegments) return std::nullopt;
  const std::size_t count = std::min(room, kMaxSegments);
  const double step = static_cast<double>(last - first) / static_cast<double>(count - 1);
  Spectra spectra{{}, std::vector<double>(length, 0.0), std::vector<double>(length, 0.0), std::vector<double>(length, 0.0), 0};
  for (std::size_t i = 0; i < length; ++i) spectra.window.push_back(Hann(i, length));
  for (std::size_t s = 0; s < count; ++s) {
    // The segment starts are spread evenly from `first` to `last` inclusive.
    const std::int32_t at = first + static_cast<std::int32_t>(std::lround(step * static_cast<double>(s)));
    // The line is fitted again around each segment's middle, so the rendered model follows the
    // local timing.
    const SlotLine line = model.LineAround(SlotModel::SlotAt(middle, at + static_cast<double>(length) / 2));
    if (line.period > 0.0) AddSegment(window, model, line, at, spectra);
    window.Forget(at);
  }
  // Segments skipped for a zero period or zero energy can bring the count below the minimum.
  if (spectra.segments < kMinSegments) return std::nullopt;
  Whitening whitening = FilterFrom(spectra);
  // All-zero taps mean no bin was both said and held, so no filter is returned.
  if (std::all_of(whitening.taps.begin(), whitening.taps.end(), [](double t) { return t == 0.0; })) return std::nullopt;
  return whitening;
}

}  // namespace varnetta
