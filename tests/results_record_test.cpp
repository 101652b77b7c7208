// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "results/RecordTexts.h"

namespace varnetta {
namespace {

// The SignalRead fields not given keep their default values.
constexpr SignalRead Sweep(Decoder decoder, Channels channels, Conditioning conditioning) {
  return {decoder, channels, conditioning};
}

// Deep readings always use the Slots decoder on the raw signal; only the channel and the two flags
// vary.
constexpr SignalRead Deep(Channels channels, bool inverted, bool rescored) {
  return {Decoder::Slots, channels, Conditioning::Raw, inverted, rescored};
}

// Accepts only non-empty ids made of lowercase letters joined by single hyphens, with no hyphen at
// either end, so digits fail. The cast to unsigned char keeps std::islower defined for bytes above
// 0x7F.
bool KebabCase(std::string_view id) {
  if (id.empty() || id.front() == '-' || id.back() == '-') return false;
  for (char c : id) {
    if (!(std::islower(static_cast<unsigned char>(c)) || c == '-')) return false;
  }
  return id.find("--") == std::string_view::npos;
}

// The work log, the JSON report and both front ends name a reading by these.
TEST(RecordTexts, AReadingIsNamedByTheSignalItRead) {
  using enum Decoder;
  using enum Channels;
  using enum Conditioning;
  struct Row {
    SignalRead signal;
    const char* label;
    const char* id;
  };
  const Row rows[] = {
      {Sweep(Edges, Left, Derivative), "Фронты:Левый", "edges-left"},
      {Sweep(Edges, Right, SmoothedDerivative), "Фронты:Правый Г", "edges-right-smoothed"},
      {Sweep(Levels, Mix, Raw), "Уровни:Микс", "levels-mix"},
      {Sweep(Levels, Left, Derivative), "Уровни:Левый Ф", "levels-left-derivative"},
      {Sweep(Levels, Right, SmoothedDerivative), "Уровни:Правый ФГ", "levels-right-derivative-smoothed"},
      {Deep(Mix, false, false), "Микс", "deep-mix"},
      {Deep(Left, true, false), "Левый (инверсия)", "deep-left-inverted"},
      {Deep(Right, true, true), "Правый (инверсия), сомнительные биты сверены со спектром шума",
       "deep-right-inverted-rescored"},
      {{Slots, Several, Raw, false, false, true}, "Сведение прочтений", "deep-combined"},
  };
  // insert reports false for an id already present, which catches two readings sharing one
  // identifier.
  std::set<std::string> ids;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(VariantLabel(row.signal), row.label);
    EXPECT_EQ(VariantId(row.signal), row.id);
    EXPECT_TRUE(KebabCase(VariantId(row.signal)));
    EXPECT_TRUE(ids.insert(VariantId(row.signal)).second) << "two readings share an identifier";
  }
  // In English a sweep keeps its Russian label as it is, while a deep reading's label is wrapped
  // in "deep recovery (...)". In Russian the wrapper is "глубокое восстановление (...)".
  EXPECT_EQ(AnalysisText(rows[0].signal, Language::English), "Фронты:Левый");
  EXPECT_EQ(AnalysisText(rows[6].signal, Language::English), "deep recovery (Левый (инверсия))");
  EXPECT_EQ(AnalysisText(rows[5].signal, Language::Russian), "глубокое восстановление (Микс)");
}

// Every reason a stage can give has its words in both languages and an
// identifier of its own; a good reading has none.
TEST(RecordTexts, EveryStopReasonHasItsWordsAndIdentifier) {
  // None is the reason a good reading carries, and it has neither text nor identifier.
  EXPECT_EQ(StopReasonText(StopReason::None, Language::English), "");
  EXPECT_EQ(StopReasonText(StopReason::None, Language::Russian), "");
  EXPECT_EQ(StopReasonId(StopReason::None), "");
  std::set<std::string_view> ids, english, russian;
  // Walks the reasons from NoTuning to Stopped by integer value, so the ones in between are
  // covered by number. Each must give a distinct kebab-case id and distinct texts in both
  // languages.
  for (int value = static_cast<int>(StopReason::NoTuning); value <= static_cast<int>(StopReason::Stopped); ++value) {
    const auto reason = static_cast<StopReason>(value);
    const std::string_view id = StopReasonId(reason);
    SCOPED_TRACE(std::string(id) + " (" + std::to_string(value) + ")");
    EXPECT_TRUE(KebabCase(id));
    EXPECT_TRUE(ids.insert(id).second);
    EXPECT_TRUE(english.insert(StopReasonText(reason, Language::English)).second);
    EXPECT_TRUE(russian.insert(StopReasonText(reason, Language::Russian)).second);
  }
  EXPECT_EQ(StopReasonText(StopReason::FinishMisplaced, Language::English),
            "the finish impulse is not where the header's length puts it");
  EXPECT_EQ(StopReasonText(StopReason::FinishMisplaced, Language::Russian),
            "нет завершающего импульса там, где его ставит длина");
}

// The reason of a stop at a stage, as both stages give it.
TEST(RecordTexts, AStageGivesItsOwnReason) {
  struct Row {
    RecognitionStage stage;
    bool checksumMatches;
    StopReason reason;
  };
  const Row rows[] = {
      {RecognitionStage::Tuning, false, StopReason::NoTuning},
      {RecognitionStage::ThirdSync, false, StopReason::NoDataSync},
      {RecognitionStage::Data, false, StopReason::DataUnreadable},
      {RecognitionStage::Complete, false, StopReason::ChecksumMismatch},
      {RecognitionStage::Complete, true, StopReason::None},
  };
  // A stop at an earlier stage gives that stage's own reason. At Complete the checksum decides
  // between ChecksumMismatch and None.
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.stage));
    EXPECT_EQ(StageStopReason(row.stage, row.checksumMatches), row.reason);
  }
}

}  // namespace
}  // namespace varnetta
