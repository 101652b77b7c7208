// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/SettingOptions.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsTable.h"

namespace varnetta {
namespace {

// Each flag by the names the user meets it under, and the field it must reach.
struct FlagNames {
  // Name of the setting as ApplySetting takes it and as SettingRows stores it.
  const char* name;
  // Command-line option that must set the field to 1.
  const char* on;
  // Command-line option that must set the field to 0.
  const char* off;
  // Dialog control id, which SettingOfControl matches against SettingRows to find the form entry.
  const char* control;
  // Pointer to member, so one loop can set or compare any flag's field in an AppSettings.
  std::int32_t AppSettings::*field;
};

const FlagNames kFlags[] = {
    {"UseLongBinFormat", "--long-bin", "--short-bin", "1009", &AppSettings::UseLongBinFormat},
    {"FrontAnalyse", "--fronts", "--no-fronts", "1010", &AppSettings::FrontAnalyse},
    {"FrontAliasing", "--smoothing", "--no-smoothing", "1011", &AppSettings::FrontAliasing},
    {"FrontLevels", "--levels-on-fronts", "--no-levels-on-fronts", "1012", &AppSettings::FrontLevels},
    {"IgnoreCRC", "--ignore-crc", "--no-ignore-crc", "1015", &AppSettings::IgnoreCRC},
    {"IgnoreErrors", "--ignore-errors", "--no-ignore-errors", "1020", &AppSettings::IgnoreErrors},
    {"StoreWorkLog", "--store-work-log", "--no-store-work-log", "1016", &AppSettings::StoreWorkLog},
    {"MultiFile", "--multi-file", "--single-file", "1019", &AppSettings::MultiFile},
};

// Whether the settings options hold `option`, and what value it takes.
std::optional<OptionValue> ValueOfSettingOption(std::string_view option) {
  // Scans the syntax table in order and returns the value kind of the first entry whose name
  // equals the option exactly; an unknown option gives nullopt, which then fails the EXPECT_EQ
  // against a value kind.
  for (const OptionSyntax& syntax : SettingOptionsSyntax()) {
    if (option == syntax.name) return syntax.value;
  }
  return std::nullopt;
}

// Sets only the fields listed in kFlags; every other field keeps its AppSettings default.
AppSettings EveryFlagAt(std::int32_t value) {
  AppSettings settings;
  for (const FlagNames& flag : kFlags) settings.*flag.field = value;
  return settings;
}

// The stored name of the setting the dialog shows in that control.
std::string SettingOfControl(const char* id) {
  for (const SettingRow& row : SettingRows()) {
    // Compares text, not pointers, because the id in the row and the argument need not share
    // storage.
    if (std::string(row.control.id) == id) return row.name;
  }
  // A non-fatal failure: the test continues, and the empty name is then used as the form key.
  ADD_FAILURE() << "no setting has control " << id;
  return {};
}

// The settings after OK in a dialog that shows `shown` with one control changed.
template <typename Change>
std::optional<AppSettings> AfterOk(const AppSettings& shown, const char* control, Change change) {
  // The form starts from `shown` and only the one control is changed, so any other difference
  // after reading comes from the form round trip itself.
  SettingsForm form = FormFromSettings(shown);
  change(form[SettingOfControl(control)]);
  // Yields nullopt when the reading refuses the form, so comparing it with the expected settings
  // fails.
  return ReadSettingsForm(form).settings;
}

TEST(SettingsTable, EachFlagsOptionsNameAndControlReachOnlyItsField) {
  for (const FlagNames& flag : kFlags) {
    // Both directions run, so an option pair that sets the same value either way is caught.
    for (const std::int32_t value : {1, 0}) {
      SCOPED_TRACE(testing::Message() << flag.name << " to " << value);
      // Every other flag holds the other value, so a change of any of them shows.
      const AppSettings before = EveryFlagAt(1 - value);
      AppSettings expected = before;
      expected.*flag.field = value;

      const char* option = value == 1 ? flag.on : flag.off;
      EXPECT_EQ(ValueOfSettingOption(option), OptionValue::None);
      AppSettings byOption = before;
      // Flags take no argument, so an empty one is passed; nullopt means the option was accepted.
      EXPECT_EQ(ApplySettingOption(byOption, option, {}), std::nullopt);
      EXPECT_EQ(byOption, expected);

      AppSettings bySet = before;
      EXPECT_EQ(ApplySetting(bySet, flag.name, value == 1 ? "Yes" : "No"), std::nullopt);
      EXPECT_EQ(bySet, expected);

      // Ticking or clearing the box must give the same settings as the option and ApplySetting.
      EXPECT_EQ(AfterOk(before, flag.control, [&](FormValue& box) { box.checked = value == 1; }), expected);
    }
  }
}

TEST(SettingsTable, TuneScatterAndDeltaImpulseReachOnlyTheirFields) {
  AppSettings scattered;
  scattered.TuneScatter = 7;
  AppSettings delta;
  // The expected settings keep both the text as typed and its number, so every path must store
  // both fields.
  delta.DeltaImpulseText = "0,7";
  delta.DeltaImpulse = 0.7;
  struct Case {
    const char* name;
    const char* option;
    const char* control;
    const char* text;
    // Refers to the locals above, which outlive the array.
    const AppSettings& expected;
  };
  const Case cases[] = {
      {"TuneScatter", "--tune-scatter", "1014", "7", scattered},
      {"DeltaImpulse", "--delta-impulse", "1018", "0,7", delta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike the flags, these options must take an argument.
    EXPECT_EQ(ValueOfSettingOption(c.option), OptionValue::Required);
    AppSettings byOption;
    EXPECT_EQ(ApplySettingOption(byOption, c.option, c.text), std::nullopt);
    EXPECT_EQ(byOption, c.expected);

    AppSettings bySet;
    EXPECT_EQ(ApplySetting(bySet, c.name, c.text), std::nullopt);
    EXPECT_EQ(bySet, c.expected);

    EXPECT_EQ(AfterOk(AppSettings{}, c.control, [&](FormValue& edit) { edit.text = c.text; }), c.expected);
  }
}

TEST(SettingsTable, CommandLineAndDialogTakeTheRangeOfTheRow) {
  struct Case {
    const char* name;
    const char* option;
    const char* text;
    bool inRange;
    const char* cliRefusal;
    const char* dialogRefusal;
  };
  const char* const wholeNumber = "expected a whole number from 1 to 20";
  const char* const wholeNumberInDialog = "Введите целое число от 1 до 20.";
  const char* const decimal = "expected a decimal number from 0.01 to 1";
  const char* const decimalInDialog = "Введите число от 0,01 до 1.";
  // Each range is tested at its bounds, which must be accepted, and just outside them, where 0,
  // 21, 0.0099 and 1.0001 must be refused.
  const Case cases[] = {
      {"TuneScatter", "--tune-scatter", "0", false, wholeNumber, wholeNumberInDialog},
      {"TuneScatter", "--tune-scatter", "1", true, wholeNumber, wholeNumberInDialog},
      {"TuneScatter", "--tune-scatter", "20", true, wholeNumber, wholeNumberInDialog},
      {"TuneScatter", "--tune-scatter", "21", false, wholeNumber, wholeNumberInDialog},
      {"DeltaImpulse", "--delta-impulse", "0.0099", false, decimal, decimalInDialog},
      {"DeltaImpulse", "--delta-impulse", "0.01", true, decimal, decimalInDialog},
      {"DeltaImpulse", "--delta-impulse", "1", true, decimal, decimalInDialog},
      {"DeltaImpulse", "--delta-impulse", "1.0001", false, decimal, decimalInDialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.text);
    const SettingRow& row = SettingNamed(c.name);
    AppSettings byOption;
    const std::optional<std::string> optionError = ApplySettingOption(byOption, c.option, c.text);
    AppSettings bySet;
    // The command line and ApplySetting must refuse the same texts with the same message.
    EXPECT_EQ(ApplySetting(bySet, c.name, c.text), optionError);
    // The form is keyed here by setting name, not by control id as in AfterOk.
    SettingsForm form = FormFromSettings(AppSettings{});
    form[c.name].text = c.text;
    const SettingsFormReading reading = ReadSettingsForm(form);

    if (c.inRange) {
      EXPECT_EQ(optionError, std::nullopt);
      // This only passes if no in-range value equals the field's default.
      EXPECT_NE(byOption, AppSettings{});
      ASSERT_TRUE(reading.settings);
      // The dialog must store exactly what the command line stored for the same text.
      EXPECT_EQ(*reading.settings, byOption);
    } else {
      ASSERT_TRUE(optionError);
      // The command-line message only has to contain the range text; the dialog refusal must match
      // it in full.
      EXPECT_NE(optionError->find(c.cliRefusal), std::string::npos) << *optionError;
      EXPECT_EQ(reading.settings, std::nullopt);
      EXPECT_EQ(reading.refusal, c.dialogRefusal);
      EXPECT_EQ(reading.refusedSetting, std::string_view(row.name));
    }
  }
  // The help text must show each range followed by the setting name in parentheses at the end of a
  // line.
  EXPECT_NE(SettingOptionsHelp().find(", 1 to 20 (TuneScatter)\n"), std::string::npos);
  EXPECT_NE(SettingOptionsHelp().find(", 0.01 to 1 (DeltaImpulse)\n"), std::string::npos);
}

}  // namespace
}  // namespace varnetta
