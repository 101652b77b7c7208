// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/CAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "gui/AppIcon.h"
#include "gui/DialogUnits.h"

namespace varnetta {

namespace {

// The icon is drawn at 32 by 32 pixels, which QIcon takes from the sizes AppIcon registers.
constexpr int kIconSize = 32;
// The minimum width of OK in horizontal dialog units, which DialogUnitsX turns into pixels for the
// dialog's font.
constexpr int kButtonWidthUnits = 50;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("О проекте Varnetta"));

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcon().pixmap(kIconSize, kIconSize));
  auto* version = new QLabel(QStringLiteral("Varnetta, версия 1.0"), this);
  auto* ok = new QPushButton(QStringLiteral("ОК"), this);
  // Gets the same object name, "1", that the settings dialog gives its OK button.
  ok->setObjectName(QStringLiteral("1"));
  // As the default button, Enter closes the box through accept.
  ok->setDefault(true);
  ok->setMinimumWidth(DialogUnitsX(*this, kButtonWidthUnits));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  layout->addWidget(version, 0, 1, Qt::AlignTop);
  layout->addWidget(ok, 1, 1, Qt::AlignRight | Qt::AlignBottom);
  // Column 1 takes any spare width, so the right-aligned button sits under the text at the right
  // edge.
  layout->setColumnStretch(1, 1);
  layout->setHorizontalSpacing(DialogUnitsX(*this, 14));
  // The dialog is fixed at its layout's size hint, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::MenuItemText() { return QStringLiteral("&О проекте Varnetta..."); }

}  // namespace varnetta
