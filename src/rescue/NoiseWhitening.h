// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rescue/SampleWindow.h"
#include "rescue/SlotModel.h"

namespace varnetta {

// A filter that makes the noise about a reading white: it weighs each
// frequency by the inverse of the noise there, and drops those where the
// noise outweighs the signal. Lossy coding leaves noise that follows the
// signal's own spectrum, loud at some frequencies and faint at others; a
// choice weighed against it counts the faint frequencies most.
struct Whitening {
  std::vector<double> taps;  // symmetric about the middle one
  std::int32_t HalfLength() const { return static_cast<std::int32_t>(taps.size() / 2); }
};

// Measures the spectra of the model and of what is left of the signal
// without it over the slots [firstSlot, endSlot), and makes the filter from
// them; none when the stretch is too short or the noise outweighs the signal
// everywhere.
std::optional<Whitening> MeasureWhitening(SampleWindow& window, const SlotModel& model, std::int64_t firstSlot,
                                          std::int64_t endSlot);

}  // namespace varnetta
