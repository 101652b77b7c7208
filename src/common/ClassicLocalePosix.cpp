// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ClassicLocale.h"

#include <locale.h>

namespace varnetta {

namespace {

locale_t CLocale() {
  // Made once and never freed: every thread may use it until the end.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

}  // namespace

// uselocale changes this thread's locale only; given no locale (had newlocale
// failed) it changes nothing.
ClassicLocale::ClassicLocale() : previous_(uselocale(CLocale())) {}

ClassicLocale::~ClassicLocale() { uselocale(static_cast<locale_t>(previous_)); }

}  // namespace varnetta
