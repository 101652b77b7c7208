// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnetta {

// A command's options as a table, one row each: the arguments are read
// against it and its help is written from it.

// Whether an option takes a value.
enum class OptionValue {
  None,
  Required,  // attached (--output-dir=DIR, -oDIR) or as the next argument
  Optional,  // only attached: --plot or --plot=all
};

// How an option is spelled, and what the help says of it. The texts are the
// table's own, kept for as long as the program runs.
struct OptionSyntax {
  const char* name = nullptr;  // the long name, dashes included: "--output-dir"
  char letter = '\0';          // the short option's letter; '\0' for none
  OptionValue value = OptionValue::None;
  const char* valueName = nullptr;  // the value as the help names it ("DIR"), or its choices ("failed|all")
  const char* help = nullptr;       // a '\n' in it starts another line
  const char* lacking = "a value";  // what "option -o needs a folder" says is missing
};

// One row of a command's table: the option's syntax, and what it does to the
// command's request, given the option as the table spells it and its value
// when it has one. The action returns an error text for a value it refuses.
// An option without an action is taken before the arguments are applied
// (--help, or --defaults, which decides which settings they apply over).
template <typename Request>
struct CommandOption {
  OptionSyntax syntax;
  std::optional<std::string> (*apply)(Request& request, const OptionSyntax& given,
                                      std::optional<std::string_view> value) = nullptr;
};

// The action of an option that sets one of the request's fields to a fixed
// value, such as --json: Sets<Request, &Request::json, true>.
template <typename Request, auto Field, auto To>
std::optional<std::string> Sets(Request& request, const OptionSyntax&, std::optional<std::string_view>) {
  request.*Field = To;
  return std::nullopt;
}

// How a command words a value given to an option that takes none (--json=x):
// "unknown option '--json=x'", or "option --json takes no value".
enum class ValueOnFlag { Unknown, TakesNoValue };

// One argument as read against a command's table.
struct ReadArgument {
  enum class Kind { Option, Operand, Refusal };
  Kind kind = Kind::Operand;
  std::size_t option = 0;                 // an option's row
  std::optional<std::string_view> value = std::nullopt;  // an option's value, when it has one
  std::string text{};                                    // an operand as given; why an argument is refused
};

// The arguments after argv[0], read with getopt_long as GNU programs read
// them: short options bundle (-vq) and take a value attached (-oDIR, and
// -o=DIR as ever) or as the next argument; a long option takes a value after
// '=' or as the next argument, and must be spelled in full; options and
// operands come in any order, "--" ends the options and a lone "-" is an
// operand. An argument refused (an unknown option, a missing value, a value
// that no option takes) is a refusal in its place, and the reading goes on.
// argv is left as it is.
std::vector<ReadArgument> ReadArguments(int argc, char** argv, std::span<const OptionSyntax> options,
                                        ValueOnFlag valueOnFlag);

// The help of the options, in the table's order: each one's synopsis
// ("  -o, --output-dir DIR", "  --plot[=failed|all]"), then its text from
// `column` on, beside the synopsis when the synopsis ends two columns before,
// on the next lines otherwise.
std::string OptionsHelp(std::span<const OptionSyntax> options, std::size_t column);

template <typename Options>
std::vector<OptionSyntax> SyntaxOf(const Options& options) {
  std::vector<OptionSyntax> syntax;
  for (const auto& option : options) syntax.push_back(option.syntax);
  return syntax;
}

// The first of the options named that the arguments read give (an option's
// value, a refused argument or one after "--" never counts); none when none is.
template <typename Options>
std::optional<std::string_view> FirstGiven(const Options& options, const std::vector<ReadArgument>& read,
                                           std::initializer_list<std::string_view> names) {
  for (const ReadArgument& argument : read) {
    if (argument.kind != ReadArgument::Kind::Option) continue;
    const std::string_view name = options[argument.option].syntax.name;
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  }
  return std::nullopt;
}

// Applies the arguments read to the request in their order: each option by
// its row's action, each operand by adding it to `operands`. Returns the first
// refusal or error text, and applies nothing after it.
template <typename Request, typename Options>
std::optional<std::string> ApplyArguments(Request& request, const Options& options,
                                          const std::vector<ReadArgument>& read, std::vector<std::string>& operands) {
  for (const ReadArgument& argument : read) {
    switch (argument.kind) {
      case ReadArgument::Kind::Refusal: return argument.text;
      case ReadArgument::Kind::Operand: operands.push_back(argument.text); break;
      case ReadArgument::Kind::Option: {
        const CommandOption<Request>& row = options[argument.option];
        if (row.apply == nullptr) break;
        if (std::optional<std::string> error = row.apply(request, row.syntax, argument.value)) return error;
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace varnetta
