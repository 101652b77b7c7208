// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/RecordTexts.h"


#include "common/TextFormat.h"

namespace varnetta {

namespace {

// One row per stop reason: the JSON identifier, then the English and the Russian texts.
struct StopReasonWords {
  StopReason reason;
  const char* id;
  const char* english;
  const char* russian;
};

// The first row, for StopReason::None, has empty words and is also what WordsOf falls back to.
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

// A linear search over the table; a reason without a row gets the empty words of the first row.
const StopReasonWords& WordsOf(StopReason reason) {
  for (const StopReasonWords& words : kStopReasons) {
    if (words.reason == reason) return words;
  }
  return kStopReasons[0];
}

// The words of a part of a reading's name: its label in the work log and
// its part of the identifier.
struct NameWords {
  const char* label;
  const char* id;
};

// Several, and any value no case names, fall through to "Сведение прочтений" and "several".
NameWords ChannelWords(Channels channels) {
  switch (channels) {
    case Channels::Left: return {"Левый", "left"};
    case Channels::Right: return {"Правый", "right"};
    case Channels::Mix: return {"Микс", "mix"};
    case Channels::Several: break;
  }
  return {"Сведение прочтений", "several"};
}

// What was made of the channel; the edge parser always reads a derivative,
// so only its smoothing is named.
NameWords ConditioningWords(const SignalRead& signal) {
  // For the edge decoder, a plain derivative adds nothing and a smoothed one adds " Г" or
  // "-smoothed". For the other decoders, the derivative adds " Ф" and the smoothed derivative "
  // ФГ". Raw adds nothing in either case.
  const bool edges = signal.decoder == Decoder::Edges;
  switch (signal.conditioning) {
    case Conditioning::Raw: return {"", ""};
    case Conditioning::Derivative: return edges ? NameWords{"", ""} : NameWords{" Ф", "-derivative"};
    case Conditioning::SmoothedDerivative: break;
  }
  return edges ? NameWords{" Г", "-smoothed"} : NameWords{" ФГ", "-derivative-smoothed"};
}

// The words a reading's name is made of, besides its channels' and their
// conditioning's: the work log's label, or the identifier.
struct ReadingWords {
  const char* edges;
  const char* levels;
  const char* deep;
  const char* inverted;
  const char* rescored;
  const char* combined;
};
// Both sets hold their words in the same fields, so NameOf builds the label or the identifier with
// one set of steps. The label's deep word is empty, which gives labels such as "Микс (инверсия)".
constexpr ReadingWords kLabelWords{"Фронты:", "Уровни:", "", " (инверсия)",
                                   ", сомнительные биты сверены со спектром шума", "Сведение прочтений"};
constexpr ReadingWords kIdWords{"edges-", "levels-", "deep-", "-inverted", "-rescored", "deep-combined"};

// part points at label or id in NameWords, so one function serves both names. Example: edges, left
// and a smoothed derivative with kIdWords give "edges-" + "left" + "-smoothed" =
// "edges-left-smoothed".
std::string NameOf(const SignalRead& signal, const ReadingWords& words, const char* NameWords::*part) {
  const std::string channels = ChannelWords(signal.channels).*part;
  switch (signal.decoder) {
    case Decoder::Edges: return words.edges + channels + ConditioningWords(signal).*part;
    case Decoder::Levels: return words.levels + channels + ConditioningWords(signal).*part;
    case Decoder::Slots: break;
  }
  // The slot decoder, and any decoder no case names, lands here. A combined reading has one fixed
  // name without channels; otherwise the channels are followed by the inversion and rescoring
  // words as they apply, as in "deep-mix-inverted".
  if (signal.combined) return words.combined;
  return words.deep + channels + (signal.inverted ? words.inverted : "") + (signal.rescored ? words.rescored : "");
}

}  // namespace

std::string_view StopReasonText(StopReason reason, Language language) {
  const StopReasonWords& words = WordsOf(reason);
  // Every language but Russian gets the English text.
  return language == Language::Russian ? words.russian : words.english;
}

std::string_view StopReasonId(StopReason reason) { return WordsOf(reason).id; }

// The "_BadCRC", "_BADRecognize" and "_Unsure" prefixes are the same in both languages; only the
// explanation after the colon is translated.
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

std::string VariantLabel(const SignalRead& signal) { return NameOf(signal, kLabelWords, &NameWords::label); }

std::string VariantId(const SignalRead& signal) { return NameOf(signal, kIdWords, &NameWords::id); }

std::string AnalysisText(const SignalRead& signal, Language language) {
  // The variant label uses the work log's Russian words in both languages; only the deep-recovery
  // frame around it follows the language.
  if (!ByDeepRecovery(signal)) return VariantLabel(signal);
  const char* format = language == Language::Russian ? "глубокое восстановление (%s)" : "deep recovery (%s)";
  // %s needs a C string, so the label is passed through c_str; the temporary string lives until
  // FormatText returns.
  return FormatText(format, VariantLabel(signal).c_str());
}

}  // namespace varnetta
