#include "cli/Pictures.h"

#include <optional>
#include <span>
#include <string>

#include "cli/TerminalReporter.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "recognition/SignalPicture.h"
#include "recognition/UniquePath.h"

namespace varnetta {

namespace {

// The attempt a piece's picture shows: the first whose reading was saved as
// good, else the one that got furthest; none when none kept a trace.
const AnalysisAttempt* ShownAttempt(const PieceAccount& piece, bool& good) {
  const AnalysisAttempt* shown = nullptr;
  good = false;
  for (const AnalysisAttempt& attempt : piece.attempts) {
    if (!attempt.trace) continue;
    const bool read = attempt.stage == RecognitionStage::Complete && attempt.checksumMatches && attempt.reason.empty();
    if (read) {
      good = true;
      return &attempt;
    }
    if (shown == nullptr || GotFurther(attempt, *shown)) shown = &attempt;
  }
  return shown;
}

std::filesystem::path PictureName(const RecordingAccount& account, const PieceAccount& piece) {
  std::string name = account.path.stem().string();
  if (account.multiFile) name += FormatText("-%02d", piece.number);
  return account.outputDir / (name + ".svg");
}

}  // namespace

void DrawPictures(const RecordingAccount& account, bool all, TerminalReporter& reporter) {
  for (const PieceAccount& piece : account.pieces) {
    bool good = false;
    const AnalysisAttempt* attempt = ShownAttempt(piece, good);
    if (attempt == nullptr || (good && !all)) continue;
    const std::string svg = SignalPicture(account, piece, *attempt);
    const std::filesystem::path wanted = PictureName(account, piece);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    if (!WriteUniqueFile(wanted, bytes)) {
      reporter.PrintMessage(FormatText("varnetta-cli: cannot write the picture %s\n",
                                       ReplaceControlCharacters(wanted.string()).c_str()));
    }
  }
}

}  // namespace varnetta
