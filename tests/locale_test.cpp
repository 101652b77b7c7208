// SPDX-License-Identifier: GPL-3.0-or-later
// What Varnetta writes does not depend on the locale the process is in. The
// desktop's toolkit sets the user's locale for the whole process, and a
// user's locale may write numbers with a decimal comma and the system's
// texts in another language.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/OutputFiles.h"
#include "rescue/RecoveryLog.h"
#include "results/JsonReport.h"
#include "results/SignalPicture.h"
#include "support/ScratchLocale.h"
#include "support/TapeRecords.h"
#include "support/TempDir.h"
#include "support/TracedAccount.h"

namespace varnetta {
namespace {

class UserLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = std::make_unique<testing::TempDir>();
    built_ = testing::BuildCommaLocale(locales_->path(), why_);
  }
  static void TearDownTestSuite() { locales_.reset(); }

  // Into the user's locale, as the desktop's toolkit puts the process: only
  // once the locale is known to write a decimal comma can a test of it fail.
  void SetUp() override {
    if (!built_) GTEST_SKIP() << why_;
    ::setenv("LOCPATH", locales_->path().c_str(), 1);
  }
  void EnterUserLocale() {
    ASSERT_NE(std::setlocale(LC_ALL, testing::kCommaLocale), nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 12.01);
    ASSERT_STREQ(text, "12,01") << "the locale has no decimal comma, so it cannot show the fault";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }

  static std::unique_ptr<testing::TempDir> locales_;
  static bool built_;
  static std::string why_;
};

// Where two texts first differ, with a little of each from there: a picture
// is too long to show whole.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const std::size_t at = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ":\n  " + a.substr(from, 80) + "\n  " + b.substr(from, 80);
}

std::unique_ptr<testing::TempDir> UserLocale::locales_;
bool UserLocale::built_ = false;
std::string UserLocale::why_;

// Each writer of numbers and texts gives under the user's locale exactly
// what it gives under the "C" locale, whose numbers have a decimal point.
TEST_F(UserLocale, EveryWriterWritesWhatItWritesInTheCLocale) {
  const testing::TempDir dir;
  RunRecord run(1);
  run[0].path = (dir / "side-a.wav").string();
  run[0].loaded = true;
  run[0].account = testing::TracedAccount(dir / "side-a.wav", testing::NameOf("GAME"));
  const RecordingAccount& account = run[0].account;
  SlotAttempt slots;
  slots.signal = {Decoder::Slots, Channels::Left};
  slots.reading.emplace();
  slots.reading->record.name = testing::NameOf("GAME");
  slots.reading->expectedErrors = 0.0123;
  slots.reading->unseenError = 2.5e-7;
  slots.reading->meanConfidence = 7.25f;
  slots.reading->minConfidence = 1.5f;

  struct Writer {
    const char* name;
    std::function<std::string()> write;
  };
  const Writer writers[] = {
      {"the picture, in Russian",
       [&] { return SignalPicture(account, account.pieces[0], account.pieces[0].attempts[0], Language::Russian); }},
      {"the picture, in English",
       [&] { return SignalPicture(account, account.pieces[0], account.pieces[0].attempts[0], Language::English); }},
      {"the JSON report", [&] { return JsonDocument(run); }},
      {"the work log's tone line", [] { return ToneRunText({.first = 5, .end = 900, .period = 12.01}); }},
      {"the work log's reading line", [&] { return AttemptText(slots); }},
      {"why a log was not written",
       [&] { return AppendToRegularFile(dir / "no such folder" / "!list.log", "x").value_or("written"); }},
  };
  std::vector<std::string> inC;
  for (const Writer& writer : writers) inC.push_back(writer.write());
  // What the "C" locale gives is what the program is meant to write.
  EXPECT_EQ(inC[3], "Тон с отсчёта 5, период 12.01.\r\n");
  EXPECT_NE(inC[4].find("ошибочных битов ожидается 0.012, вероятность незамеченной ошибки 2e-07, "
                        "уверенность бита 7.2 (наименьшая 1.5)"),
            std::string::npos)
      << inC[4];
  EXPECT_NE(inC[2].find("\"mean\": 3.75"), std::string::npos);
  EXPECT_EQ(inC[5], "No such file or directory");

  EnterUserLocale();
  for (std::size_t i = 0; i < std::size(writers); ++i) {
    const std::string written = writers[i].write();
    EXPECT_TRUE(written == inC[i]) << writers[i].name << " differs " << FirstDifference(written, inC[i]);
  }
}

}  // namespace
}  // namespace varnetta
