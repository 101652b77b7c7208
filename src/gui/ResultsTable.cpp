// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ResultsTable.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "common/TextFormat.h"
#include "results/RecordTexts.h"
#include "results/SignalPicture.h"

namespace varnetta {

namespace {

// The enumerators follow the order of the header labels set in the constructor; kColumns (7) gives
// the table its width and caps the cells AddRow places, and kSavedIn is the cell AddMoreFilesRow
// fills with its button.
enum Column { kRecording, kFile, kAddress, kLength, kResult, kReadBy, kSavedIn, kColumns };

// The length is passed explicitly, so a view that is not null-terminated is read only up to its
// size.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString PathText(const std::filesystem::path& path) { return FromUtf8(path.string()); }

// For example 512 gives "1000"; the header tooltips tell the user that address and length are
// octal.
QString Octal(unsigned value) { return QString::number(value, 8); }

QString NameText(const TapeName& name) { return FromUtf8(TapeNameToText(name)).trimmed(); }

QString AnalysisCell(const SignalRead& signal) { return FromUtf8(AnalysisText(signal, Language::Russian)); }

}  // namespace

// The table starts with no rows; every row comes through AddRow, which keeps sources_ in step.
ResultsTable::ResultsTable(QWidget* parent) : QTableWidget(0, kColumns, parent) {
  setHorizontalHeaderLabels({QStringLiteral("Запись"), QStringLiteral("Файл"), QStringLiteral("Адрес"),
                             QStringLiteral("Длина"), QStringLiteral("Результат"), QStringLiteral("Прочитан"),
                             QStringLiteral("Сохранён в")});
  // These header items exist only because the labels above have just been set.
  horizontalHeaderItem(kAddress)->setToolTip(QStringLiteral("Адрес загрузки, восьмеричный"));
  horizontalHeaderItem(kLength)->setToolTip(QStringLiteral("Длина в байтах, восьмеричная"));
  // One whole row at a time can be selected and nothing can be edited; FolderOf and PictureOf are
  // looked up by that row's index.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->setVisible(false);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// Appends the row at the bottom and returns its index. Cells past kColumns are ignored, and a
// shorter list leaves the later cells without items. sources_[row] describes the row only while
// rows are added here and none are removed.
int ResultsTable::AddRow(const QStringList& cells, RowSource source) {
  const int row = rowCount();
  insertRow(row);
  for (int column = 0; column < cells.size() && column < kColumns; ++column) {
    auto* item = new QTableWidgetItem(cells[column]);
    // FitColumns may narrow a column, so the full text stays reachable in the tooltip.
    item->setToolTip(cells[column]);
    setItem(row, column, item);
  }
  sources_.push_back(std::move(source));
  // Widths are recomputed for every row, since a new row can hold the widest text so far.
  FitColumns();
  scrollToBottom();
  return row;
}

// There are three outcomes. A recording that did not load gets one row. A loaded one with no
// pieces gets one row. Otherwise it gets a row per saved file and per empty numbered piece, then
// rows for a read failure, an interruption and further tuning, in that order.
void ResultsTable::AddRecording(const RecordingOutcome& outcome) {
  const QString recording = QFileInfo(FromUtf8(outcome.path)).fileName();
  if (!outcome.loaded) {
    // The reader's first line says why; the path it adds is the row's.
    const QString refusal = FromUtf8(outcome.refusal).section(QLatin1Char('\n'), 0, 0);
    // With a null account, PictureOf gives nothing. The folder is the recording's own directory,
    // and only the refusal's first line is shown, so "bad header\n/x/y.wav" shows "не открыта: bad
    // header".
    AddRow({recording, QStringLiteral("—"), {}, {}, QStringLiteral("не открыта: %1").arg(refusal)},
           {nullptr, -1, QFileInfo(FromUtf8(outcome.path)).absolutePath()});
    return;
  }
  // The trimming is done on a copy, so the outcome is left untouched; each row of the recording
  // then shares this one copy through the shared_ptr.
  RecordingAccount kept = outcome.account;
  KeepPictureTracesOnly(kept);
  const auto account = std::make_shared<const RecordingAccount>(std::move(kept));
  // Piece -1 keeps PictureOf empty for this row.
  if (account->pieces.empty()) {
    AddRow({recording, QStringLiteral("—"), {}, {},
            QStringLiteral("ничего не найдено: настроечная последовательность не найдена")},
           {account, -1, PathText(account->outputDir)});
    return;
  }
  // The piece index p is stored with each row so that PictureOf can find the piece again.
  for (int p = 0; p < static_cast<int>(account->pieces.size()); ++p) {
    const PieceAccount& piece = account->pieces[static_cast<std::size_t>(p)];
    for (const SavedFile& file : piece.saved) {
      QString result = FromUtf8(VerdictText(file.verdict, Language::Russian));
      // An unwritten file keeps its verdict after the failure text, and its row's folder falls
      // back to the recording's output directory.
      if (!file.Written()) result = QStringLiteral("НЕ СОХРАНЁН (%1): %2").arg(FromUtf8(file.writeFailure), result);
      AddRow({recording, NameText(file.fields.name), Octal(file.fields.address), Octal(file.fields.length), result,
              AnalysisCell(file.signal), PathText(file.path)},
             {account, p, PathText(file.Written() ? file.path.parent_path() : account->outputDir)});
    }
    // What deep recovery tried before a side's first tuning is no piece of its own.
    if (piece.saved.empty() && piece.number > 0) AddNothingRow(recording, account, p);
  }
  // The time where reading stopped is shown through TimeOf at the recording's sample rate.
  if (account->readFailure) {
    AddRow({recording, QStringLiteral("—"), {}, {},
            QStringLiteral("запись прочитана не до конца: с %1 не читается: %2")
                .arg(FromUtf8(TimeOf(account->readFailure->at, account->sampleRate)),
                     FromUtf8(account->readFailure->reason))},
           {account, -1, PathText(account->outputDir)});
  }
  if (account->interrupted) {
    AddRow({recording, QStringLiteral("—"), {}, {}, QStringLiteral("прервано: дальше запись не читалась")},
           {account, -1, PathText(account->outputDir)});
  }
  // moreTuningAt is dereferenced inside AddMoreFilesRow, so it is only called when that value is
  // set.
  if (account->moreTuningAt) AddMoreFilesRow(recording, account);
}

// Without a furthest attempt, the result is just "ничего не найдено" and the "Прочитан" cell stays
// empty. In a multi-file reading the part number leads, as in "часть 2: ничего не найдено".
void ResultsTable::AddNothingRow(const QString& recording, const std::shared_ptr<const RecordingAccount>& account,
                                 int piece) {
  const PieceAccount& part = account->pieces[static_cast<std::size_t>(piece)];
  const AnalysisAttempt* furthest = FurthestAttempt(part);
  QString result = QStringLiteral("ничего не найдено");
  if (account->multiFile) result = QStringLiteral("часть %1: ").arg(part.number) + result;
  QString readBy;
  if (furthest != nullptr) {
    result += QStringLiteral(": %1, остановка на %2")
                  .arg(FromUtf8(StopReasonText(furthest->reason, Language::Russian)),
                       FromUtf8(TimeOf(furthest->stop.value_or(RecordingPosition()), account->sampleRate)));
    readBy = AnalysisCell(furthest->signal);
  }
  // Keeping the piece index lets this row still show the signal of the attempt that got furthest.
  AddRow({recording, QStringLiteral("—"), {}, {}, result, readBy}, {account, piece, PathText(account->outputDir)});
}

void ResultsTable::AddMoreFilesRow(const QString& recording, const std::shared_ptr<const RecordingAccount>& account) {
  // AddRow's returned index places the button in this row's kSavedIn cell; the fifth cell is left
  // to the result text.
  const int row = AddRow({recording, {}, {}, {},
                          QStringLiteral("дальше есть ещё настроечная последовательность (с %1): похоже, это целая "
                                         "сторона кассеты")
                              .arg(FromUtf8(TimeOf(*account->moreTuningAt, account->sampleRate)))},
                         {account, -1, PathText(account->outputDir)});
  // The table is the button's parent and owns it; a click is passed on as the multiFileAsked
  // signal.
  auto* button = new QPushButton(QStringLiteral("Читать как мультифайл…"), this);
  button->setObjectName(QStringLiteral("multiFileHint"));
  button->setToolTip(QStringLiteral("Открыть настройки на флажке «Рассматривать как мультифайл»"));
  connect(button, &QPushButton::clicked, this, &ResultsTable::multiFileAsked);
  setCellWidget(row, kSavedIn, button);
}

// Each column as wide as its texts, but none so wide that the ones after it
// are out of sight; a cell's whole text is its tooltip.
void ResultsTable::FitColumns() {
  resizeColumnsToContents();
  // The cap is 2/5 of the viewport but never under 120 pixels. A 1000-pixel viewport caps at 400;
  // a 200-pixel one gives 80, raised to 120.
  const int widest = std::max(120, viewport()->width() * 2 / 5);
  for (int column = 0; column < kColumns; ++column) {
    if (columnWidth(column) > widest) setColumnWidth(column, widest);
  }
}

QString ResultsTable::FolderOf(int row) const {
  // An index outside the rows, such as -1, gives an empty folder.
  if (row < 0 || row >= static_cast<int>(sources_.size())) return {};
  return sources_[static_cast<std::size_t>(row)].folder;
}

std::string ResultsTable::PictureOf(int row) const {
  if (row < 0 || row >= static_cast<int>(sources_.size())) return {};
  const RowSource& source = sources_[static_cast<std::size_t>(row)];
  // Rows of an unreadable recording, and rows with piece -1, have no picture.
  if (!source.account || source.piece < 0) return {};
  const PieceAccount& piece = source.account->pieces[static_cast<std::size_t>(source.piece)];
  // A piece with no attempt to picture also gives an empty string.
  const AnalysisAttempt* attempt = PictureAttempt(piece);
  return attempt == nullptr ? std::string()
                            : SignalPicture(*source.account, piece, *attempt, Language::Russian);
}

}  // namespace varnetta
