// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkippedRecording.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace varnetta {

namespace {

std::string Report(const char* what, std::string_view path) {
  std::fprintf(stderr, "ERROR: %s\n%.*s\n", what, static_cast<int>(path.size()), path.data());
  std::fflush(stderr);
  return std::string("ERROR: ") + what;
}

}  // namespace

std::string ReportSkippedRecording(std::string_view path) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return Report("not enough memory to process", path);
  } catch (const std::exception& error) {
    return Report(error.what(), path);
  } catch (...) {
    return Report("unexpected failure while processing", path);
  }
}

}  // namespace varnetta
