// SPDX-License-Identifier: GPL-3.0-or-later
#include "tape/WaveParserProto.h"

#include <cstdlib>
#include <string>

#include "common/TextFormat.h"
#include "tape/ImpulseRuns.h"
#include "tape/TapeFormat.h"

namespace varnetta {

using impulse_runs::UsableLength;

namespace {

// The weight of each length in the average.
constexpr double kAverageWeight = 1.0 / kAveragedImpulses;

}  // namespace


CWaveParserProto::CWaveParserProto(const ImpulseTolerances& tolerances) : tolerances_(tolerances) {}

CWaveParserProto::~CWaveParserProto() = default;

void CWaveParserProto::SetOwner(WorkLogSink* owner) { owner_ = owner; }

void CWaveParserProto::SetTolerances(const ImpulseTolerances& tolerances) { tolerances_ = tolerances; }

// Clears the inversion, so a first marker on the low side has to set it again. The history, period
// and lastLength are left as they are.
void CWaveParserProto::SearchFrom(std::int32_t position, double level) {
  state_.position = position;
  state_.level = level;
  state_.inverse = false;
}

// The history is a ring of the last kAveragedImpulses lengths, and period is their sum divided by
// that count. The slot's old length is taken out and the new one added. Empty slots hold 0, so
// after ClearAverage, four pushed lengths of 16 give a period of 4 * 16 / 32 = 2, not 16.
void CWaveParserProto::PushLength(std::int32_t length) {
  const std::int32_t old = state_.history[static_cast<std::size_t>(state_.historyIndex)];
  state_.history[static_cast<std::size_t>(state_.historyIndex)] = length;
  if (old != 0) state_.period = state_.period - old * kAverageWeight;
  if (length != 0) state_.period = length * kAverageWeight + state_.period;
  state_.historyIndex = state_.historyIndex == kAveragedImpulses - 1 ? 0 : state_.historyIndex + 1;
}

void CWaveParserProto::ClearAverage() {
  state_.period = 0.0;
  state_.history.fill(0);
  state_.historyIndex = 0;
}

// Every class is tested by both of its bounds as the double comparison says,
// so a ratio that compares with nothing (NaN) belongs to no class.
CWaveParserProto::ImpulseClass CWaveParserProto::ClassOf(std::int32_t length) const {
  const ClassBounds& bounds = tolerances_.bounds;
  // After ClearAverage the period is 0, so a positive length gives an infinite ratio and a length
  // of 0 gives NaN.
  const double r = length / state_.period;
  if (r < bounds.zero) return ImpulseClass::kTooShort;
  if (bounds.zero <= r && r < bounds.one) return ImpulseClass::kZero;
  if (bounds.one <= r && r < bounds.marker) return ImpulseClass::kOne;
  if (bounds.marker <= r && r < bounds.finish) return ImpulseClass::kMarker;
  if (bounds.finish <= r) return ImpulseClass::kFinish;
  return ImpulseClass::kNone;
}

void CWaveParserProto::Trace(std::int32_t start, std::int32_t length, ImpulseKind kind) const {
  if (trace_ != nullptr) trace_->AddImpulse({start, length, kind});
}

// Maps the measured class onto a trace kind. kTooShort and kNone both become TooShort.
void CWaveParserProto::Trace(std::int32_t start, std::int32_t length, ImpulseClass kind) const {
  if (trace_ == nullptr) return;
  switch (kind) {
    case ImpulseClass::kZero: return Trace(start, length, ImpulseKind::Zero);
    case ImpulseClass::kOne: return Trace(start, length, ImpulseKind::One);
    case ImpulseClass::kMarker: return Trace(start, length, ImpulseKind::Marker);
    case ImpulseClass::kFinish: return Trace(start, length, ImpulseKind::Finish);
    default: return Trace(start, length, ImpulseKind::TooShort);
  }
}

// Both ends are included here, unlike ClassOf's half-open ranges. A half-wave therefore counts
// from bounds.markerHalfWave up to and including bounds.marker periods.
bool CWaveParserProto::IsMarkerHalfWave(std::size_t n) const {
  const ClassBounds& bounds = tolerances_.bounds;
  const double r = static_cast<double>(n) / state_.period;
  return bounds.markerHalfWave <= r && r <= bounds.marker;
}

// Inverse is set here and only cleared by SearchFrom or Recognize, so it stays set even if the
// 1-bit check fails. On failure ReadBit restores the position to markerEnd, not to where the
// search began.
bool CWaveParserProto::AcceptFirstMarker(ChannelWindow& signal, std::size_t markerEnd, bool lowSide) {
  if (lowSide) state_.inverse = true;
  state_.position = static_cast<std::int32_t>(markerEnd);
  int bit = 0;
  return ReadBit(signal, bit) && bit == 1;
}

// Moves to the end of the last irregular impulse before the first run of
// minCount regular ones (or before the end of the signal), in the state
// FindSequence's loop has there, so that the loop goes on from there with
// the same result; in noise it would otherwise spend most of its time.
void CWaveParserProto::SkipToLastIrregularImpulse(ChannelWindow& signal, std::int32_t minCount) {
  std::int32_t cursor = state_.position;
  const std::int32_t first = NextImpulse(signal, cursor);
  if (first < 0) return;
  // The tracker starts from the loop's lastLength, so it judges the first impulse as the loop
  // would.
  impulse_runs::RegularityTracker tracker{state_.lastLength, tolerances_.tuneScatter, minCount};
  if (tracker.Add(static_cast<std::size_t>(first), static_cast<std::size_t>(cursor))) {
    TrackImpulsesAfter(signal, static_cast<std::size_t>(cursor), tracker);
  }
  // With no irregular impulse found, the position stays put and the loop reads these impulses
  // itself.
  if (!tracker.sawIrregular) return;
  state_.position = static_cast<std::int32_t>(tracker.irregularEnd);
  state_.lastLength = static_cast<std::int32_t>(tracker.irregularLength);
  // The loop clears the average after each irregular impulse, so clearing here gives the state the
  // loop would have reached at that point.
  ClearAverage();
}

bool CWaveParserProto::FindSequence(ChannelWindow& signal, std::int32_t minCount, bool restoreOnEnd,
                                    std::int32_t& start, std::int32_t& length) {
  // A run is a chain of impulses, each within tuneScatter of the one before it rather than of the
  // average. If tuneScatter is 2, lengths 16, 17, 19 form one run even though 19 is 3 away from
  // 16. With lastLength 0, as Recognize leaves it, the first impulse is irregular unless it is at
  // most tuneScatter long.
  SkipToLastIrregularImpulse(signal, minCount);
  const auto n = static_cast<std::int64_t>(UsableLength(signal));
  std::int32_t count = 0;
  bool found = false;
  std::int32_t runStart = state_.position;
  std::int32_t foundStart = 0;
  while (state_.position < n) {
    const std::int32_t before = state_.position;
    const std::int32_t impulse = NextImpulse(signal, state_.position);
    // Reaching the end of the signal loses even a run that already reached minCount. restoreOnEnd
    // puts the position back before the unfinished read.
    if (impulse < 0) {
      if (restoreOnEnd) state_.position = before;
      return false;
    }
    const std::int64_t scatter = static_cast<std::int64_t>(impulse) - state_.lastLength;
    const bool irregular = std::abs(scatter) > tolerances_.tuneScatter;
    Trace(before, impulse, irregular ? ImpulseKind::Irregular : ImpulseKind::Regular);
    if (irregular) {
      if (found) {
        // The impulse that ends the run is left unread, so the marker search that follows reads it
        // first.
        state_.position = before;
        start = foundStart;
        length = state_.position - foundStart;
        return true;
      }
      // runStart becomes the end of the irregular impulse, where the next run would begin.
      count = 0;
      ClearAverage();
      runStart = state_.position;
    } else {
      PushLength(impulse);
      ++count;
      if (!found && count >= minCount) {
        found = true;
        // The reported start is the run's first impulse, not the one at which the count reached
        // minCount.
        foundStart = runStart;
      }
    }
    state_.lastLength = impulse;
  }
  return false;
}

// Skips impulses classed too short, 0 or 1, and stops at the first one classed otherwise (marker,
// finish or none). It then needs a following 1-bit. The classes are measured against the average
// the sync run left, since FindSequence pushes every regular length.
bool CWaveParserProto::FindMarker(ChannelWindow& signal) {
  ImpulseClass kind = ImpulseClass::kTooShort;
  do {
    const std::int32_t start = state_.position;
    const std::int32_t impulse = NextImpulse(signal, state_.position);
    if (impulse < 0) return false;
    kind = ClassOf(impulse);
    Trace(start, impulse, kind);
  } while (kind == ImpulseClass::kTooShort || kind == ImpulseClass::kZero || kind == ImpulseClass::kOne);
  int bit = 0;
  return ReadBit(signal, bit) && bit == 1;
}

// Only the next impulse is examined; nothing is searched for.
bool CWaveParserProto::FindFinish(ChannelWindow& signal) {
  const std::int32_t start = state_.position;
  const std::int32_t impulse = NextImpulse(signal, state_.position);
  if (impulse < 0) return false;
  Trace(start, impulse, ClassOf(impulse));
  return ClassOf(impulse) == ImpulseClass::kFinish;
}

// A bit is a data impulse followed by a reference impulse. Only the reference length enters the
// average, so the period follows the 0-length impulses whatever the data. The data impulse is
// classed after its own reference has been pushed. On any failure the position returns to the
// bit's start, but a pushed reference length stays in the average.
bool CWaveParserProto::ReadBit(ChannelWindow& signal, int& bit) {
  const std::int32_t saved = state_.position;
  const std::int32_t dataImpulse = NextImpulse(signal, state_.position);
  if (dataImpulse < 0) {
    state_.position = saved;
    return false;
  }
  const std::int32_t referenceStart = state_.position;
  const std::int32_t referenceImpulse = NextImpulse(signal, state_.position);
  if (referenceImpulse < 0) {
    state_.position = saved;
    return false;
  }
  PushLength(referenceImpulse);
  const ImpulseClass kind = ClassOf(dataImpulse);
  Trace(saved, dataImpulse, kind);
  Trace(referenceStart, referenceImpulse, ImpulseKind::Reference);
  if (kind != ImpulseClass::kZero && kind != ImpulseClass::kOne) {
    state_.position = saved;
    return false;
  }
  bit = kind == ImpulseClass::kOne ? 1 : 0;
  // The traced bit spans from the data impulse's start to the reference impulse's end.
  if (trace_ != nullptr) trace_->AddBit({saved, state_.position, static_cast<std::uint8_t>(bit)});
  return true;
}

// Bits come low first, as Pen::Byte writes them: bits 1, 0, 1 followed by five 0s give 0x05. If a
// read fails, the byte keeps the bits read so far.
bool CWaveParserProto::ReadByte(ChannelWindow& signal, std::uint8_t& byte) {
  byte = 0;
  for (int index = 0; index < 8; ++index) {
    int bit = 0;
    if (!ReadBit(signal, bit)) return false;
    if (bit == 1) byte = static_cast<std::uint8_t>(byte | (1U << index));
  }
  return true;
}

// Replaces only the byte at byteIndex, low byte at 0. For example, word 0xFFFF with byteIndex 0
// and byte 0x34 becomes 0xFF34. The byte is stored even when its read failed, so a header field
// can hold a partly read value.
bool CWaveParserProto::ReadByteOfWord(ChannelWindow& signal, std::uint16_t& word, int byteIndex) {
  std::uint8_t byte = 0;
  const bool read = ReadByte(signal, byte);
  const int shift = 8 * byteIndex;
  word = static_cast<std::uint16_t>((word & ~(0xFF << shift)) | (byte << shift));
  return read;
}

// Returns the average of the last kAveragedImpulses regular lengths at the point the tuning run
// ends, rounded to whole samples: an average of 15.6 gives 16. The position goes back to 0 whether
// or not a run was found.
std::int32_t CWaveParserProto::MeasureTunePeriod(ChannelWindow& signal, double signalLevel) {
  state_.level = signalLevel;
  state_.position = 0;
  ClearAverage();
  std::int32_t start = 0;
  std::int32_t length = 0;
  const bool found = FindSequence(signal, kTuneRunLength, false, start, length);
  state_.position = 0;
  return found ? static_cast<std::int32_t>(state_.period + 0.5) : -1;
}

// Without an owner the text is dropped.
void CWaveParserProto::Report(std::string_view text) const {
  if (owner_ != nullptr) owner_->AppendWorkLog(text);
}

// Every per-file state is reset, and record is set back to its all-ones and -1 fields. The stages
// then run in tape order, each reading on from where the one before left the position. The first
// stage that fails is returned, with the record filled up to that point. A missing finish sequence
// does not fail the file.
RecognitionStage CWaveParserProto::Recognize(TapeFile& record, ChannelWindow& signal, double signalLevel,
                                             std::string_view recordingPath, std::string_view label) {
  using enum RecognitionStage;
  state_.position = 0;
  if (ReadsLevel()) state_.level = signalLevel;
  state_.inverse = false;
  state_.lastLength = 0;
  ClearAverage();
  record = TapeFile{};

  Report(FormatText("---------------------------------------[%s]\r\n", std::string(label).c_str()));
  Report(FormatText("Распознаём файл: %s\r\nНастроечная последовательность: ",
                    std::string(recordingPath).c_str()));
  if (!RecognizeTuning(record, signal)) return Tuning;
  if (!RecognizeFirstMarker(signal)) return FirstMarker;

  Report("Поиск второго маркера.\r\nСинхро: ");
  if (!RecognizeSync(signal, record.sync2Start, record.sync2End)) return SecondSync;
  Report("Второй маркер: ");
  if (!RecognizeMarker(signal)) return SecondMarker;
  // The header starts after the second marker's 1-bit.
  record.headerStart = state_.position;
  Report(FormatText("найден. Заголовок с %d\r\n", record.headerStart));
  if (!RecognizeHeader(record, signal)) return Header;

  Report("Поиск третьего маркера.\r\nСинхро: ");
  if (!RecognizeSync(signal, record.sync3Start, record.sync3End)) return ThirdSync;
  Report("Третий маркер: ");
  if (!RecognizeMarker(signal)) return ThirdMarker;
  record.dataStart = state_.position;
  Report(FormatText("найден. Данные с %d\r\n", record.dataStart));
  // A zero length in the header stops recognition before any data is read.
  if (!RecognizeDataLength(record.length)) return DataLength;
  if (!RecognizeData(signal, record.length)) return Data;
  if (!RecognizeChecksum(record, signal)) return Checksum;

  if (FindFinish(signal)) {
    Report(FormatText("Найдена финишная последовательность с %d\r\n", state_.position));
  }
  Report("Конец распознавания.\r\n");
  return Complete;
}

bool CWaveParserProto::RecognizeTuning(TapeFile& record, ChannelWindow& signal) {
  std::int32_t start = 0;
  std::int32_t length = 0;
  if (!FindSequence(signal, kTuneRunLength, true, start, length)) {
    Report("не найдена.\r\n");
    return false;
  }
  record.tuneStart = start;
  // tuneEnd is the start of the irregular impulse that ended the run, and length is in samples.
  record.tuneEnd = state_.position;
  Report(FormatText("начало: %d длина: %d\r\n", record.tuneStart, length));
  return true;
}

bool CWaveParserProto::RecognizeFirstMarker(ChannelWindow& signal) {
  Report(FormatText("Поиск первого маркера с %d : ", state_.position));
  if (!FindFirstMarker(signal)) {
    Report(FormatText("не найден. Тек.позиция %d\r\n", state_.position));
    return false;
  }
  Report(FormatText("найден. Тек.позиция %d\r\n", state_.position));
  if (state_.inverse) Report("Сигнал опознан как ИНВЕРСНЫЙ!\r\n");
  return true;
}

bool CWaveParserProto::RecognizeSync(ChannelWindow& signal, std::int32_t& syncStart, std::int32_t& syncEnd) {
  std::int32_t start = 0;
  std::int32_t length = 0;
  if (!FindSequence(signal, kSyncRunLength, true, start, length)) {
    Report("не найдена.\r\n");
    return false;
  }
  // syncEnd is where the third marker's search will begin.
  syncStart = start;
  syncEnd = state_.position;
  Report(FormatText("начало: %d длина: %d. Тек.позиция %d\r\n", start, length, state_.position));
  return true;
}

bool CWaveParserProto::RecognizeMarker(ChannelWindow& signal) {
  if (FindMarker(signal)) return true;
  Report("не найден.\r\n");
  return false;
}

// The address comes first, then the length, each low byte first, then the 16 name bytes. On
// failure the word or name byte being read keeps its partial bits, and the fields after it keep
// their all-ones values.
bool CWaveParserProto::RecognizeHeader(TapeFile& record, ChannelWindow& signal) {
  Report("Чтение заголовка: ");
  bool read = ReadByteOfWord(signal, record.address, 0) && ReadByteOfWord(signal, record.address, 1) &&
              ReadByteOfWord(signal, record.length, 0) && ReadByteOfWord(signal, record.length, 1);
  for (std::size_t i = 0; read && i < record.name.size(); ++i) read = ReadByte(signal, record.name[i]);
  if (!read) {
    Report(FormatText("Ошибка. Тек.позиция %d\r\n", state_.position));
    return false;
  }
  Report("Успешно\r\n");
  Report(FormatText("Содержимое заголовка:\r\n Адрес: %06o\r\n Длина: %06o\r\n",
                    static_cast<unsigned>(record.address), static_cast<unsigned>(record.length)));
  Report(FormatText(" Имя: \"%s\"\r\n", TapeNameToText(record.name).c_str()));
  return true;
}

bool CWaveParserProto::RecognizeDataLength(std::uint16_t length) {
  if (length != 0) return true;
  Report("Ошибка в заголовке - нулевая длина.\r\n");
  return false;
}

bool CWaveParserProto::RecognizeData(ChannelWindow& signal, std::uint16_t length) {
  // The data buffer is a member, so this replaces the previous file's bytes with length zeros. On
  // failure it keeps the bytes read so far.
  data.emplace(length, std::uint8_t{0});
  Report("Чтение данных: ");
  for (std::uint8_t& byte : *data) {
    if (!ReadByte(signal, byte)) {
      Report(FormatText("Ошибка. Тек.позиция %d\r\n", state_.position));
      return false;
    }
  }
  Report("Успешно.\r\n");
  return true;
}

bool CWaveParserProto::RecognizeChecksum(TapeFile& record, ChannelWindow& signal) {
  Report("Чтение контрольной суммы: ");
  // The checksum is stored as read; no comparison with TapeChecksum of the data is made here.
  if (!ReadByteOfWord(signal, record.checksum, 0) || !ReadByteOfWord(signal, record.checksum, 1)) {
    Report(FormatText("Ошибка. Тек.позиция %d\r\n", state_.position));
    return false;
  }
  Report(FormatText("Успешно. КС=%06o\r\n", static_cast<unsigned>(record.checksum)));
  return true;
}

}  // namespace varnetta
