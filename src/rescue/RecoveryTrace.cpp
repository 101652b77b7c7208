// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/RecoveryTrace.h"

#include <vector>

#include "rescue/SampleWindow.h"

namespace varnetta {

namespace {

// Finish, and any value outside the switch, maps to ImpulseKind::Finish.
ImpulseKind KindOf(TapeSymbol symbol) {
  switch (symbol) {
    case TapeSymbol::Zero: return ImpulseKind::Zero;
    case TapeSymbol::One: return ImpulseKind::One;
    case TapeSymbol::Marker: return ImpulseKind::Marker;
    case TapeSymbol::Finish: break;
  }
  return ImpulseKind::Finish;
}

}  // namespace

// Each impulse runs from the previous symbol's end to this one's. The first symbol has no previous
// end (lastEnd_ is -1), so it gets zero length at its own end. Only zero and one symbols also add
// a bit over the same stretch.
void SymbolTrace::Add(const DecodedSymbol& symbol) {
  const std::int32_t start = lastEnd_ < 0 ? symbol.end : lastEnd_;
  const ImpulseKind kind = KindOf(symbol.symbol);
  measured_.AddImpulse({start, symbol.end - start, kind});
  if (kind == ImpulseKind::Zero || kind == ImpulseKind::One) {
    measured_.AddBit({start, symbol.end, static_cast<std::uint8_t>(kind == ImpulseKind::One ? 1 : 0)});
  }
  lastEnd_ = symbol.end;
}

// Sums the variant's weighted channels over the stretch around stop, one value per sample. It then
// hands that sum, with the stretch's first sample as the offset, to the TraceOf that draws it with
// the measured impulses and bits.
AnalysisTrace TraceOf(ChannelSet& source, const Variant& variant, const SymbolTrace& symbols, std::int32_t stop) {
  const TraceStretch stretch = TraceStretchAround(stop, source.SampleCount());
  std::vector<double> sum(static_cast<std::size_t>(stretch.end - stretch.first));
  std::vector<double> scratch;
  ReadWeightedSum(source, variant.weights, stretch.first, sum, scratch);
  return TraceOf(symbols.Measured(), kRecordingFrame, stretch.first, sum);
}

}  // namespace varnetta
