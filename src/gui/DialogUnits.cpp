// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace varnetta {

int DialogUnitsX(const QWidget& widget, int units) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing the advance of all 52 letters by 26 gives twice the average width; adding 1 and
  // halving rounds it: 364 px gives 7, so 50 units are 87 px.
  const int averageLetter = (widget.fontMetrics().horizontalAdvance(letters) / 26 + 1) / 2;
  return units * averageLetter / 4;
}

int DialogUnitsY(const QWidget& widget, int units) { return units * widget.fontMetrics().height() / 8; }

}  // namespace varnetta
