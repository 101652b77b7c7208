// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OptionTable.h"

#include <getopt.h>

#include <utility>

#include "common/TextFormat.h"

namespace varnetta {

namespace {

// The table as getopt_long takes it. Every long option returns 0 and its row
// in longindex; a short one returns its letter.
struct GetoptTables {
  // '-': operands come back in their place, so options may follow them
  // whatever POSIXLY_CORRECT says and argv is not reordered. ':': getopt_long
  // prints nothing of its own.
  std::string shortOptions = "-:";
  std::vector<::option> longOptions;  // ended by a row of zeros
};

int HasArgument(OptionValue value) {
  switch (value) {
    case OptionValue::None: return no_argument;
    case OptionValue::Required: return required_argument;
    case OptionValue::Optional: return optional_argument;
  }
  return no_argument;
}

GetoptTables TablesOf(std::span<const OptionSyntax> options) {
  GetoptTables tables;
  for (const OptionSyntax& row : options) {
    const int hasArgument = HasArgument(row.value);
    tables.longOptions.push_back({row.name + 2, hasArgument, nullptr, 0});
    if (row.letter == '\0') continue;
    tables.shortOptions += row.letter;
    tables.shortOptions.append(static_cast<std::size_t>(hasArgument), ':');  // "o:" required, "o::" optional
  }
  tables.longOptions.push_back({});
  return tables;
}

// A long option as given, without its value: "--plot=all" gives "--plot".
std::string_view LongName(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// The row of the option with that name or letter; the table's size when none
// has it. MinGW-w64's getopt_long refuses "-v-" with the letter 0, which
// must not find a row without a letter.
std::size_t RowNamed(std::span<const OptionSyntax> options, std::string_view name) {
  std::size_t row = 0;
  while (row < options.size() && name != options[row].name) ++row;
  return row;
}
std::size_t RowOfLetter(std::span<const OptionSyntax> options, int letter) {
  if (letter == '\0') return options.size();
  std::size_t row = 0;
  while (row < options.size() && options[row].letter != letter) ++row;
  return row;
}

std::string Unknown(std::string_view argument) {
  return FormatText("unknown option '%.*s'", static_cast<int>(argument.size()), argument.data());
}

// Why getopt_long refused the argument, or the short option `letter` within
// it: an unknown option, a missing value, or a value given to a long option
// that takes none.
std::string Refusal(std::string_view argument, int letter, std::span<const OptionSyntax> options,
                    ValueOnFlag valueOnFlag) {
  if (argument.starts_with("--")) {
    const std::size_t row = RowNamed(options, LongName(argument));
    if (row == options.size()) return Unknown(argument);
    const OptionSyntax& option = options[row];
    if (option.value != OptionValue::None) return FormatText("option %s needs %s", option.name, option.lacking);
    if (valueOnFlag == ValueOnFlag::Unknown) return Unknown(argument);
    return FormatText("option %s takes no value", option.name);
  }
  const std::size_t row = RowOfLetter(options, letter);
  if (row == options.size()) return Unknown(argument);
  return FormatText("option -%c needs %s", options[row].letter, options[row].lacking);
}

ReadArgument Operand(const char* text) { return {.kind = ReadArgument::Kind::Operand, .text = text}; }

ReadArgument Refused(std::string why) { return {.kind = ReadArgument::Kind::Refusal, .text = std::move(why)}; }

ReadArgument Given(std::size_t row, const char* value) {
  ReadArgument argument{.kind = ReadArgument::Kind::Option, .option = row};
  if (value != nullptr) argument.value = value;
  return argument;
}

// What getopt_long found in argv[at]: `found` is what it returned, longIndex
// the row of a long option, and optind where it goes on.
ReadArgument ArgumentFound(int found, int longIndex, char** argv, int at, std::span<const OptionSyntax> options,
                           ValueOnFlag valueOnFlag) {
  const std::string_view argument = argv[at];
  if (found == 1) return Operand(optarg);
  if (found == '?' || found == ':') return Refused(Refusal(argument, optopt, options, valueOnFlag));
  if (found == 0) {
    // getopt_long takes an unambiguous abbreviation too; only the full name is ours.
    const auto row = static_cast<std::size_t>(longIndex);
    if (LongName(argument) != options[row].name) return Refused(Unknown(argument));
    return Given(row, optarg);
  }
  // A value attached to a short option may follow '=' (-o=DIR), as it always could.
  const bool attached = optarg != nullptr && optind == at + 1;
  return Given(RowOfLetter(options, found), attached && optarg[0] == '=' ? optarg + 1 : optarg);
}

// "  -o, --output-dir DIR", "  --plot[=failed|all]".
std::string Synopsis(const OptionSyntax& row) {
  std::string synopsis = "  ";
  if (row.letter != '\0') synopsis += FormatText("-%c, ", row.letter);
  synopsis += row.name;
  if (row.value == OptionValue::Required) synopsis += FormatText(" %s", row.valueName);
  if (row.value == OptionValue::Optional) synopsis += FormatText("[=%s]", row.valueName);
  return synopsis;
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  lines.push_back(text);
  return lines;
}

}  // namespace

std::vector<ReadArgument> ReadArguments(int argc, char** argv, std::span<const OptionSyntax> options,
                                        ValueOnFlag valueOnFlag) {
  const GetoptTables tables = TablesOf(options);
  std::vector<ReadArgument> read;
  opterr = 0;
  optind = 0;  // a new reading, in glibc and in MinGW-w64's CRT alike
  for (;;) {
    // The argument read next: a bundle stays at optind until its last letter
    // is read, and optind 0 stands for 1.
    const int at = optind > 0 ? optind : 1;
    int longIndex = -1;
    const int found = getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), &longIndex);
    if (found == -1) break;
    read.push_back(ArgumentFound(found, longIndex, argv, at, options, valueOnFlag));
  }
  // Whatever follows "--".
  for (int i = optind; i < argc; ++i) read.push_back(Operand(argv[i]));
  return read;
}

std::string OptionsHelp(std::span<const OptionSyntax> options, std::size_t column) {
  std::string help;
  for (const OptionSyntax& row : options) {
    std::string line = Synopsis(row);
    if (line.size() + 2 > column) help += std::exchange(line, {}) + '\n';
    for (const std::string_view text : LinesOf(row.help)) {
      line.resize(column, ' ');
      help += line.append(text) + '\n';
      line.clear();
    }
  }
  return help;
}

}  // namespace varnetta
