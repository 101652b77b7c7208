// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

namespace varnetta {

// Makes the standard streams carry the program's UTF-8 text unchanged, to a
// terminal or a pipe: on POSIX a reader that goes away (varnetta-cli ... |
// head) no longer ends the program, its writes fail instead; on Windows the
// console shows UTF-8 (its code page is put back at exit) and "\n" is not
// turned into "\r\n".
void PrepareStandardStreams();

// Whether the stream is a terminal (a console window on Windows) that a
// person watches.
bool IsTerminal(std::FILE* stream);

}  // namespace varnetta
