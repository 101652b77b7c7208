// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/CSettingsDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/DialogUnits.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

// Widths of the template, in dialog units.
constexpr int kLabelWidthUnits = 151;
// Widths of the number edits and of the buttons, in horizontal dialog units.
constexpr int kEditWidthUnits = 40;
constexpr int kButtonWidthUnits = 50;

// Longer tips wrap into lines of at most this width.
constexpr int kToolTipMaxWidth = 256;

// A button's object name paired with its tip, the text in UTF-8.
struct ButtonToolTip {
  const char* id;
  const char* text;
};

// The settings' own controls take their tips from the settings table.
constexpr ButtonToolTip kButtonToolTips[] = {
    {"1", "Закрыть окно и сохранить настройки."},
    {"2", "Выйти без сохранения настроек."},
};

// An edit that takes only digits from the keyboard; pasted text goes in as
// it is, which is why OK reads just the leading integer.
class DigitsOnlyLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // Swallows any key that would type printable text other than digits: "a" is dropped and "7" goes
  // in. Backspace, arrows and shortcuts give empty or unprintable text, or are flagged as
  // shortcuts, so they reach QLineEdit.
  void keyPressEvent(QKeyEvent* event) override {
    // Shortcuts such as Ctrl+V are not typing.
    const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const QString typed = event->text();
    const bool printable = !shortcut && !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
      return c.isPrint();
    });
    // Empty text counts as all digits, but then printable is false anyway.
    const bool digits = std::all_of(typed.begin(), typed.end(), [](QChar c) {
      return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (printable && !digits) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

// A tip wider than the maximum width becomes rich text laid out at that
// width, so that it wraps into several lines; a shorter one stays one line.
QString WrappedToolTip(const QString& text) {
  // Measured in pixels with the tooltip font. A tip 300 pixels wide becomes a 256-pixel table
  // cell, which Qt wraps into lines.
  if (QFontMetrics(QToolTip::font()).horizontalAdvance(text) <= kToolTipMaxWidth) return text;
  // The text is escaped so that a '<' or '&' in it shows as written in rich text.
  return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
      .arg(kToolTipMaxWidth)
      .arg(text.toHtmlEscaped());
}

// Sets the object name that findChild and the tips use to find the control, and returns the widget
// so that calls can chain.
template <typename Widget>
Widget* Named(Widget* widget, const char* id) {
  widget->setObjectName(QString::fromLatin1(id));
  return widget;
}

// Edit labels wrap at a fixed 151 dialog units, so a long label grows downward instead of widening
// the dialog.
QLabel* NewWrappedLabel(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  label->setFixedWidth(DialogUnitsX(*parent, kLabelWidthUnits));
  return label;
}

// Buttons are at least 50 dialog units wide, and wider if their text needs it.
QPushButton* NewButton(QWidget* parent, const char* id, const char* text) {
  auto* button = Named(new QPushButton(QString::fromUtf8(text), parent), id);
  button->setMinimumWidth(DialogUnitsX(*parent, kButtonWidthUnits));
  return button;
}

}  // namespace

// settings_ is a reference, so the shared settings must outlive the dialog. The tips come after
// BuildControls because they find the controls by object name.
CSettingsDlg::CSettingsDlg(SharedSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Настройки"));
  BuildControls();
  RegisterToolTips();
  connect(frontAnalyse_, &QCheckBox::toggled, this, &CSettingsDlg::UpdateDependentChecks);
}

// The box is recorded under the row's stored name, so that ShowForm and ReadForm can move its
// state into and out of a form.
QCheckBox* CSettingsDlg::NewCheckBox(QWidget* parent, const char* name) {
  const SettingRow& row = SettingNamed(name);
  auto* box = Named(new QCheckBox(QString::fromUtf8(row.control.label), parent), row.control.id);
  checks_.push_back({row.name, box});
  return box;
}

// The caller creates the edit, so a digits-only edit and a plain one are bound the same way.
QLineEdit* CSettingsDlg::BindEdit(QLineEdit* edit, const char* name) {
  const SettingRow& row = SettingNamed(name);
  Named(edit, row.control.id)->setFixedWidth(DialogUnitsX(*this, kEditWidthUnits));
  edits_.push_back({row.name, edit});
  return edit;
}

QLabel* CSettingsDlg::NewEditLabel(const char* name) { return NewWrappedLabel(this, SettingNamed(name).control.label); }

void CSettingsDlg::BuildControls() {
  // Created in tab order, each with the parent it keeps.
  useLongBinFormat_ = NewCheckBox(this, "UseLongBinFormat");
  // The group box is the parent of its three checks, so they are drawn inside its frame.
  auto* analysis = new QGroupBox(QStringLiteral("Дополнительный анализ"), this);
  frontAnalyse_ = NewCheckBox(analysis, "FrontAnalyse");
  frontAliasing_ = NewCheckBox(analysis, "FrontAliasing");
  frontLevels_ = NewCheckBox(analysis, "FrontLevels");
  QLabel* scatterLabel = NewEditLabel("TuneScatter");
  // Only TuneScatter's edit turns away non-digit keys; DeltaImpulse's edit takes any text.
  QLineEdit* tuneScatter = BindEdit(new DigitsOnlyLineEdit(this), "TuneScatter");
  QLabel* deltaLabel = NewEditLabel("DeltaImpulse");
  QLineEdit* deltaImpulse = BindEdit(new QLineEdit(this), "DeltaImpulse");
  QCheckBox* storeWorkLog = NewCheckBox(this, "StoreWorkLog");
  QCheckBox* multiFile = NewCheckBox(this, "MultiFile");
  QCheckBox* ignoreCRC = NewCheckBox(this, "IgnoreCRC");
  QCheckBox* ignoreErrors = NewCheckBox(this, "IgnoreErrors");
  QCheckBox* deepRecovery = NewCheckBox(this, "DeepRecovery");
  QPushButton* ok = NewButton(this, "1", "ОК");
  QPushButton* cancel = NewButton(this, "2", "Отмена");
  ok->setDefault(true);
  // Connecting to CSettingsDlg::accept runs the override, which checks the form before closing.
  connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);

  auto* analysisLayout = new QVBoxLayout(analysis);
  for (QCheckBox* box : {frontAnalyse_, frontAliasing_, frontLevels_}) analysisLayout->addWidget(box);

  auto* leftColumn = new QVBoxLayout;
  leftColumn->addWidget(useLongBinFormat_);
  leftColumn->addWidget(analysis);
  leftColumn->addStretch();
  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(scatterLabel);
  rightColumn->addWidget(tuneScatter);
  rightColumn->addWidget(deltaLabel);
  rightColumn->addWidget(deltaImpulse);
  rightColumn->addStretch();

  // Two columns over full-width rows: IgnoreErrors and DeepRecovery span both columns.
  auto* grid = new QGridLayout;
  grid->addLayout(leftColumn, 0, 0);
  grid->addLayout(rightColumn, 0, 1);
  grid->addWidget(storeWorkLog, 1, 0);
  grid->addWidget(multiFile, 1, 1);
  grid->addWidget(ignoreCRC, 2, 0);
  grid->addWidget(ignoreErrors, 3, 0, 1, 2);
  grid->addWidget(deepRecovery, 4, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(DialogUnitsX(*this, 8));
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  QWidget* const tabOrder[] = {useLongBinFormat_, frontAnalyse_, frontAliasing_, frontLevels_,
                               tuneScatter, deltaImpulse, storeWorkLog, multiFile,
                               ignoreCRC, ignoreErrors, deepRecovery, ok, cancel};
  // Links each control to the next, so Tab follows the array whatever order the layouts placed
  // them in.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
}

void CSettingsDlg::RegisterToolTips() {
  const auto setTip = [this](const char* id, const char* text) {
    // Every id from the settings table and from kButtonToolTips must name a child created by
    // BuildControls, because the result of findChild is used directly.
    findChild<QWidget*>(QString::fromLatin1(id))->setToolTip(WrappedToolTip(QString::fromUtf8(text)));
  };
  for (const SettingRow& row : SettingRows()) setTip(row.control.id, row.control.toolTip);
  for (const ButtonToolTip& tip : kButtonToolTips) setTip(tip.id, tip.text);
}

// The aliasing and levels checks can be used only while FrontAnalyse is checked.
void CSettingsDlg::UpdateDependentChecks() {
  const bool enabled = frontAnalyse_->isChecked();
  frontAliasing_->setEnabled(enabled);
  frontLevels_->setEnabled(enabled);
}

void CSettingsDlg::ShowForm(const SettingsForm& form) {
  for (const Binding<QCheckBox>& check : checks_) check.control->setChecked(form[check.name].checked);
  for (const Binding<QLineEdit>& edit : edits_) edit.control->setText(QString::fromStdString(form[edit.name].text));
  // Applied again here because setChecked emits toggled only when the state changes, and an
  // unchanged FrontAnalyse would leave its dependents as they were.
  UpdateDependentChecks();
}

// Builds a fresh form from every bound control, keyed by stored name; edit text goes to
// std::string as UTF-8.
SettingsForm CSettingsDlg::ReadForm() const {
  SettingsForm form;
  for (const Binding<QCheckBox>& check : checks_) form[check.name].checked = check.control->isChecked();
  for (const Binding<QLineEdit>& edit : edits_) form[edit.name].text = edit.control->text().toStdString();
  return form;
}

// A show caused by the window system, such as a restore from minimised, is spontaneous; show() and
// exec() are not.
void CSettingsDlg::showEvent(QShowEvent* event) {
  // A window restored by the user shows what it showed; a new opening shows
  // the settings as they are now.
  if (!event->spontaneous()) {
    // The focus goes to the control ExecAt named, or else to the first control.
    ShowForm(FormFromSettings(settings_.Snapshot()));
    (focusOnShow_ != nullptr ? focusOnShow_ : useLongBinFormat_)->setFocus(Qt::OtherFocusReason);
  }
  QDialog::showEvent(event);
}

int CSettingsDlg::ExecAt(std::string_view name) {
  // showEvent reads focusOnShow_ while exec runs, so it is set before exec and cleared after, and
  // the next plain opening starts at the first control.
  focusOnShow_ = findChild<QWidget*>(QString::fromLatin1(SettingNamed(name).control.id));
  const int result = exec();
  focusOnShow_ = nullptr;
  return result;
}

void CSettingsDlg::accept() {
  // ReadSettingsForm reads the whole form. When it yields no settings, it gives the refusal text
  // and the name of the setting to point at.
  const SettingsFormReading reading = ReadSettingsForm(ReadForm());
  if (!reading.settings) {
    Refuse(QString::fromStdString(reading.refusal), reading.refusedSetting);
    return;
  }
  // Stores only when the whole form has been read; then QDialog::accept closes the dialog as
  // accepted.
  settings_.Store(*reading.settings);
  QDialog::accept();
}

void CSettingsDlg::Refuse(const QString& message, std::string_view name) {
  // The warning is modal, so the focus moves only after the user dismisses it.
  QMessageBox::warning(this, QStringLiteral("Varnetta"), message, QMessageBox::Ok);
  // Not every window system gives the focus back to the dialog by itself.
  activateWindow();
  // The refused setting is looked up among the edits by stored name, and the result is used as
  // found, so the name must be one bound by BindEdit.
  const auto refused =
      std::find_if(edits_.begin(), edits_.end(), [&](const Binding<QLineEdit>& edit) { return edit.name == name; });
  refused->control->setFocus(Qt::OtherFocusReason);
  // Selecting all the text lets the user type straight over the refused value.
  refused->control->selectAll();
}

}  // namespace varnetta
