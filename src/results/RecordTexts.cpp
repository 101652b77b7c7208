// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/RecordTexts.h"


#include "common/TextFormat.h"

namespace varnetta {

namespace {

struct StopReasonWords {
  StopReason reason;
  const char* id;
  const char* english;
  const char* russian;
};

constexpr StopReasonWords kStopReasons[] = {
    {StopReason::None, "", "", ""},
    {StopReason::NoTuning, "no-tuning", "no tuning sequence", "настроечная последовательность не найдена"},
    {StopReason::NoFirstMarker, "no-first-marker", "no first marker after the tuning sequence",
     "не найден первый маркер"},
    {StopReason::NoHeaderSync, "no-header-sync", "no sync sequence before the header",
     "нет синхропоследовательности перед заголовком"},
    {StopReason::NoHeaderMarker, "no-header-marker", "no marker before the header", "не найден маркер перед заголовком"},
    {StopReason::HeaderUnreadable, "header-unreadable", "the header could not be read", "ошибка в заголовке"},
    {StopReason::NoDataSync, "no-data-sync", "no sync sequence before the data",
     "нет синхропоследовательности перед данными"},
    {StopReason::NoDataMarker, "no-data-marker", "no marker before the data", "не найден маркер перед данными"},
    {StopReason::ZeroLength, "zero-length", "the header gives a length of 0", "длина в заголовке равна нулю"},
    {StopReason::DataUnreadable, "data-unreadable", "the data could not be read", "ошибка в данных"},
    {StopReason::ChecksumUnreadable, "checksum-unreadable", "the checksum could not be read", "ошибка при чтении КС"},
    {StopReason::ChecksumMismatch, "checksum-mismatch", "the checksum does not match", "ошибка КС"},
    {StopReason::NoMarkerAfterTone, "no-marker-after-tone", "no marker after the tone", "после тона не найден маркер"},
    {StopReason::FinishMisplaced, "finish-misplaced", "the finish impulse is not where the header's length puts it",
     "нет завершающего импульса там, где его ставит длина"},
    {StopReason::CloseCalls, "close-calls", "some bits were close calls that only the checksum decides",
     "КС совпала, но биты прочитаны неуверенно"},
    {StopReason::Stopped, "stopped", "the reading was stopped", "чтение остановлено"},
};

const StopReasonWords& WordsOf(StopReason reason) {
  for (const StopReasonWords& words : kStopReasons) {
    if (words.reason == reason) return words;
  }
  return kStopReasons[0];
}

const char* ChannelLabel(Channels channels) {
  switch (channels) {
    case Channels::Left: return "Левый";
    case Channels::Right: return "Правый";
    case Channels::Mix: return "Микс";
    case Channels::Several: break;
  }
  return "Сведение прочтений";
}

const char* ChannelId(Channels channels) {
  switch (channels) {
    case Channels::Left: return "left";
    case Channels::Right: return "right";
    case Channels::Mix: return "mix";
    case Channels::Several: break;
  }
  return "several";
}

// The level parser's label of a conditioned channel; the edge parser always
// reads a derivative, so only its smoothing is named.
const char* ConditioningLabel(const SignalRead& signal) {
  switch (signal.conditioning) {
    case Conditioning::Raw: return "";
    case Conditioning::Derivative: return signal.decoder == Decoder::Edges ? "" : " Ф";
    case Conditioning::SmoothedDerivative: break;
  }
  return signal.decoder == Decoder::Edges ? " Г" : " ФГ";
}

const char* ConditioningId(const SignalRead& signal) {
  switch (signal.conditioning) {
    case Conditioning::Raw: return "";
    case Conditioning::Derivative: return signal.decoder == Decoder::Edges ? "" : "-derivative";
    case Conditioning::SmoothedDerivative: break;
  }
  return signal.decoder == Decoder::Edges ? "-smoothed" : "-derivative-smoothed";
}

}  // namespace

std::string_view StopReasonText(StopReason reason, Language language) {
  const StopReasonWords& words = WordsOf(reason);
  return language == Language::Russian ? words.russian : words.english;
}

std::string_view StopReasonId(StopReason reason) { return WordsOf(reason).id; }

std::string_view VerdictText(FileVerdict verdict, Language language) {
  const bool russian = language == Language::Russian;
  switch (verdict) {
    case FileVerdict::Good: return russian ? "успешно" : "good";
    case FileVerdict::BadChecksum: return russian ? "_BadCRC: ошибка КС" : "_BadCRC: its checksum does not match";
    case FileVerdict::BadRecognition:
      return russian ? "_BADRecognize: ошибка распознавания" : "_BADRecognize: its reading broke off";
    case FileVerdict::Unsure:
      return russian ? "_Unsure: КС совпала, но биты прочитаны неуверенно"
                     : "_Unsure: its checksum matches, but some bits were close calls";
  }
  return "";
}

std::string VariantLabel(const SignalRead& signal) {
  switch (signal.decoder) {
    case Decoder::Edges: return std::string("Фронты:") + ChannelLabel(signal.channels) + ConditioningLabel(signal);
    case Decoder::Levels: return std::string("Уровни:") + ChannelLabel(signal.channels) + ConditioningLabel(signal);
    case Decoder::Slots: break;
  }
  if (signal.combined) return "Сведение прочтений";
  return std::string(ChannelLabel(signal.channels)) + (signal.inverted ? " (инверсия)" : "") +
         (signal.rescored ? ", сомнительные биты сверены со спектром шума" : "");
}

std::string VariantId(const SignalRead& signal) {
  switch (signal.decoder) {
    case Decoder::Edges: return std::string("edges-") + ChannelId(signal.channels) + ConditioningId(signal);
    case Decoder::Levels: return std::string("levels-") + ChannelId(signal.channels) + ConditioningId(signal);
    case Decoder::Slots: break;
  }
  if (signal.combined) return "deep-combined";
  return std::string("deep-") + ChannelId(signal.channels) + (signal.inverted ? "-inverted" : "") +
         (signal.rescored ? "-rescored" : "");
}

std::string AnalysisText(const SignalRead& signal, Language language) {
  if (!ByDeepRecovery(signal)) return VariantLabel(signal);
  const char* format = language == Language::Russian ? "глубокое восстановление (%s)" : "deep recovery (%s)";
  return FormatText(format, VariantLabel(signal).c_str());
}

}  // namespace varnetta
