// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <span>

#include "rescue/SampleWindow.h"
#include "rescue/SlotDecoder.h"

namespace varnetta {

// Decides again the bits that a decoding was least sure of, weighing each
// choice against the noise as it is around the reading rather than as if it
// were white: every way of filling a few slots around the doubt with bits is
// tried against the signal, and the best kept. The checksum plays no part.
// Returns the stretches decided again, each with the confidence of its
// choice, for a second decoding to follow; none when nothing was in doubt or
// the noise could not be measured. openWindow gives the signal the decoding
// read, from its start. The bits just before `readEnd`, where the reading
// ended or broke off, are left as read: the finish impulse may be among
// them, read as bits.
SlotGuide RescoreDoubtfulBits(const std::function<SampleWindow()>& openWindow, std::span<const DecodedSymbol> symbols,
                              std::int32_t readEnd);

}  // namespace varnetta
