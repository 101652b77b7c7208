// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnetta {

// Paths and the program's texts, which are UTF-8 everywhere. A path's own
// narrow form is not: on Windows it is in the ANSI code page, which cannot
// hold most names. Every conversion between a path and a text goes through
// these two; on Linux both keep the bytes as they are.

// The path that a UTF-8 text names. Throws std::filesystem::filesystem_error
// on Windows when the text is not valid UTF-8.
std::filesystem::path PathFromUtf8(std::string_view text);

// The path as UTF-8 text.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace varnetta
