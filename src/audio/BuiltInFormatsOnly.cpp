// SPDX-License-Identifier: GPL-3.0-or-later
// Where libsndfile is not built in (Windows), the built-in WAV and AIFF
// reader is the only one: every other file is refused as unreadable.
#include "audio/ContainerReader.h"

namespace varnetta {

namespace {

constexpr FormatTexts kBuiltInFormats{
    "WAV and AIFF; this build\nreads no other formats",
    "This build of Varnetta reads WAV and AIFF only.",
    "Convert it to WAV first, for example: sox IN OUT.wav, or: ffmpeg -i IN OUT.wav"};

DecodeResult NoReader() { return Refusal(kUnknownTypeMessage, RefusalCause::Unreadable); }

}  // namespace

DecodeResult ReadContainer(std::shared_ptr<const ByteSource>, AudioClip&, const StopRequest*) { return NoReader(); }

std::span<const std::string_view> ContainerExtensions() { return {}; }

const FormatTexts& ReadableFormats() { return kBuiltInFormats; }

}  // namespace varnetta
