// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace varnetta {

// The C library writes numbers (printf's decimal point) and the texts of
// system errors in the locale the process is in, which a toolkit may set to
// the user's: Qt does, on Linux. Nothing Varnetta writes or shows may depend
// on it. While a ClassicLocale lives, the C library works on its thread as
// in the "C" locale.
class ClassicLocale {
 public:
  ClassicLocale();
  ~ClassicLocale();
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;

 private:
  void* previous_ = nullptr;  // the thread's locale before, on POSIX
};

}  // namespace varnetta
