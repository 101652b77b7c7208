// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace varnetta {

// The name under which a file is created on this platform, for a wanted name
// (UTF-8, without a folder). Linux forbids only '/' and NUL in a name, which
// the wanted names never hold, so it keeps the name as it is; Windows
// forbids more, see WindowsSafeFileName.
std::string PlatformFileName(std::string_view wanted);

// The wanted name made valid on Windows: each character Windows forbids
// (< > : " / \ | ? * and the control characters) and each dot or space that
// ends the name becomes '_', and a reserved device name (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$; in any case, whatever
// extension follows) gets a '_' after it. An empty name becomes "_".
std::string WindowsSafeFileName(std::string_view wanted);

}  // namespace varnetta
