// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Pictures.h"

#include <optional>
#include <span>
#include <string>

#include "cli/TerminalReporter.h"
#include "common/PathText.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "results/SignalPicture.h"
#include "results/UniquePath.h"

namespace varnetta {

namespace {

std::filesystem::path PictureName(const RecordingAccount& account, const PieceAccount& piece) {
  // The picture is named after the recording's stem. In multi-file mode a two-digit piece number
  // is added, so piece 3 of "tape.wav" gives "tape-03.svg" in the output folder.
  std::string name = Utf8FromPath(account.path.stem());
  if (account.multiFile) name += FormatText("-%02d", piece.number);
  return account.outputDir / PathFromUtf8(name + ".svg");
}

}  // namespace

void DrawPictures(const RecordingAccount& account, bool all, TerminalReporter& reporter) {
  for (const PieceAccount& piece : account.pieces) {
    // A null attempt means the piece has nothing to draw. A good attempt is drawn only when all is
    // set.
    const AnalysisAttempt* attempt = PictureAttempt(piece);
    if (attempt == nullptr || (attempt->Good() && !all)) continue;
    const std::string svg = SignalPicture(account, piece, *attempt, Language::English);
    const std::filesystem::path wanted = PictureName(account, piece);
    // The SVG text is handed over as bytes without a copy; svg must outlive the write.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    const UniqueFileWrite written = WriteUniqueFile(wanted, bytes);
    // When WriteUniqueFile gives no path, the failure is reported and the loop goes on with the
    // next piece.
    if (!written.path) {
      reporter.PrintMessage(FormatText("varnetta-cli: %s: cannot write the picture: %s\n",
                                       ReplaceControlCharacters(Utf8FromPath(wanted)).c_str(),
                                       written.failure.c_str()));
    }
  }
}

}  // namespace varnetta
