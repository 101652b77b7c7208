// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/RefusalHelp.h"

#include "audio/ContainerReader.h"
#include "audio/FileKind.h"

namespace varnetta {

namespace {

// libmagic's description of content it does not recognise.
constexpr const char* kUnknownContent = "data";

std::string UnreadableHelp(const DecodeResult& refusal, const std::string& path) {
  const std::optional<FileKind> kind = IdentifyFile(path);
  if (kind && kind->description == kUnknownContent) {
    return "This does not look like an audio recording: its content matches no known format.";
  }
  if (kind && !kind->IsRecording()) return "This is not an audio recording: " + kind->description + ".";
  std::string what = kind ? kind->description : std::string("unknown content");
  if (!refusal.libraryReason.empty()) what += "; " + refusal.libraryReason;
  return "This recording is in a format or encoding that Varnetta does not read, or it is damaged (" + what +
         ").\n" + std::string(ReadableFormats().readable) + "\n" + std::string(ReadableFormats().conversion);
}

}  // namespace

std::string RefusalHelp(const DecodeResult& refusal, const std::string& path) {
  switch (refusal.cause) {
    case RefusalCause::Damaged:
      if (refusal.libraryReason.empty()) return "";
      return "It could not be read to its end (" + refusal.libraryReason + ").";
    case RefusalCause::SampleFormat:
    case RefusalCause::Unreadable: return UnreadableHelp(refusal, path);
    case RefusalCause::TooManySamples:
      return "Cut it into shorter recordings first, for example: sox IN OUT.flac trim 0 3:00:00 : newfile : restart";
  }
  return "";
}

}  // namespace varnetta
