// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioClip.h"

#include <utility>

#include "audio/AiffDecoder.h"
#include "audio/AudioErrors.h"
#include "audio/ByteSource.h"
#include "audio/ContainerReader.h"
#include "audio/FileBytes.h"
#include "audio/ReaderMessages.h"
#include "audio/WaveDecoder.h"
#include "common/PathText.h"

namespace varnetta {

namespace {

// The container header that every reader needs; a shorter file is no recording.
constexpr std::int64_t kMinFileBytes = 12;

// The built-in reader's refusal, unless the library reads the file or refuses
// it for a reason of its own.
DecodeResult PreferLibrary(DecodeResult builtIn, DecodeResult library) {
  // The library's result wins when it reads the file or refuses it for too many samples; any other
  // library refusal keeps the built-in message, with the library's cause and reason attached to
  // it.
  if (!library.Refused() || library.cause == RefusalCause::TooManySamples) return library;
  builtIn.cause = library.cause;
  builtIn.libraryReason = std::move(library.libraryReason);
  return builtIn;
}

// WAV and AIFF go to the built-in reader, and a WAV in a sample format it
// lacks on to the library; all else goes to the library.
DecodeResult DecodeBytes(const FileBytes& file, AudioClip& clip, const StopRequest* stop) {
  if (HasIdentifier(file, 0, "RIFF")) {
    clip.container = "WAV";
    DecodeResult wave = DecodeWave(file, clip);
    // Only a refusal for the sample format goes on to the library; a read WAV or any other WAV
    // refusal stands.
    if (wave.cause != RefusalCause::SampleFormat) return wave;
    return PreferLibrary(std::move(wave), ReadContainer(file.Source(), clip, stop));
  }
  if (HasIdentifier(file, 0, "FORM")) {
    clip.container = "AIFF";
    // An AIFF file never falls back to the library, whatever DecodeAiff returns.
    return DecodeAiff(file, clip);
  }
  // An unknown header starts as an Unreadable refusal, which the library replaces when it reads
  // the file.
  return PreferLibrary(Refusal(kUnknownTypeMessage, RefusalCause::Unreadable),
                       ReadContainer(file.Source(), clip, stop));
}

// A refusal of the file as a whole: the reader's message, with the path on a
// line of its own, and why in a few words.
DecodeResult FileRefusal(std::string_view message, const std::string& path, std::string reason) {
  DecodeResult refusal = Refusal(std::string(message) + "\n" + path);
  refusal.reason = std::move(reason);
  return refusal;
}

DecodeResult LoadFile(const std::string& path, AudioClip& clip, const StopRequest* stop) {
  // A stop already requested ends the load before the file is opened.
  if (stop != nullptr && stop->IsRequested()) return StoppedByRequest();
  auto source = std::make_shared<FileByteSource>(PathFromUtf8(path));
  if (!source->IsOpen()) {
    return FileRefusal("ERROR: File doesn't exist or otherwise can't load file", path, source->OpenFailure());
  }
  const FileBytes file(std::move(source));
  // Example: an 8-byte file is refused with "only 8 bytes long, too short to be an audio
  // recording".
  if (file.size() < kMinFileBytes) {
    return FileRefusal("ERROR: File is not a valid audio file", path,
                       "only " + std::to_string(file.size()) + " bytes long, too short to be an audio recording");
  }
  return DecodeBytes(file, clip, stop);
}

// A channel of the clip, read through a reader it may share with others.
class ClipChannel final : public ChannelProducer {
 public:
  ClipChannel(std::shared_ptr<SampleReader> reader, std::int32_t channel, std::int32_t length, const StopRequest* stop)
      : reader_(std::move(reader)), channel_(channel), length_(length), stop_(stop) {}
  std::int32_t Length() const override { return length_; }

 private:
  void ProduceInside(std::int32_t first, std::span<double> out) override {
    // The stop is tested before every block read, so a requested stop throws from the next Produce
    // call rather than mid-read.
    if (stop_ != nullptr) stop_->ThrowIfRequested();
    reader_->Read(channel_, first, out);
  }

  std::shared_ptr<SampleReader> reader_;
  std::int32_t channel_;
  std::int32_t length_;
  const StopRequest* stop_;
};

}  // namespace

bool AudioClip::Load(const std::string& path, const StopRequest* stop, std::string* refusal) {
  Clear();
  const DecodeResult result = LoadFile(path, *this, stop);
  if (result.Refused()) {
    std::string message = RefusalText(result, path, container);
    // With a refusal string the message goes only to the caller; without one it is reported at
    // once.
    if (refusal != nullptr) {
      *refusal = std::move(message);
    } else {
      ReportError(message);
    }
  }
  // Any result that was not read clears the clip, so nothing a decoder attached before failing
  // stays behind.
  if (!result.Read()) {
    Clear();
    return false;
  }
  // A size warning keeps the clip; the text stays in warning_ and, as with refusals, is reported
  // only when no refusal string was passed.
  if (!result.sizeWarning.empty()) {
    warning_ = SizeWarningText(result.sizeWarning, path, SampleCount());
    if (refusal == nullptr) ReportError(warning_);
  }
  return true;
}

bool AudioClip::DecodeFile(std::span<const std::uint8_t> buffer, const StopRequest* stop) {
  Clear();
  // The buffer is copied into the memory source, so the caller's bytes need not outlive the clip.
  const FileBytes file(std::make_shared<MemoryByteSource>(std::vector<std::uint8_t>(buffer.begin(), buffer.end())));
  const DecodeResult result = DecodeBytes(file, *this, stop);
  // No path is known here, so the decoder's message is reported as it is, without RefusalText.
  if (result.Refused()) ReportError(result.message);
  if (!result.Read()) {
    Clear();
    return false;
  }
  if (!result.sizeWarning.empty()) {
    warning_ = SizeWarningText(result.sizeWarning, {}, SampleCount());
    ReportError(warning_);
  }
  return true;
}

std::unique_ptr<ChannelProducer> AudioClip::OpenChannel(std::int32_t channel, const StopRequest* stop) const {
  // Each call opens its own reader, whereas OpenChannels hands every producer one shared reader.
  return std::make_unique<ClipChannel>(samples_->OpenReader(), channel, frameCount_, stop);
}

std::vector<std::unique_ptr<ChannelProducer>> AudioClip::OpenChannels(std::span<const std::int32_t> channels,
                                                                      const StopRequest* stop) const {
  const std::shared_ptr<SampleReader> reader = samples_->OpenReader();
  std::vector<std::unique_ptr<ChannelProducer>> producers;
  for (const std::int32_t channel : channels) {
    producers.push_back(std::make_unique<ClipChannel>(reader, channel, frameCount_, stop));
  }
  return producers;
}

void AudioClip::SetSamples(std::shared_ptr<const SampleSource> samples, std::int32_t channelCount,
                           std::int32_t frameCount) {
  samples_ = std::move(samples);
  channelCount_ = channelCount;
  frameCount_ = frameCount;
}

void AudioClip::Clear() {
  // Drops the samples and sets both counts to 0, so ChannelCount and SampleCount read 0 until the
  // next load.
  SetSamples(nullptr, 0, 0);
  warning_.clear();
}

std::vector<Signal> ReadChannels(const AudioClip& clip) {
  // Reads every channel whole into memory: one Signal per channel, each SampleCount long.
  std::vector<Signal> channels(static_cast<std::size_t>(clip.ChannelCount()));
  for (std::int32_t c = 0; c < clip.ChannelCount(); ++c) {
    Signal& channel = channels[static_cast<std::size_t>(c)];
    channel.resize(static_cast<std::size_t>(clip.SampleCount()));
    // No stop request is passed, so this read cannot be ended early.
    clip.OpenChannel(c)->Produce(0, channel);
  }
  return channels;
}

}  // namespace varnetta
