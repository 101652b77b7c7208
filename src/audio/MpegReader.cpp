// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MpegReader.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "audio/FileCursor.h"
#include "audio/StreamSource.h"
#include "common/Signal.h"

namespace varnetta {

namespace {

// The container's name as libsndfile gives it, like those of the other formats.
constexpr const char* kMpegContainer = "MPEG-1/2";

constexpr std::size_t kTagHeaderBytes = 10;
constexpr std::uint8_t kTagFooterFlag = 0x10;

// Where the audio starts: after the ID3v2 tag, when there is one.
std::int64_t AudioStart(const ByteSource& bytes) {
  std::array<std::uint8_t, kTagHeaderBytes> tag{};
  if (!bytes.ReadAt(0, tag) || tag[0] != 'I' || tag[1] != 'D' || tag[2] != '3') return 0;
  // The tag's size is in four bytes of seven bits each.
  std::int64_t size = 0;
  for (std::size_t i = 6; i < kTagHeaderBytes; ++i) size = (size << 7) | (tag[i] & 0x7F);
  const std::int64_t footer = (tag[5] & kTagFooterFlag) != 0 ? std::int64_t{kTagHeaderBytes} : 0;
  return std::int64_t{kTagHeaderBytes} + size + footer;
}

// An MPEG audio frame header: eleven sync bits, then a version, a layer, a
// bit rate and a sample rate that are not reserved.
bool IsFrameHeader(const std::array<std::uint8_t, 4>& header) {
  const int version = (header[1] >> 3) & 3;
  const int layer = (header[1] >> 1) & 3;
  const int bitRate = header[2] >> 4;
  const int sampleRate = (header[2] >> 2) & 3;
  return header[0] == 0xFF && (header[1] & 0xE0) == 0xE0 && version != 1 && layer != 0 && bitRate != 15 &&
         sampleRate != 3;
}

// The decoder set as libsndfile sets it, and quiet.
struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle NewHandle() {
  static const int initialised = mpg123_init();
  if (initialised != MPG123_OK) return nullptr;
  Handle handle(mpg123_new(nullptr, nullptr));
  if (!handle) return nullptr;
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
  mpg123_param(handle.get(), MPG123_ADD_FLAGS,
               MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_QUIET, 0.0);
  return handle;
}

// What a stream holds, as the decoder finds it at its start.
struct StreamFormat {
  long rate = 0;
  int channels = 0;
  std::int64_t length = -1;  // frames, as the headers or a scan tell them; -1 when unknown

  bool SameAs(const StreamFormat& other) const { return rate == other.rate && channels == other.channels; }
};

// The frames of MPEG audio as libmpg123 decodes them, as 32-bit floats.
class MpegStream final : public FrameStream {
 public:
  explicit MpegStream(std::shared_ptr<const ByteSource> bytes) : cursor_(std::move(bytes)), handle_(NewHandle()) {
    if (!handle_) {
      failure_ = "libmpg123: cannot make a decoder";
      return;
    }
    mpg123_replace_reader_handle(handle_.get(), &ReadCallback, &SeekCallback, nullptr);
    if (!Open()) Close();
  }
  // The decoder's callbacks hold its address.
  MpegStream(const MpegStream&) = delete;
  MpegStream& operator=(const MpegStream&) = delete;

  // Opens the file again, as the clip found it: one that now holds another
  // format is not read.
  static std::unique_ptr<FrameStream> Reopen(std::shared_ptr<const ByteSource> bytes, const StreamFormat& found) {
    auto stream = std::make_unique<MpegStream>(std::move(bytes));
    if (stream->IsOpen() && !stream->format_.SameAs(found)) {
      stream->Close();
      stream->failure_ = kChangedReason;
    }
    return stream;
  }

  bool IsOpen() const { return handle_ != nullptr; }
  const StreamFormat& Format() const { return format_; }

  std::int64_t ReadOn(std::size_t frames, DecodedBlock& block) override {
    if (!handle_) return -1;
    const auto channels = static_cast<std::size_t>(format_.channels);
    floats_.resize(frames * channels);
    block.doubles.resize(frames * channels);
    std::size_t bytes = 0;
    int result = MPG123_OK;
    // A read that gives nothing and no end ends the block too: the next one tells.
    for (std::size_t done = 1; result == MPG123_OK && done > 0 && bytes < floats_.size() * sizeof(float);) {
      result = mpg123_read(handle_.get(), reinterpret_cast<unsigned char*>(floats_.data()) + bytes,
                           floats_.size() * sizeof(float) - bytes, &done);
      bytes += done;
    }
    if (result != MPG123_OK && result != MPG123_DONE) {
      failure_ = result == MPG123_NEW_FORMAT ? std::string("libmpg123: the stream's format changes within it")
                                             : "libmpg123: " + std::string(mpg123_strerror(handle_.get()));
      return -1;
    }
    const std::size_t samples = bytes / sizeof(float);
    std::copy_n(floats_.begin(), samples, block.doubles.begin());
    return static_cast<std::int64_t>(samples / channels);
  }

  bool Seek(std::int64_t frame) override {
    return handle_ && mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) == frame;
  }

  std::string Failure() const override {
    if (cursor_.EndedEarly()) return cursor_.Failure();
    return failure_;
  }

 private:
  static FileCursor& Of(void* user) { return static_cast<MpegStream*>(user)->cursor_; }
  static ssize_t ReadCallback(void* user, void* destination, std::size_t count) {
    return static_cast<ssize_t>(Of(user).Read(destination, static_cast<std::int64_t>(count)));
  }
  static off_t SeekCallback(void* user, off_t offset, int whence) {
    return static_cast<off_t>(Of(user).Seek(offset, whence));
  }

  // Opens the stream and learns its format, its length as libsndfile learns
  // it, and has it decoded to floats; false, with the reason, when it cannot.
  bool Open() {
    mpg123_handle* handle = handle_.get();
    int encoding = 0;
    if (mpg123_open_handle(handle, this) != MPG123_OK ||
        mpg123_getformat(handle, &format_.rate, &format_.channels, &encoding) != MPG123_OK ||
        format_.channels <= 0) {
      failure_ = "libmpg123: " + std::string(mpg123_strerror(handle));
      return false;
    }
    format_.length = mpg123_length(handle);
    if (format_.length <= 0 && mpg123_scan(handle) == MPG123_OK) format_.length = mpg123_length(handle);
    if (encoding != MPG123_ENC_FLOAT_32 &&
        mpg123_format(handle, format_.rate, format_.channels, MPG123_ENC_FLOAT_32) != MPG123_OK) {
      failure_ = "libmpg123: " + std::string(mpg123_strerror(handle));
      return false;
    }
    return true;
  }

  void Close() { handle_.reset(); }

  FileCursor cursor_;  // where the decoder's callbacks find the file
  Handle handle_;
  StreamFormat format_;
  std::vector<float> floats_;
  std::string failure_;
};

DecodedFormat FloatFrames(int channels) { return DecodedFormat(Storage::Floating, 0, channels); }

}  // namespace

bool IsMpegAudio(const ByteSource& bytes) {
  std::array<std::uint8_t, 4> header{};
  return bytes.ReadAt(AudioStart(bytes), header) && IsFrameHeader(header);
}

DecodeResult ReadMpeg(std::shared_ptr<const ByteSource> bytes, AudioClip& clip, const StopRequest* stop) {
  clip.container = kMpegContainer;
  MpegStream stream(bytes);
  if (!stream.IsOpen()) {
    DecodeResult refusal = Refusal({}, RefusalCause::Damaged);
    refusal.libraryReason = stream.Failure();
    return refusal;
  }
  const StreamFormat format = stream.Format();
  if (format.length > kMaxSignalLength) return Refusal(kTooManySamplesMessage, RefusalCause::TooManySamples);
  std::int64_t frames = 0;
  const DecodeResult read = CountFrames(stream, FloatFrames(format.channels), stop, frames);
  if (!read.Read()) return read;
  clip.sampleRate = static_cast<std::uint32_t>(format.rate);
  clip.bitDepth = 0;
  const StreamOpener reopen = [bytes, format] { return MpegStream::Reopen(bytes, format); };
  clip.SetSamples(MakeStreamSource(reopen, FloatFrames(format.channels), frames), format.channels,
                  static_cast<std::int32_t>(frames));
  return DecodedWhole();
}

}  // namespace varnetta
