// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace varnetta {

namespace {

constexpr int kPollIntervalMs = 10;

}  // namespace

MessageBoxCloser::MessageBoxCloser() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenBoxes(); });
  // Polls every 10 ms for as long as the object lives, since the timer is a member.
  timer_.start(kPollIntervalMs);
}

void MessageBoxCloser::AnswerOpenBoxes() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    // Skips top-level windows that are not message boxes, and boxes that are hidden.
    if (box == nullptr || !box->isVisible()) continue;
    // Records the box's contents before answering, so Seen() lists every box that was shown.
    seen_.append({box->text(), box->icon(), box->standardButtons()});
    // Clicks OK when the box has one. Otherwise reject() closes it.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  }
}

}  // namespace varnetta
