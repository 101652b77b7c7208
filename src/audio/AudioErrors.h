// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnetta {

// Refusals that both decoders give.
inline constexpr std::string_view kUnsupportedBitDepthMessage =
    "ERROR: this file has a bit depth that is not 8, 16, 24 or 32 bits";
inline constexpr std::string_view kSamplesPastEndMessage =
    "ERROR: read file error as the metadata indicates more samples than there are in the file data";
inline constexpr std::string_view kTooManySamplesMessage =
    "ERROR: this recording holds more than 2147483647 samples per channel, more than can be read";
inline constexpr std::string_view kUnknownTypeMessage = "Audio File Type: Error";
// Of a WAV whose data chunk is given a size of 0 but samples follow: its
// recorder stopped before it wrote the size.
inline constexpr std::string_view kUnfinishedSizeMessage =
    "the data chunk's size is 0, as a recorder that stopped before it finished the file leaves it";

// The refusal of a bits-per-sample field wider than one stored sample value.
std::string SampleTypeWidthMessage(std::int32_t bitDepth);

// Why a reader refused a file, which decides what else the user is told.
enum class RefusalCause {
  Damaged,          // the message says what is wrong with the file
  SampleFormat,     // a WAV in a sample format the built-in reader lacks: the library may read it
  Unreadable,       // neither reader knows the file's format or encoding
  TooManySamples,   // more samples per channel than a signal holds
};

// How a reader's attempt at a file ended.
struct DecodeResult {
  enum class Status { Read, Refused, Stopped };
  Status status = Status::Read;
  std::string message;  // the refusal, in the reader's words
  RefusalCause cause = RefusalCause::Damaged;
  // What the library said when it could not read the file either, with its
  // name first ("libsndfile: ..."), or the system's words for a read of the
  // file that failed.
  std::string libraryReason;
  // Why, in a few words, where the cause does not tell: the system's words
  // for a file that could not be opened, or that it is too short.
  std::string reason;
  // Of a file read: when its header claims other samples than the file holds
  // (it was cut short, or never finished), the reader's message about the
  // size, and the samples are those up to the end of the file.
  std::string sizeWarning;

  bool Read() const { return status == Status::Read; }
  bool Refused() const { return status == Status::Refused; }
};

DecodeResult DecodedWhole();
// Given up without a message because a stop was requested.
DecodeResult StoppedByRequest();
DecodeResult Refusal(std::string_view message, RefusalCause cause = RefusalCause::Damaged);

// Writes one message and a line end to standard error and flushes it.
void ReportError(std::string_view message);

}  // namespace varnetta
