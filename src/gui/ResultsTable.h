// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/RunRecord.h"

namespace varnetta {

// What each recording gave, one row per file saved, per recording (or piece
// of one) that gave nothing and per recording that could not be read, filled
// as the work goes on. A row knows the folder it lies in and the picture of
// the signal that explains it.
class ResultsTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit ResultsTable(QWidget* parent = nullptr);

  // The rows of a recording the worker is done with.
  void AddRecording(const RecordingOutcome& outcome);

  // The folder of the row's file (or of its recording's outputs); empty for
  // none.
  QString FolderOf(int row) const;
  // The picture (SVG) of the signal for the row; empty when there is none.
  std::string PictureOf(int row) const;

  // The height the window gives it at first.
  void SetPreferredHeight(int height) { preferredHeight_ = height; }
  QSize sizeHint() const override { return {QTableWidget::sizeHint().width(), preferredHeight_}; }

 signals:
  // The side of a row holds more tape files than were read; the user asked
  // to read it whole.
  void multiFileAsked();

 private:
  struct RowSource {
    std::shared_ptr<const RecordingAccount> account;  // none for a recording not read
    int piece = -1;
    QString folder;
  };

  int AddRow(const QStringList& cells, RowSource source);
  void FitColumns();
  void AddNothingRow(const QString& recording, const std::shared_ptr<const RecordingAccount>& account, int piece);
  void AddMoreFilesRow(const QString& recording, const std::shared_ptr<const RecordingAccount>& account);

  std::vector<RowSource> sources_;
  int preferredHeight_ = 0;
};

}  // namespace varnetta
