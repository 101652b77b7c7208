// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "results/SignalPicture.h"
#include "support/TapeRecords.h"
#include "support/TracedAccount.h"

namespace varnetta {
namespace {

// The picture's title, as its text node holds it.
std::string TitleOf(const std::string& svg) {
  const std::string head = "class=\"title\">";
  const std::size_t from = svg.find(head) + head.size();
  return svg.substr(from, svg.find("</text>", from) - from);
}

#if !defined(_WIN32)
// A name of a recording may hold any bytes but '/' and NUL, and a tape's
// name any characters: each shows in the title as text that an XML reader
// takes as it is.
TEST(SignalPicture, TheTitleHoldsEveryNameAsWellFormedText) {
  struct Row {
    const char* name;
    std::string recording;
    std::string tapeName;
    std::string title;  // what the title starts with
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const Row rows[] = {
      {"markup", "a&b<c>\"d\".wav", "X", "a&amp;b&lt;c&gt;&quot;d&quot;.wav, "},
      {"bytes that are not UTF-8", "bad\xFF\xFEname.wav", "X", "bad" + replacement + replacement + "name.wav, "},
      {"a sequence cut short", "cut\xD0.wav", "X", "cut" + replacement + ".wav, "},
      {"an encoded surrogate", "s\xED\xA0\x80.wav", "X", "s" + replacement + replacement + replacement + ".wav, "},
      {"control characters", "tab\tline\nend\x7F\xC2\x85.wav", "X", "tab line end  .wav, "},
      {"non-characters", "n\xEF\xBF\xBF\xEF\xBF\xBE.wav", "X", "n" + replacement + replacement + ".wav, "},
      {"Cyrillic", "Кассета №1.wav", "X", "Кассета №1.wav, "},
      {"a tape name with markup", "t.wav", "A&<B>", "t.wav, Уровни:Микс ФГ, file &quot;A&amp;&lt;B&gt;&quot;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RecordingAccount account = testing::TracedAccount("/tapes/" + row.recording, testing::NameOf(row.tapeName));
    const std::string svg =
        SignalPicture(account, account.pieces[0], account.pieces[0].attempts[0], Language::English);
    EXPECT_TRUE(TitleOf(svg).starts_with(row.title)) << TitleOf(svg);
  }
}
#endif

}  // namespace
}  // namespace varnetta
