// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace varnetta {

// The application's icon (a cassette with a tape signal), in every size it
// ships in.
QIcon AppIcon();

}  // namespace varnetta
