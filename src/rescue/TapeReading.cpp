// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/TapeReading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "common/PortableMath.h"
#include "rescue/Tuning.h"


namespace varnetta {

namespace {

// Bytes are stored least significant bit first: bits 1,0,1,0,0,0,0,0 at 8*index give 5. Bits must
// hold 8*index+8 entries.
std::uint8_t ByteAt(std::span<const std::uint8_t> bits, std::size_t index) {
  std::uint8_t byte = 0;
  for (std::size_t b = 0; b < 8; ++b) byte = static_cast<std::uint8_t>(byte | (bits[8 * index + b] << b));
  return byte;
}

// The index is in bytes. The word is little-endian from bytes index and index+1, so WordAt(bits,
// 2) reads bytes 2 and 3.
std::uint16_t WordAt(std::span<const std::uint8_t> bits, std::size_t index) {
  return static_cast<std::uint16_t>(ByteAt(bits, index) | (ByteAt(bits, index + 1) << 8));
}

// The chance that a bit read with this log-likelihood ratio is wrong.
double WrongChance(float confidence) { return 1.0 / (1.0 + Exponential(static_cast<double>(confidence))); }

// Two wrong bits leave the end-around sum unchanged only when they sit at
// the same place in their bytes (one chance in 8) and one was read 1 for 0,
// the other 0 for 1 (one in 2).
constexpr double kPairCancels = 1.0 / 16.0;

void SummarizeConfidences(SymbolReading& reading) {
  double sum = 0.0;
  int counted = 0;
  double headerErrors = 0.0;
  // Over the doubts in the data: their sum, and the sum of their squares.
  double doubts = 0.0, doubtSquares = 0.0, doubt = 0.0;
  std::size_t lastDoubtful = 0;
  const auto closeDoubt = [&] {
    doubts += doubt;
    doubtSquares += doubt * doubt;
    reading.worstDoubt = std::max(reading.worstDoubt, doubt);
    doubt = 0.0;
  };
  reading.expectedErrors = 0.0;
  reading.worstDoubt = 0.0;
  reading.minConfidence = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < reading.confidences.size(); ++i) {
    const float confidence = reading.confidences[i];
    // Infinite confidences, where no other reading existed, add nothing to the mean, the errors or
    // the doubts.
    if (!std::isfinite(confidence)) continue;
    sum += confidence;
    ++counted;
    reading.minConfidence = std::min(reading.minConfidence, confidence);
    // Confidence 0 gives 0.5, and ln 9 gives 0.1.
    const double wrong = WrongChance(confidence);
    reading.expectedErrors += wrong;
    if (i < kHeaderBits) {
      headerErrors += wrong;
      reading.worstDoubt = std::max(reading.worstDoubt, wrong);
    } else if (wrong > kDoubtFloor) {
      if (doubt > 0.0 && i - lastDoubtful > kDoubtSpan) closeDoubt();
      doubt = std::max(doubt, wrong);
      lastDoubtful = i;
    }
  }
  // Closes the last doubt; with none open it adds zeros.
  closeDoubt();
  reading.meanConfidence = static_cast<float>(sum / std::max(1, counted));
  // (Σd)² - Σd², halved, sums the products of every pair of doubts: 0.1, 0.2, 0.3 give (0.36 -
  // 0.14) / 2 = 0.11. Header bits count fully.
  reading.unseenError = headerErrors + kPairCancels * (doubts * doubts - doubtSquares) / 2.0;
}

}  // namespace

ReadingVerdict JudgeReading(const SymbolReading& reading) {
  if (!reading.checksumMatches) return ReadingVerdict::BadChecksum;
  // A matching checksum is still Unsure when one doubt, header bits included, or the chance of
  // cancelling pairs is too large.
  const bool sure = reading.worstDoubt <= kMaxDoubt && reading.unseenError <= kMaxUnseenError;
  return sure ? ReadingVerdict::Good : ReadingVerdict::Unsure;
}

// Header layout: address in bytes 0–1, length in bytes 2–3, and kNameBytes name bytes from byte 4.
void ReadHeaderBits(std::span<const std::uint8_t> bits, TapeFile& record) {
  record.address = WordAt(bits, 0);
  record.length = WordAt(bits, 2);
  for (std::size_t i = 0; i < kNameBytes; ++i) record.name[i] = ByteAt(bits, 4 + i);
}

void ReadAllBits(SymbolReading& reading) {
  const std::span<const std::uint8_t> bits(reading.bits);
  ReadHeaderBits(bits, reading.record);
  const std::span<const std::uint8_t> body = bits.subspan(kHeaderBits);
  const std::size_t length = reading.record.length;
  reading.data.resize(length);
  for (std::size_t i = 0; i < length; ++i) reading.data[i] = ByteAt(body, i);
  // The checksum word follows the data directly, so the bits must hold kHeaderBits + 8*(length+2).
  reading.record.checksum = WordAt(body, length);
  reading.checksumMatches = TapeChecksum(reading.data) == reading.record.checksum;
  SummarizeConfidences(reading);
}

std::optional<SymbolReading> CombineReadings(std::span<const SymbolReading> readings) {
  std::map<std::size_t, std::vector<const SymbolReading*>> byLength;
  // Readings are grouped by bit count. The largest group wins, and on a tie the shortest count
  // wins, since the map is sorted and max_element keeps the first maximum.
  for (const SymbolReading& reading : readings) byLength[reading.bits.size()].push_back(&reading);
  const auto group = std::max_element(byLength.begin(), byLength.end(),
                                      [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  if (group == byLength.end() || group->second.size() < 2) return std::nullopt;
  const std::vector<const SymbolReading*>& members = group->second;
  SymbolReading combined = *members.front();
  for (std::size_t i = 0; i < combined.bits.size(); ++i) {
    for (const SymbolReading* other : members) {
      // Each bit is taken from the member that read it with the highest confidence; on a tie the
      // earlier member's reading stays.
      if (other->confidences[i] > combined.confidences[i]) {
        combined.bits[i] = other->bits[i];
        combined.confidences[i] = other->confidences[i];
      }
    }
  }
  // Header, data, checksum match and summary are all worked out again from the combined bits.
  ReadAllBits(combined);
  return combined;
}

}  // namespace varnetta
