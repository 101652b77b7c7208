// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <expat.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnetta::testing {

// Nothing when the text is a well-formed XML document; else what expat, a
// strict reader (every character checked against XML 1.0, UTF-8 included),
// finds wrong, and where.
inline std::optional<std::string> XmlFault(std::string_view text) {
  if (text.size() > INT_MAX) return "too long to check";
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                             &XML_ParserFree);
  if (!parser) return "no parser";
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK) {
    return std::nullopt;
  }
  return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
         std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
         std::to_string(XML_GetCurrentColumnNumber(parser.get()));
}

}  // namespace varnetta::testing
