// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SampleFormat.h"

namespace varnetta {

const std::array<double, 65536>& Signed16Values() {
  static const std::array<double, 65536> values = [] {
    std::array<double, 65536> table{};
    for (std::uint32_t code = 0; code < table.size(); ++code) {
      table[code] = static_cast<std::int16_t>(code) / kFullScale16;
    }
    return table;
  }();
  return values;
}

}  // namespace varnetta
