// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ClassicLocale.h"

namespace varnetta {

// The Windows program never sets a locale, and nothing it links does: its C
// runtime stays in the "C" locale on every thread, so there is nothing to
// change.
ClassicLocale::ClassicLocale() = default;

ClassicLocale::~ClassicLocale() = default;

}  // namespace varnetta
