// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ReaderMessages.h"

#include <optional>

#include "audio/ContainerReader.h"
#include "audio/FileKind.h"
#include "common/Utf8.h"

namespace varnetta {

namespace {

// libmagic's description of content it does not recognise.
constexpr const char* kUnknownContent = "data";

// The reader's messages are labelled as errors; a warning goes without the label.
constexpr std::string_view kErrorLabel = "ERROR: ";

// Why a file that neither reader knows is not read, and whether the formats
// that are read are worth naming.
struct UnknownFormat {
  std::string reason;
  bool nameFormats = false;
};

UnknownFormat DescribeUnknownFormat(const DecodeResult& refusal, const std::string& path) {
  const std::optional<FileKind> kind = IdentifyFile(path);
  if (kind && kind->description == kUnknownContent) {
    return {"not an audio recording: its content matches no known format"};
  }
  if (kind && !kind->IsRecording()) return {"not an audio recording: " + kind->description};
  std::string what = kind ? kind->description : std::string("unknown content");
  if (!refusal.libraryReason.empty()) what += "; " + refusal.libraryReason;
  return {"in a format or encoding that Varnetta does not read, or damaged (" + what + ")", true};
}

// The built-in reader's message says what it cannot read; the library's
// reason is worth giving at once.
std::string DamagedReason(const DecodeResult& refusal, const std::string& container) {
  const std::string what = container.empty() ? std::string("recording") : container;
  if (refusal.libraryReason.empty()) return "cannot read this " + what + " file";
  return "damaged " + what + " (" + refusal.libraryReason + ")";
}

std::string NamedFile(const std::string& path) { return path.empty() ? "" : ReplaceControlCharacters(path) + ": "; }

}  // namespace

std::string RefusalText(const DecodeResult& refusal, const std::string& path, const std::string& container) {
  std::string reason = refusal.reason;
  std::string help;
  if (reason.empty()) {
    switch (refusal.cause) {
      case RefusalCause::Damaged: reason = DamagedReason(refusal, container); break;
      case RefusalCause::SampleFormat:
      case RefusalCause::Unreadable: {
        UnknownFormat unknown = DescribeUnknownFormat(refusal, path);
        reason = std::move(unknown.reason);
        if (unknown.nameFormats) {
          help = std::string(ReadableFormats().readable) + "\n" + std::string(ReadableFormats().conversion);
        }
        break;
      }
      case RefusalCause::TooManySamples:
        reason = "too long";
        help = "Cut it into shorter recordings first, for example: sox IN OUT.flac trim 0 3:00:00 : newfile : restart";
        break;
    }
  }
  return NamedFile(path) + reason + "\n" + refusal.message + (help.empty() ? "" : "\n" + help);
}

std::string SizeWarningText(std::string_view sizeWarning, const std::string& path, std::int32_t samples) {
  if (sizeWarning.starts_with(kErrorLabel)) sizeWarning.remove_prefix(kErrorLabel.size());
  return NamedFile(path) + "warning: " + std::string(sizeWarning) + "; read " + std::to_string(samples) +
         (samples == 1 ? " sample" : " samples") + " per channel, up to the end of the file";
}

}  // namespace varnetta
