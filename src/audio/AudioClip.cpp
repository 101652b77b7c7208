// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio/AiffDecoder.h"
#include "audio/AudioErrors.h"
#include "audio/ContainerReader.h"
#include "audio/FileBuffer.h"
#include "audio/RefusalHelp.h"
#include "audio/WaveDecoder.h"
#include "common/FileOpening.h"
#include "common/LargeBuffers.h"
#include "common/PathText.h"

namespace varnetta {

namespace {

// The container header that every reader needs; a shorter file is no recording.
constexpr std::size_t kMinFileBytes = 12;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::string_view kShortReadMessage = "ERROR: Couldn't read entire file";

// Read in pieces of this size, so that a stop is seen during a long read.
constexpr std::size_t kReadPieceBytes = std::size_t{32} << 20;

bool IsBuiltInContainer(FileBytes head) { return HasIdentifier(head, 0, "RIFF") || HasIdentifier(head, 0, "FORM"); }

// The built-in reader's refusal, unless the library reads the file or refuses
// it for a reason of its own.
DecodeResult PreferLibrary(DecodeResult builtIn, DecodeResult library) {
  if (!library.Refused() || library.cause == RefusalCause::TooManySamples) return library;
  builtIn.cause = library.cause;
  builtIn.libraryReason = std::move(library.libraryReason);
  return builtIn;
}

DecodeResult DecodeBuffer(FileBytes buffer, AudioClip& clip, const StopRequest* stop) {
  if (static_cast<std::uint64_t>(buffer.size()) > static_cast<std::uint64_t>(kMaxFileBytes)) {
    return Refusal(kTooLargeMessage, RefusalCause::TooLargeFile);
  }
  if (HasIdentifier(buffer, 0, "RIFF")) {
    clip.container = "WAV";
    DecodeResult wave = DecodeWave(buffer, clip, stop);
    if (wave.cause != RefusalCause::SampleFormat) return wave;
    return PreferLibrary(std::move(wave), ReadContainer(buffer, clip, stop));
  }
  if (HasIdentifier(buffer, 0, "FORM")) {
    clip.container = "AIFF";
    return DecodeAiff(buffer, clip, stop);
  }
  return PreferLibrary(Refusal(kUnknownTypeMessage, RefusalCause::Unreadable), ReadContainer(buffer, clip, stop));
}

// Reads the rest of the file after its head, which the buffer already holds.
DecodeResult ReadRest(std::FILE* file, std::span<std::uint8_t> buffer, std::size_t done, const StopRequest* stop) {
  while (done < buffer.size()) {
    if (stop != nullptr && stop->IsRequested()) return StoppedByRequest();
    const std::size_t piece = std::min(kReadPieceBytes, buffer.size() - done);
    if (std::fread(buffer.data() + done, 1, piece, file) != piece) return Refusal(kShortReadMessage);
    done += piece;
  }
  return DecodedWhole();
}

// The whole file in memory, decoded by the built-in reader.
DecodeResult DecodeWholeFile(std::FILE* file, FileBytes head, std::size_t size, AudioClip& clip,
                             const StopRequest* stop) {
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  AdviseHugePages(bytes.get(), size);
  std::copy(head.begin(), head.end(), bytes.get());
  const std::span<std::uint8_t> buffer(bytes.get(), size);
  const DecodeResult read = ReadRest(file, buffer, head.size(), stop);
  return read.Read() ? DecodeBuffer(buffer, clip, stop) : read;
}

// Recordings in the built-in reader's containers are decoded from memory;
// all others are left to the library, which reads them from the file as it
// goes, so they may be larger than the built-in reader's limit.
DecodeResult LoadFile(const std::string& path, AudioClip& clip, const StopRequest* stop) {
  std::error_code error;
  const std::filesystem::path filePath = PathFromUtf8(path);
  const FileHandle file(std::filesystem::is_regular_file(filePath, error) ? OpenForReading(filePath) : nullptr);
  if (!file) return Refusal("ERROR: File doesn't exist or otherwise can't load file");
  const DecodeResult shortRead = Refusal(kShortReadMessage);
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return shortRead;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return shortRead;
  std::uint8_t head[kMinFileBytes];
  const std::size_t headBytes = std::min(kMinFileBytes, static_cast<std::size_t>(size));
  if (std::fread(head, 1, headBytes, file.get()) != headBytes) return shortRead;
  if (headBytes < kMinFileBytes) return Refusal("ERROR: File is not a valid audio file");
  if (!IsBuiltInContainer(head)) {
    return PreferLibrary(Refusal(kUnknownTypeMessage, RefusalCause::Unreadable), ReadContainer(path, clip, stop));
  }
  if (size > kMaxFileBytes) return Refusal(kTooLargeMessage, RefusalCause::TooLargeFile);
  return DecodeWholeFile(file.get(), head, static_cast<std::size_t>(size), clip, stop);
}

}  // namespace

bool AudioClip::Load(const std::string& path, const StopRequest* stop, std::string* refusal) {
  Clear();  // the previous recording must not add to the memory this one needs
  const DecodeResult result = LoadFile(path, *this, stop);
  if (result.Refused()) {
    const std::string help = RefusalHelp(result, path);
    std::string message = result.message + "\n" + path + (help.empty() ? "" : "\n" + help);
    if (refusal != nullptr) {
      *refusal = std::move(message);
    } else {
      ReportError(message);
    }
  }
  return result.Read();
}

bool AudioClip::DecodeFile(std::span<const std::uint8_t> buffer, const StopRequest* stop) {
  const DecodeResult result = DecodeBuffer(buffer, *this, stop);
  if (result.Refused()) ReportError(result.message);
  return result.Read();
}

std::int32_t AudioClip::ChannelCount() const { return static_cast<std::int32_t>(channels.size()); }

std::int32_t AudioClip::SampleCount() const {
  return channels.empty() ? 0 : static_cast<std::int32_t>(channels.front().size());
}

void AudioClip::Clear() { channels.clear(); }

}  // namespace varnetta
