#include "audio/AudioErrors.h"

#include <iostream>

namespace varnetta {

std::string SampleTypeWidthMessage(std::int32_t bitDepth) {
  return "ERROR: you are trying to read a " + std::to_string(bitDepth) + "-bit file using a 64-bit sample type";
}

namespace {

// A front end shows the refusal of the recording its worker was loading.
thread_local std::string lastRefusal;

}  // namespace

void ReportError(std::string_view message) {
  lastRefusal = message;
  std::cerr << message << std::endl;
}

const std::string& LastRefusal() { return lastRefusal; }

void ForgetRefusals() { lastRefusal.clear(); }

bool Refuse(std::string_view message) {
  ReportError(message);
  return false;
}

}  // namespace varnetta
