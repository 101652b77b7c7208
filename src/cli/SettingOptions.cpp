// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SettingOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

#include "common/TextFormat.h"
#include "settings/NumberText.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsText.h"

namespace varnetta {

namespace {

// A flag takes "yes" or "no" in any case, or exactly "1" or "0", so " 1" or "01" is refused. The
// value goes through the row's member pointer into the settings. A refused value leaves the field
// as it was.
std::optional<std::string> SetFlag(AppSettings& settings, const SettingRow& row, std::string_view value) {
  if (EqualsIgnoringCase(value, "yes") || value == "1") {
    settings.*row.fields.number = 1;
  } else if (EqualsIgnoringCase(value, "no") || value == "0") {
    settings.*row.fields.number = 0;
  } else {
    return FormatText("invalid value '%.*s' for %s: expected Yes or No", static_cast<int>(value.size()),
                      value.data(), row.name);
  }
  return std::nullopt;
}

// The refusal of a value that is not a `kind` within the row's range.
std::string Refusal(const SettingRow& row, std::string_view value, const char* kind) {
  // The typed value is printed with an explicit length, since a string_view need not end in a
  // null. The range is written with '.' as the decimal point, whatever separator the user typed.
  return FormatText("invalid value '%.*s' for %s: expected %s %s", static_cast<int>(value.size()), value.data(),
                    row.name, kind, FormatRange(row.range, "from %s to %s", '.').c_str());
}

std::optional<std::string> SetWholeNumber(AppSettings& settings, const SettingRow& row, std::string_view value) {
  std::int32_t number = 0;
  // std::from_chars takes no leading blank or '+'. A value too large for int32 comes back as an
  // error, not a clipped number.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be read: for "12x" from_chars stops before 'x', so end falls short of the
  // text's end and the value is refused.
  if (error != std::errc() || end != value.data() + value.size() || !row.range.Contains(number)) {
    return Refusal(row, value, "a whole number");
  }
  settings.*row.fields.number = number;
  return std::nullopt;
}

// The value of what a user may type for a decimal: one number and nothing
// else. A stored text may lead with blanks or a '+', or trail off into other
// characters; typed here, those are mistakes.
std::optional<double> PlainDecimal(std::string_view text) {
  // ReadLeadingDecimal would accept a leading blank or '+', so those are refused here first.
  if (!text.empty() && (IsBlank(text.front()) || text.front() == '+')) return std::nullopt;
  const DecimalReading reading = ReadLeadingDecimal(text);
  // A length of 0 means no number was read. A shorter length means trailing characters: "1.5x"
  // reads 3 of its 4 characters and is refused. An empty text is refused too, since its length is
  // always 0.
  if (reading.length == 0 || reading.length != text.size()) return std::nullopt;
  return reading.value;
}

// A decimal is stored as typed: a text the store would read back as empty
// is refused rather than lost at the next load.
std::optional<std::string> RefusalOfLength(const SettingRow& row, std::string_view value) {
  const std::optional<std::size_t> length = StoredTextLength(value);
  // When StoredTextLength gives no length, the value is refused. The message then reports the raw
  // size instead.
  if (length && *length <= kMaxStoredTextUnits) return std::nullopt;
  return FormatText("invalid value for %s: %u characters long, more than the %u the settings store can read back",
                    row.name, static_cast<unsigned>(length.value_or(value.size())),
                    static_cast<unsigned>(kMaxStoredTextUnits));
}

std::optional<std::string> SetDecimal(AppSettings& settings, const SettingRow& row, std::string_view value) {
  const std::optional<double> number = PlainDecimal(value);
  // The number and its range are checked before the length. A text that is both malformed and too
  // long gets the number refusal.
  if (!number || !row.range.Contains(*number)) return Refusal(row, value, "a decimal number");
  if (std::optional<std::string> refusal = RefusalOfLength(row, value)) return refusal;
  // The typed text is stored, not the parsed double, so the setting keeps the form the user gave
  // it.
  SetDecimalText(row, std::string(value), settings);
  return std::nullopt;
}

std::optional<std::string> SetFromText(AppSettings& settings, const SettingRow& row, std::string_view value) {
  switch (row.kind) {
    case SettingKind::Flag: return SetFlag(settings, row, value);
    case SettingKind::WholeNumber: return SetWholeNumber(settings, row, value);
    case SettingKind::Decimal: return SetDecimal(settings, row, value);
  }
  // Reached only for a kind outside the three handled above: nothing is set and no error is
  // returned.
  return std::nullopt;
}

bool IsOffOption(const SettingRow& row, std::string_view option) {
  // Rows without an off option hold a null pointer, and a string_view cannot be compared with one,
  // so the null test must come first.
  return row.cli.offOption != nullptr && option == row.cli.offOption;
}

// The row of a friendly option; nullptr when it is none.
const SettingRow* RowOfOption(std::string_view option) {
  const std::span<const SettingRow> rows = SettingRows();
  // The search follows the table's order, so the first row whose option or off option matches
  // wins.
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const SettingRow& r) {
    return option == r.cli.option || IsOffOption(r, option);
  });
  return row == rows.end() ? nullptr : &*row;
}

std::string OptionHelp(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Flag:
      // A flag lists both of its options on one line; the other kinds show their value name and
      // range.
      return FormatText("  %s, %s\n      %s (%s)\n", row.cli.option, row.cli.offOption, row.cli.help, row.name);
    case SettingKind::WholeNumber:
    case SettingKind::Decimal:
      return FormatText("  %s %s\n      %s, %s (%s)\n", row.cli.option, row.cli.valueName, row.cli.help,
                        FormatRange(row.range, "%s to %s", '.').c_str(), row.name);
  }
  return {};
}

}  // namespace

std::optional<std::string> ApplySetting(AppSettings& settings, std::string_view name, std::string_view value) {
  const SettingRow* row = FindSetting(name);
  // An unknown name returns an error and leaves every setting untouched.
  if (row == nullptr) return FormatText("unknown setting '%.*s'", static_cast<int>(name.size()), name.data());
  return SetFromText(settings, *row, value);
}

const char* SettingNameOfOption(std::string_view option) {
  const SettingRow* row = RowOfOption(option);
  return row == nullptr ? nullptr : row->name;
}

// Flags give two entries with no value; every other row gives one entry with a required value. A
// table of one flag and one number therefore yields three entries.
std::vector<OptionSyntax> SettingOptionsSyntax() {
  std::vector<OptionSyntax> syntax;
  for (const SettingRow& row : SettingRows()) {
    if (row.kind == SettingKind::Flag) {
      syntax.push_back({.name = row.cli.option, .help = row.cli.help});
      syntax.push_back({.name = row.cli.offOption, .help = row.cli.help});
    } else {
      syntax.push_back(
          {.name = row.cli.option, .value = OptionValue::Required, .valueName = row.cli.valueName, .help = row.cli.help});
    }
  }
  return syntax;
}

std::optional<std::string> ApplySettingOption(AppSettings& settings, std::string_view option,
                                              std::string_view value) {
  const SettingRow* row = RowOfOption(option);
  if (row == nullptr) return FormatText("unknown option '%.*s'", static_cast<int>(option.size()), option.data());
  if (row->kind == SettingKind::Flag) {
    // For a flag the value is ignored: typing the off option writes 0, and typing the on option
    // writes 1.
    settings.*row->fields.number = IsOffOption(*row, option) ? 0 : 1;
    return std::nullopt;
  }
  return SetFromText(settings, *row, value);
}

std::string SettingOptionsHelp() {
  std::string help;
  // The entries are joined in table order with no separator, since each one ends in its own line
  // feed.
  for (const SettingRow& row : SettingRows()) help += OptionHelp(row);
  return help;
}

}  // namespace varnetta
