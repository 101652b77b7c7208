// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkippedRecording.h"

#include <exception>
#include <new>
#include <string>

namespace varnetta {

namespace {

std::string Reason(const char* what, std::string_view path) { return std::string(path) + ": " + what; }

}  // namespace

std::string SkippedRecordingReason(std::string_view path) {
  try {
    // Rethrows the exception being handled so it can be sorted by type; bad_alloc comes first
    // because it derives from std::exception and would otherwise report its what() text.
    throw;
  } catch (const std::bad_alloc&) {
    return Reason("not enough memory to process", path);
  } catch (const std::exception& error) {
    return Reason(error.what(), path);
  } catch (...) {
    return Reason("unexpected failure while processing", path);
  }
}

}  // namespace varnetta
