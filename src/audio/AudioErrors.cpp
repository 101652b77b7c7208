// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioErrors.h"

#include <iostream>

namespace varnetta {

std::string SampleTypeWidthMessage(std::int32_t bitDepth) {
  return "ERROR: you are trying to read a " + std::to_string(bitDepth) + "-bit file using a 64-bit sample type";
}

// A default DecodeResult has status Read and no message or size warning, so this stands for a file
// read whole.
DecodeResult DecodedWhole() { return {}; }

DecodeResult StoppedByRequest() {
  DecodeResult result;
  result.status = DecodeResult::Status::Stopped;
  return result;
}

// Only status, message and cause are set; LibraryRefusal fills libraryReason afterwards, while
// reason and sizeWarning stay empty.
DecodeResult Refusal(std::string_view message, RefusalCause cause) {
  DecodeResult result;
  result.status = DecodeResult::Status::Refused;
  result.message = message;
  result.cause = cause;
  return result;
}

void ReportError(std::string_view message) { std::cerr << message << std::endl; }

}  // namespace varnetta
