// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/RecordingAccount.h"

#include <algorithm>

#include "common/TextFormat.h"
#include "results/TapeFileOutput.h"

namespace varnetta {

namespace {

void Shift(std::int32_t& position, std::int32_t offset) {
  if (position >= 0) position += offset;
}

void Shift(TapeFile& record, std::int32_t offset) {
  for (std::int32_t* position : {&record.tuneStart, &record.tuneEnd, &record.sync2Start, &record.sync2End,
                                 &record.headerStart, &record.sync3Start, &record.sync3End, &record.dataStart}) {
    Shift(*position, offset);
  }
}

void Shift(AnalysisTrace& trace, std::int32_t offset) {
  trace.first += offset;
  for (TracedImpulse& impulse : trace.impulses) impulse.start += offset;
  for (TracedBit& bit : trace.bits) {
    bit.start += offset;
    bit.end += offset;
  }
}

}  // namespace

std::string_view VerdictSuffix(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::BadChecksum: return kBadChecksumSuffix;
    case FileVerdict::BadRecognition: return kBadRecognitionSuffix;
    case FileVerdict::Unsure: return kUnsureSuffix;
    case FileVerdict::Good: break;
  }
  return "";
}

const char* StopReason(RecognitionStage stage, bool checksumMatches) {
  using enum RecognitionStage;
  switch (stage) {
    case Tuning: return "no tuning sequence";
    case FirstMarker: return "no first marker after the tuning sequence";
    case SecondSync: return "no sync sequence before the header";
    case SecondMarker: return "no marker before the header";
    case Header: return "the header could not be read";
    case ThirdSync: return "no sync sequence before the data";
    case ThirdMarker: return "no marker before the data";
    case DataLength: return "the header gives a length of 0";
    case Data: return "the data could not be read";
    case Checksum: return "the checksum could not be read";
    case Complete: return checksumMatches ? "" : "the checksum does not match";
  }
  return "";
}

std::string RussianStopReason(const AnalysisAttempt& attempt) {
  using enum RecognitionStage;
  switch (attempt.stage) {
    case Tuning: return "настроечная последовательность не найдена";
    case FirstMarker: return "не найден первый маркер";
    case SecondSync: return "нет синхропоследовательности перед заголовком";
    case SecondMarker: return "не найден маркер перед заголовком";
    case Header: return "ошибка в заголовке";
    case ThirdSync: return "нет синхропоследовательности перед данными";
    case ThirdMarker: return "не найден маркер перед данными";
    case DataLength: return "длина в заголовке равна нулю";
    case Data: return "ошибка в данных";
    case Checksum: return "ошибка при чтении КС";
    case Complete: break;
  }
  if (!attempt.checksumMatches) return "ошибка КС";
  return attempt.reason.empty() ? "" : "КС совпала, но биты прочитаны неуверенно";
}

bool GotFurther(const AnalysisAttempt& a, const AnalysisAttempt& b) {
  if (a.stage != b.stage) return a.stage > b.stage;
  return a.checksumMatches && !b.checksumMatches;
}

const AnalysisAttempt* FurthestAttempt(const RecordingAccount& account) {
  const AnalysisAttempt* furthest = nullptr;
  for (const PieceAccount& piece : account.pieces) {
    for (const AnalysisAttempt& attempt : piece.attempts) {
      if (furthest == nullptr || GotFurther(attempt, *furthest)) furthest = &attempt;
    }
  }
  return furthest;
}

void ShiftPositions(PieceAccount& piece, std::int32_t offset) {
  for (AnalysisAttempt& attempt : piece.attempts) {
    Shift(attempt.record, offset);
    Shift(attempt.stop, offset);
    if (attempt.trace) Shift(*attempt.trace, offset);
  }
  for (SavedFile& file : piece.saved) {
    Shift(file.record, offset);
    Shift(file.end, offset);
    for (std::int32_t& position : file.reacquired) Shift(position, offset);
  }
}

bool ReadGood(const AnalysisAttempt& attempt) {
  return attempt.stage == RecognitionStage::Complete && attempt.checksumMatches && attempt.reason.empty();
}

const AnalysisAttempt* PictureAttempt(const PieceAccount& piece) {
  const AnalysisAttempt* shown = nullptr;
  for (const AnalysisAttempt& attempt : piece.attempts) {
    if (!attempt.trace) continue;
    if (ReadGood(attempt)) return &attempt;
    if (shown == nullptr || GotFurther(attempt, *shown)) shown = &attempt;
  }
  return shown;
}

void KeepPictureTracesOnly(RecordingAccount& account) {
  for (PieceAccount& piece : account.pieces) {
    const AnalysisAttempt* shown = PictureAttempt(piece);
    for (AnalysisAttempt& attempt : piece.attempts) {
      if (&attempt != shown) attempt.trace.reset();
    }
  }
}

Envelope EnvelopeOf(ChannelWindow& channel, std::int32_t columns) {
  Envelope envelope;
  const auto samples = static_cast<std::int64_t>(channel.size());
  envelope.samplesPerColumn = static_cast<std::int32_t>(std::max<std::int64_t>(1, (samples + columns - 1) / columns));
  for (std::int64_t first = 0; first < samples; first += envelope.samplesPerColumn) {
    const std::int64_t end = std::min(samples, first + envelope.samplesPerColumn);
    double low = channel.Around(static_cast<std::size_t>(first))[static_cast<std::size_t>(first)];
    double high = low;
    for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end);) {
      const ChannelWindow::Stretch stretch = channel.Around(i);
      for (const std::size_t stop = std::min(static_cast<std::size_t>(end), stretch.end); i < stop; ++i) {
        low = std::min(low, stretch[i]);
        high = std::max(high, stretch[i]);
      }
    }
    envelope.low.push_back(static_cast<float>(low));
    envelope.high.push_back(static_cast<float>(high));
  }
  return envelope;
}

std::string TimeOf(std::int32_t sample, std::uint32_t sampleRate) {
  const std::int64_t milliseconds = sampleRate == 0 ? 0 : std::int64_t{sample} * 1000 / sampleRate;
  return FormatText("%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 60000),
                    static_cast<long long>(milliseconds / 1000 % 60), static_cast<long long>(milliseconds % 1000));
}

}  // namespace varnetta
