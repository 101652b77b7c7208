// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rescue/TapeGrammar.h"
#include "rescue/TapeReading.h"
#include "rescue/Tuning.h"

namespace varnetta {
namespace {

constexpr float kSure = 40.0f;  // a bit nobody doubts
constexpr float kNone = std::numeric_limits<float>::infinity();

// The bits of a tape file as the grammar gathers them: header (address,
// length, name), data, checksum, each least significant first.
std::vector<std::uint8_t> FileBits(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(data.size() & 0xFF),
                                     static_cast<std::uint8_t>(data.size() >> 8)};
  for (int i = 0; i < 16; ++i) bytes.push_back('A');
  bytes.insert(bytes.end(), data.begin(), data.end());
  const std::uint16_t checksum = TapeChecksum(data);
  bytes.push_back(static_cast<std::uint8_t>(checksum & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(checksum >> 8));
  std::vector<std::uint8_t> bits;
  for (std::uint8_t byte : bytes) {
    for (int b = 0; b < 8; ++b) bits.push_back(static_cast<std::uint8_t>((byte >> b) & 1));
  }
  return bits;
}

SymbolReading Reading(std::vector<std::uint8_t> bits, float confidence = kSure) {
  SymbolReading reading;
  reading.confidences.assign(bits.size(), confidence);
  reading.bits = std::move(bits);
  ReadAllBits(reading);
  return reading;
}

const std::vector<std::uint8_t> kData = {0x01, 0x80, 0xFF, 0x00, 0x5A};
constexpr std::size_t kFirstDataBit = kHeaderBits;

TEST(TapeReading, ReadsTheFieldsFromTheBits) {
  const SymbolReading reading = Reading(FileBits(01000, kData));
  EXPECT_EQ(reading.record.address, 01000);
  EXPECT_EQ(reading.record.length, kData.size());
  EXPECT_EQ(reading.record.name[0], 'A');
  EXPECT_EQ(reading.data, kData);
  EXPECT_TRUE(reading.checksumMatches);
  EXPECT_EQ(JudgeReading(reading), ReadingVerdict::Good);

  std::vector<std::uint8_t> flipped = FileBits(01000, kData);
  flipped[kFirstDataBit + 3] ^= 1;
  EXPECT_EQ(JudgeReading(Reading(flipped)), ReadingVerdict::BadChecksum);
}

// The verdict on a reading whose checksum matches, by the doubts among its
// bits: the checksum may confirm one doubt in the data, since a single
// wrong bit would have changed it, but neither a coin flip, nor two doubts
// whose errors could cancel in the sum, nor a doubt in the header, which it
// does not cover.
TEST(TapeReading, TheChecksumConfirmsOnlyWhatItCouldHaveCaught) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::size_t, float>> doubts;  // bit, log-likelihood ratio
    ReadingVerdict verdict;
  };
  const std::size_t data = kFirstDataBit;
  const Row rows[] = {
      {"every bit sure", {}, ReadingVerdict::Good},
      {"one doubt in the data at 1 in 20", {{data + 9, 3.0f}}, ReadingVerdict::Good},
      {"one doubt spread over neighbouring bits", {{data + 9, 3.0f}, {data + 10, 3.0f}, {data + 12, 3.0f}},
       ReadingVerdict::Good},
      {"a coin flip in the data", {{data + 9, 0.5f}}, ReadingVerdict::Unsure},
      {"two doubts far apart in the data", {{data + 1, 3.0f}, {data + 30, 3.0f}}, ReadingVerdict::Unsure},
      {"a doubt in the address", {{3, 6.0f}}, ReadingVerdict::Unsure},
      {"a doubt in the name", {{100, 8.0f}}, ReadingVerdict::Unsure},
      {"a slight doubt in the name", {{100, 16.0f}}, ReadingVerdict::Good},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SymbolReading reading;
    reading.bits = FileBits(01000, kData);
    reading.confidences.assign(reading.bits.size(), kSure);
    for (const auto& [bit, confidence] : row.doubts) reading.confidences[bit] = confidence;
    ReadAllBits(reading);
    EXPECT_EQ(JudgeReading(reading), row.verdict)
        << "worst doubt " << reading.worstDoubt << ", unseen error " << reading.unseenError;
  }
}

TEST(TapeReading, BitsWithNothingToWeighAgainstCountAsSure) {
  SymbolReading reading = Reading(FileBits(01000, kData), kNone);
  EXPECT_EQ(reading.expectedErrors, 0.0);
  EXPECT_EQ(JudgeReading(reading), ReadingVerdict::Good);
}

// Three readings of one file, each wrong at a different bit it was unsure
// of: combined bit by bit, the surest reading of each bit gives the file.
// The thresholds of doubt in their two units, held in the order their uses
// need: every bit the trust of a reading counts in a doubt is one that the
// rescoring decides again, and a doubt near an even chance is far from sure.
TEST(TapeReading, TheThresholdsOfDoubtKeepTheirOrder) {
  const auto wrongChance = [](double confidence) { return 1.0 / (1.0 + std::exp(confidence)); };
  EXPECT_LT(wrongChance(kRescoreBelow), kDoubtFloor);
  EXPECT_LT(kDoubtFloor, kMaxDoubt);
  EXPECT_LT(kMaxDoubt, 0.5);
}

TEST(TapeReading, CombinesReadingsBitByBitByConfidence) {
  const std::vector<std::uint8_t> truth = FileBits(02000, kData);
  std::vector<SymbolReading> readings;
  for (std::size_t wrong : {kFirstDataBit + 2, kFirstDataBit + 17, std::size_t{5}}) {
    SymbolReading reading;
    reading.bits = truth;
    reading.bits[wrong] ^= 1;
    reading.confidences.assign(truth.size(), kSure);
    reading.confidences[wrong] = 0.5f;
    ReadAllBits(reading);
    EXPECT_NE(JudgeReading(reading), ReadingVerdict::Good);
    readings.push_back(reading);
  }
  // A reading of another length cannot line up with them.
  readings.push_back(Reading(FileBits(02000, {1, 2})));
  const std::optional<SymbolReading> combined = CombineReadings(readings);
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->bits, truth);
  EXPECT_EQ(combined->record.address, 02000);
  EXPECT_EQ(combined->data, kData);
  EXPECT_EQ(JudgeReading(*combined), ReadingVerdict::Good);

  EXPECT_FALSE(CombineReadings(std::vector<SymbolReading>{readings.front()}));
}

// The symbols of a whole tape file as the decoder hands them over.
std::vector<DecodedSymbol> FileSymbols(const std::vector<std::uint8_t>& bits) {
  std::vector<DecodedSymbol> symbols;
  std::int32_t at = 0;
  const auto add = [&](TapeSymbol symbol, int count = 1) {
    for (int i = 0; i < count; ++i) symbols.push_back({symbol, at += 32, kSure});
  };
  add(TapeSymbol::Zero, 200);
  add(TapeSymbol::Marker);
  add(TapeSymbol::One);
  add(TapeSymbol::Zero, 8);
  add(TapeSymbol::Marker);
  add(TapeSymbol::One);
  for (std::size_t i = 0; i < kHeaderBits; ++i) add(bits[i] != 0 ? TapeSymbol::One : TapeSymbol::Zero);
  add(TapeSymbol::Zero, 8);
  add(TapeSymbol::Marker);
  add(TapeSymbol::One);
  for (std::size_t i = kHeaderBits; i < bits.size(); ++i) add(bits[i] != 0 ? TapeSymbol::One : TapeSymbol::Zero);
  add(TapeSymbol::Finish);
  return symbols;
}

TEST(TapeGrammar, ReadsAWholeFileAndExpectsOnlyWhatMayComeNext) {
  const std::vector<std::uint8_t> bits = FileBits(01000, std::vector<std::uint8_t>(40, 0x33));
  const std::vector<DecodedSymbol> symbols = FileSymbols(bits);
  // Where FileSymbols puts the header's and the data's bits.
  const std::size_t header = 212, data = header + kHeaderBits + 10;
  TapeGrammar grammar;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    SCOPED_TRACE(i);
    const SymbolSet expected = grammar.Expected();
    if (i >= header && i < header + kHeaderBits) {
      // Bits only, until the sync run and marker after the header are in sight.
      EXPECT_FALSE(expected.finish);
      EXPECT_EQ(expected.markers, i - header + 40 >= kHeaderBits);
    } else if (i >= data && i < data + bits.size() - kHeaderBits) {
      EXPECT_FALSE(expected.markers || expected.finish);
    } else {
      EXPECT_TRUE(expected.markers && expected.finish);
    }
    grammar.Take(symbols[i]);
  }
  ASSERT_EQ(grammar.Readings().size(), 1u);
  const SymbolReading& reading = grammar.Readings().front();
  EXPECT_EQ(reading.bits, bits);
  EXPECT_TRUE(reading.checksumMatches);
  EXPECT_EQ(reading.end, symbols.back().end);
}

// The finish must stand where the header's length puts it: a file whose
// data runs one bit short or long is no reading at all.
TEST(TapeGrammar, AFinishOutOfPlaceIsNoReading) {
  const std::vector<std::uint8_t> bits = FileBits(01000, kData);
  for (int change : {-1, +1}) {
    SCOPED_TRACE(change);
    std::vector<std::uint8_t> wrong = bits;
    if (change < 0) wrong.pop_back();
    if (change > 0) wrong.push_back(0);
    TapeGrammar grammar;
    for (const DecodedSymbol& symbol : FileSymbols(wrong)) grammar.Take(symbol);
    EXPECT_TRUE(grammar.Readings().empty());
    ASSERT_NE(grammar.Furthest(), nullptr);
    EXPECT_GE(grammar.Furthest()->stage, GrammarStage::Data);
  }
}

}  // namespace
}  // namespace varnetta
