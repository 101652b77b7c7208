// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tape/TapeFile.h"
#include "tape/TapeFormat.h"

namespace varnetta {

// One tape file read through to its finish impulse: its bits as read, and
// what they say.
struct SymbolReading {
  TapeFile record;  // header, checksum and the positions of its elements
  std::vector<std::uint8_t> data;
  std::int32_t end = 0;  // the sample after the finish impulse
  // The header's, the data's and the checksum's bits in the order read (0 or
  // 1), each with the log-likelihood ratio of its reading (infinite where
  // nothing else could be read).
  std::vector<std::uint8_t> bits;
  std::vector<float> confidences;
  // Of those bits: the expected number read wrong, and the least and the mean
  // ratio.
  double expectedErrors = 0;
  float minConfidence = 0;
  float meanConfidence = 0;
  // Bits read unsure close together are one doubt: the decoder weighed one
  // stretch of signal against another reading of it. The chance that the
  // likeliest doubt was decided wrong, and the chance that the reading is
  // wrong in a way that its checksum and its length cannot show: a wrong bit
  // in the header, which the checksum does not cover, or two wrong doubts in
  // the data, whose errors may cancel in the sum.
  double worstDoubt = 0;
  double unseenError = 0;
  bool checksumMatches = false;
};

// How far a whole reading can be trusted. Good: its checksum matches, none
// of its doubts was near an even chance, and the chance that it is wrong in
// a way its checksum and length cannot show is negligible, so the checksum
// confirms what the bits say rather than decides it. Unsure: its checksum
// matches, but not so. BadChecksum: its checksum fails.
enum class ReadingVerdict { BadChecksum, Unsure, Good };

ReadingVerdict JudgeReading(const SymbolReading& reading);

// The bits of a header, and of the data and checksum after it.
inline constexpr std::size_t kHeaderBits = 8 * kHeaderBytes;
inline constexpr std::size_t kChecksumBits = 8 * kChecksumBytes;

// The header's fields from its bits (least significant first in each byte).
void ReadHeaderBits(std::span<const std::uint8_t> bits, TapeFile& record);

// Fills the reading's header, data, checksum and the summary of its
// confidences from its bits, which hold a whole file's.
void ReadAllBits(SymbolReading& reading);

// The readings of one file from several channels or variants, bit by bit:
// each bit as the reading surest of it read it. Only readings of the same
// length line up bit for bit, so the most numerous group of such is taken;
// none when it has fewer than two.
std::optional<SymbolReading> CombineReadings(std::span<const SymbolReading> readings);

}  // namespace varnetta
