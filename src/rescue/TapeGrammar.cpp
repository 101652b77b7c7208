// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/TapeGrammar.h"

#include <algorithm>

#include "rescue/Tuning.h"
#include "tape/TapeFormat.h"

namespace varnetta {

bool TapeGrammar::Take(const DecodedSymbol& symbol) {
  const bool zero = symbol.symbol == TapeSymbol::Zero;
  const bool bit = zero || symbol.symbol == TapeSymbol::One;
  const bool marker = symbol.symbol == TapeSymbol::Marker;
  switch (stage_) {
    case GrammarStage::Tuning:
      if (marker && zeros_ >= kMinTuneBits) {
        current_ = {};
        current_.record.tuneStart = runStart_;
        current_.record.tuneEnd = lastEnd_;
        stage_ = GrammarStage::FirstMarker;
      } else {
        Restart(symbol);
      }
      break;
    case GrammarStage::FirstMarker:
    case GrammarStage::SecondMarker:
    case GrammarStage::ThirdMarker:
      if (symbol.symbol != TapeSymbol::One) {
        Fail(symbol);
        break;
      }
      if (stage_ == GrammarStage::FirstMarker) {
        stage_ = GrammarStage::Sync2;
        current_.record.sync2Start = symbol.end;
      } else if (stage_ == GrammarStage::SecondMarker) {
        stage_ = GrammarStage::Header;
        current_.record.headerStart = symbol.end;
      } else {
        stage_ = GrammarStage::Data;
        current_.record.dataStart = symbol.end;
      }
      zeros_ = 0;
      break;
    case GrammarStage::Sync2:
    case GrammarStage::Sync3:
      if (zero) {
        ++zeros_;
      } else if (marker && zeros_ >= kMinSyncBits) {
        const bool second = stage_ == GrammarStage::Sync2;
        (second ? current_.record.sync2End : current_.record.sync3End) = lastEnd_;
        stage_ = second ? GrammarStage::SecondMarker : GrammarStage::ThirdMarker;
      } else {
        Fail(symbol);
      }
      break;
    case GrammarStage::Header:
    case GrammarStage::Data:
      if (!bit || !TakeBit(symbol)) Fail(symbol);
      break;
    case GrammarStage::Finish:
      // Any long impulse confirms the length; noise may shorten the finish.
      if (symbol.symbol == TapeSymbol::Finish || marker) {
        Complete(symbol);
      } else {
        Fail(symbol);
      }
      break;
    case GrammarStage::Done:
      break;
  }
  lastEnd_ = symbol.end;
  return true;
}

// Inside a header or the data only bits are read: a marker in either, or
// a finish in the data before its last bit, is what noise makes of them. The
// sync run and marker after a header may be read as its end comes in sight;
// the finish once the last bit of the checksum is read.
SymbolSet TapeGrammar::Expected() const {
  if (stage_ == GrammarStage::Data) return {.markers = false, .finish = false};
  if (stage_ != GrammarStage::Header) return {};
  return {.markers = current_.bits.size() + kHeaderEndInSight >= kHeaderBits, .finish = false};
}

bool TapeGrammar::Searching() const { return stage_ == GrammarStage::Tuning && zeros_ < kMinTuneBits; }

bool TapeGrammar::TakeBit(const DecodedSymbol& symbol) {
  current_.bits.push_back(symbol.symbol == TapeSymbol::One ? 1 : 0);
  current_.confidences.push_back(symbol.confidence);
  if (current_.bits.size() < kHeaderBits) return true;
  if (current_.bits.size() == kHeaderBits) {
    ReadHeaderBits(current_.bits, current_.record);
    bitsToRead_ = kHeaderBits + 8 * std::size_t{current_.record.length} + kChecksumBits;
    current_.record.sync3Start = symbol.end;
    stage_ = GrammarStage::Sync3;
    return current_.record.length != 0;
  }
  if (current_.bits.size() == bitsToRead_) stage_ = GrammarStage::Finish;
  return true;
}

void TapeGrammar::Complete(const DecodedSymbol& symbol) {
  current_.end = symbol.end;
  ReadAllBits(current_);
  readings_.push_back(std::move(current_));
  current_ = {};
  stage_ = GrammarStage::Tuning;
  zeros_ = 0;
  runStart_ = symbol.end;
}

void TapeGrammar::Fail(const DecodedSymbol& symbol) {
  if (stage_ > furthest_.stage) furthest_ = {stage_, symbol.end};
  stage_ = GrammarStage::Tuning;
  zeros_ = 0;
  Restart(symbol);
}

// Keeps count of the run of 0-bits that the symbol continues or starts, and
// resets what a file's bits have gathered.
void TapeGrammar::Restart(const DecodedSymbol& symbol) {
  if (symbol.symbol == TapeSymbol::Zero) {
    // The decoder's first symbol has no symbol before it to start from.
    if (zeros_ == 0) runStart_ = lastEnd_ >= 0 ? lastEnd_ : symbol.end;
    ++zeros_;
  } else {
    zeros_ = 0;
  }
  current_.bits.clear();
  current_.confidences.clear();
}

}  // namespace varnetta
