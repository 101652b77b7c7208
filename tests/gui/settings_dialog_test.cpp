// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <memory>

#include "MessageBoxCloser.h"
#include "gui/CSettingsDlg.h"
#include "settings/AppSettings.h"

namespace varnetta {

namespace {

// The warning expected when the scatter field (1014) holds no leading integer. The refused rows
// pair it with an empty text and with "abc".
const QString kNotAnInteger = QStringLiteral("Введите целое число.");
// The scatter field's range warning. The rows refuse 0, 21 and a loaded 50, while
// okStoresEveryControl accepts 20, so both ends of 1 to 20 are inclusive.
const QString kOutOfRange = QStringLiteral("Введите целое число от 1 до 20.");
// The only warning field 1018 gives for any text it refuses, whether letters, empty, too large,
// subnormal or below 0,01. It has no separate not-a-number message.
const QString kDecimalOutOfRange = QStringLiteral("Введите число от 0,01 до 1.");

// The data table carries these as int, and everyWayOfCancellingStoresNothing compares the fetched
// int against each enumerator.
enum CancelWay { kCancelButton, kEscapeKey, kCloseBox };

// A tip at most this wide, margins included, counts as wrapped at 256 pixels.
constexpr int kWrappedTipWidthLimit = 256 + 16;

}  // namespace

// Each test slot builds a fresh SharedSettings and dialog through Open, then finds controls by
// their numeric object names. cleanup destroys the dialog before the SharedSettings it was
// constructed from.
class SettingsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Opens the dialog on the given settings and waits until it has the focus.
  CSettingsDlg& Open(const AppSettings& settings = AppSettings{}) {
    // The settings are stored before the dialog is constructed, so the dialog shows them from its
    // first appearance.
    shared_ = std::make_unique<SharedSettings>();
    shared_->Store(settings);
    dialog_ = std::make_unique<CSettingsDlg>(*shared_);
    dialog_->show();
    // qFatal rather than QVERIFY, because QVERIFY can only return from a void function. The checks
    // on focus and key clicks that follow would be meaningless in an inactive window.
    if (!QTest::qWaitForWindowActive(dialog_.get())) qFatal("the settings dialog did not become active");
    return *dialog_;
  }

  // Looks a child up by object name, such as "1009". findChild also yields null when the object
  // exists but is not a Widget, so a wrong type aborts just like a wrong id.
  template <typename Widget = QWidget>
  Widget* Control(const char* id) const {
    auto* widget = dialog_->findChild<Widget*>(QString::fromLatin1(id));
    if (widget == nullptr) qFatal("no control %s", id);
    return widget;
  }
  QCheckBox* Check(const char* id) const { return Control<QCheckBox>(id); }
  QLineEdit* Edit(const char* id) const { return Control<QLineEdit>(id); }

  // Clicks the check box on its mark, as a user does; true when its state changed.
  bool Toggle(const char* id) const {
    QCheckBox* box = Check(id);
    const bool before = box->isChecked();
    // Aims at (h/2, h/2), the square at the left end of the box, rather than the box's centre. The
    // returned comparison lets callers assert the click took effect: a disabled box keeps its
    // state, so Toggle returns false for it.
    const int middle = box->height() / 2;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(middle, middle));
    return box->isChecked() != before;
  }

  // Object name "1" is the OK button, as showsTheTemplatesTexts checks by its text.
  void ClickOk() const { QTest::mouseClick(Control<QPushButton>("1"), Qt::LeftButton); }

  std::unique_ptr<SharedSettings> shared_;
  std::unique_ptr<CSettingsDlg> dialog_;

 private slots:
  // Runs after every test function and every data row. The dialog goes first so that it never
  // outlives the settings it was built from.
  void cleanup() {
    dialog_.reset();
    shared_.reset();
  }

  void showsTheTemplatesTexts() {
    struct Text {
      const char* id;
      const char* text;
    };
    const Text checks[] = {
        {"1009", "Использовать \"длинный\" формат .bin"},
        {"1010", "Анализ по фронтам"},
        {"1011", "Сглаживание фронтов"},
        {"1012", "Повторный анализ по уровням"},
        {"1016", "Сохранять лог работы программы"},
        {"1019", "Рассматривать как мультифайл"},
        {"1015", "Игнорировать CRC"},
        {"1020", "Игнорировать ошибки распознавания"},
        {"1021", "Глубокое восстановление"},
    };
    CSettingsDlg& dialog = Open();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки"));
    // Compares each check box's text exactly, quotes included, so any change to a caption breaks
    // this row.
    for (const Text& check : checks) QCOMPARE(Check(check.id)->text(), QString::fromUtf8(check.text));
    // О and К of the OK button are Cyrillic letters.
    QCOMPARE(Control<QPushButton>("1")->text(), QString::fromUtf8("\u041e\u041a"));
    QCOMPARE(Control<QPushButton>("2")->text(), QStringLiteral("Отмена"));
    // Being the default button, OK is the one a dialog presses when Enter is hit inside a field.
    QVERIFY(Control<QPushButton>("1")->isDefault());

    const auto groups = dialog.findChildren<QGroupBox*>();
    // Exactly one group box, and it must parent the three front-analysis checks. Moving any of
    // them out of the group fails the parentWidget check.
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.front()->title(), QStringLiteral("Дополнительный анализ"));
    for (const char* id : {"1010", "1011", "1012"}) QCOMPARE(Check(id)->parentWidget(), groups.front());

    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // findChildren returns children in creation order, so the two labels must also keep this
    // order.
    QCOMPARE(labels, QStringList({QStringLiteral("Разброс длительностей импульса настроечной последовательности:"),
                                  QStringLiteral("Допуски для определения длительности импульсов:")}));
  }

  // Only UseLongBinFormat and IgnoreErrors are set, yet 1010, 1011 and 1021 come out checked and
  // 1014 shows 3. Those values therefore come from AppSettings' defaults.
  void opensWithTheSettingsAndTheFocusOnTheFirstControl() {
    AppSettings settings;
    settings.UseLongBinFormat = 1;
    settings.IgnoreErrors = 1;
    settings.DeltaImpulseText = "0,25";
    Open(settings);
    // The first control in the tab order, 1009, must hold the focus as soon as the window is
    // active.
    QCOMPARE(QApplication::focusWidget(), Check("1009"));
    const char* checked[] = {"1009", "1010", "1011", "1020", "1021"};
    const char* unchecked[] = {"1012", "1015", "1016", "1019"};
    for (const char* id : checked) QVERIFY2(Check(id)->isChecked(), id);
    for (const char* id : unchecked) QVERIFY2(!Check(id)->isChecked(), id);
    QCOMPARE(Edit("1014")->text(), QStringLiteral("3"));
    QCOMPARE(Edit("1018")->text(), QStringLiteral("0,25"));
  }

  void tabVisitsTheControlsInTemplateOrder() {
    Open();
    const QStringList expected = {"1010", "1011", "1012", "1014", "1018", "1016",
                                  "1019", "1015", "1020", "1021", "1",    "2",    "1009"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
  }

  void uncheckingFrontAnalyseDisablesItsDependentsAndKeepsTheirMarks() {
    AppSettings settings;
    settings.FrontLevels = 1;
    Open(settings);
    QVERIFY(Check("1011")->isEnabled());
    // A real click, so the dialog's reaction to a user toggle is what gets tested, not a
    // programmatic setChecked.
    QVERIFY(Toggle("1010"));
    QVERIFY(!Check("1010")->isChecked());
    for (const char* id : {"1011", "1012"}) {
      QVERIFY2(!Check(id)->isEnabled(), id);
      // The dependents are greyed but keep their marks, and OK stores those marks (FrontAliasing
      // 1, FrontLevels 1) even though FrontAnalyse is 0.
      QVERIFY2(Check(id)->isChecked(), id);
    }
    ClickOk();
    const AppSettings stored = shared_->Snapshot();
    QCOMPARE(stored.FrontAnalyse, 0);
    QCOMPARE(stored.FrontAliasing, 1);
    QCOMPARE(stored.FrontLevels, 1);
  }

  void checkingFrontAnalyseEnablesItsDependentsAgain() {
    AppSettings settings;
    settings.FrontAnalyse = 0;
    Open(settings);
    // Space on the focused box is the keyboard path to the same toggle that Toggle reaches with
    // the mouse.
    QTest::keyClick(Check("1010"), Qt::Key_Space);
    QVERIFY(Check("1010")->isChecked());
    for (const char* id : {"1011", "1012"}) QVERIFY2(Check(id)->isEnabled(), id);
  }

  void opensWithTheDependentsDisabledWhenFrontAnalyseIsOff() {
    AppSettings settings;
    settings.FrontAnalyse = 0;
    Open(settings);
    QVERIFY(!Check("1010")->isChecked());
    QVERIFY(!Check("1011")->isEnabled());
    QVERIFY(!Check("1012")->isEnabled());
    // A dependent that is disabled at opening still shows the stored value of its setting.
    QVERIFY(Check("1011")->isChecked());
  }

  void refusedEdit_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString scatter = QStringLiteral("1014");
    const QString delta = QStringLiteral("1018");
    // Each row writes one field after 1009 has been toggled. It names the warning that OK must
    // show and requires that nothing be stored.
    QTest::newRow("1014 empty") << scatter << QString() << kNotAnInteger;
    QTest::newRow("1014 letters") << scatter << QStringLiteral("abc") << kNotAnInteger;
    QTest::newRow("1014 0") << scatter << QStringLiteral("0") << kOutOfRange;
    QTest::newRow("1014 21") << scatter << QStringLiteral("21") << kOutOfRange;
    QTest::newRow("1018 letters") << delta << QStringLiteral("abc") << kDecimalOutOfRange;
    QTest::newRow("1018 empty") << delta << QString() << kDecimalOutOfRange;
    QTest::newRow("1018 5") << delta << QStringLiteral("5") << kDecimalOutOfRange;
    QTest::newRow("1018 1e308") << delta << QStringLiteral("1e308") << kDecimalOutOfRange;
    // 1e308 parses as a number far above the range, and 1e-320 is a subnormal double below it.
    // Both must be refused with the range warning, not accepted or rejected as garbage.
    QTest::newRow("1018 1e-320") << delta << QStringLiteral("1e-320") << kDecimalOutOfRange;
    QTest::newRow("1018 0,009") << delta << QStringLiteral("0,009") << kDecimalOutOfRange;
  }

  void refusedEdit() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const AppSettings before;
    CSettingsDlg& dialog = Open(before);
    // Makes the form differ from the stored settings, so the unchanged Snapshot proves that the
    // refused OK stored nothing.
    QVERIFY(Toggle("1009"));
    QLineEdit* edit = Edit(qPrintable(control));
    edit->setText(text);
    MessageBoxCloser closer;
    ClickOk();

    // Exactly one warning box per refused OK: the check stops at the first bad field.
    QCOMPARE(closer.Seen().size(), 1);
    QCOMPARE(closer.Seen().front().text, message);
    QCOMPARE(closer.Seen().front().icon, QMessageBox::Warning);
    QCOMPARE(closer.Seen().front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(dialog.isVisible());
    // QTRY is used because the focus may only return to the edit some event-loop passes after the
    // box closes. The wait is bounded at 2000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(edit), 2000);
    // The refused text is selected whole, so typing replaces it.
    QCOMPARE(edit->selectedText(), text);
    QCOMPARE(shared_->Snapshot(), before);

    // Nothing of the refused form is kept when the dialog is then cancelled.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(closer.Seen().size(), 1);
    QCOMPARE(shared_->Snapshot(), before);
  }

  // The field filters keystrokes: "1a b-7" typed leaves "17". A paste is not filtered, and OK then
  // reads the leading integer of "5abc" as 5 and accepts it.
  void tuneScatterTakesOnlyTypedDigitsButReadsPastedTextsLeadingInteger() {
    CSettingsDlg& dialog = Open();
    QLineEdit* scatter = Edit("1014");
    scatter->clear();
    QTest::keyClicks(scatter, QStringLiteral("1a b-7"));
    QCOMPARE(scatter->text(), QStringLiteral("17"));

    scatter->clear();
    QApplication::clipboard()->setText(QStringLiteral("5abc"));
    QTest::keyClick(scatter, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(scatter->text(), QStringLiteral("5abc"));
    ClickOk();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shared_->Snapshot().TuneScatter, 5);
  }

  // Both the point and the comma are taken as decimal separators. 0,01 and 1 are inclusive bounds,
  // and text after the number is ignored ("0,25x" gives 0.25).
  void deltaImpulseTakesATextWithinItsRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << QStringLiteral("0.5") << 0.5;
    QTest::newRow("comma") << QStringLiteral("0,5") << 0.5;
    QTest::newRow("lowest") << QStringLiteral("0,01") << 0.01;
    QTest::newRow("highest") << QStringLiteral("1") << 1.0;
    QTest::newRow("letters after the number") << QStringLiteral("0,25x") << 0.25;
  }

  void deltaImpulseTakesATextWithinItsRange() {
    QFETCH(QString, text);
    QFETCH(double, value);
    CSettingsDlg& dialog = Open();
    QLineEdit* delta = Edit("1018");
    delta->clear();
    QTest::keyClicks(delta, text);
    MessageBoxCloser closer;
    ClickOk();
    QVERIFY(closer.Seen().isEmpty());
    QVERIFY(!dialog.isVisible());
    const AppSettings stored = shared_->Snapshot();
    // The text is stored exactly as typed, "0.5" stays "0.5", next to the parsed value.
    QCOMPARE(QString::fromStdString(stored.DeltaImpulseText), text);
    QCOMPARE(stored.DeltaImpulse, value);
  }

  void okStoresEveryControl() {
    Open();
    // Six toggles flip their defaults. 1010 turns FrontAnalyse from 1 to 0, and the others turn
    // their settings from 0 to 1.
    for (const char* id : {"1009", "1010", "1015", "1016", "1019", "1020"}) {
      QVERIFY2(Toggle(id), id);
    }
    Edit("1014")->setText(QStringLiteral("20"));
    Edit("1018")->setText(QStringLiteral("0,4"));
    ClickOk();
    AppSettings expected;
    expected.UseLongBinFormat = 1;
    expected.FrontAnalyse = 0;
    expected.IgnoreCRC = 1;
    expected.StoreWorkLog = 1;
    expected.MultiFile = 1;
    expected.IgnoreErrors = 1;
    expected.TuneScatter = 20;
    expected.DeltaImpulseText = "0,4";
    expected.DeltaImpulse = 0.4;
    // The whole struct is compared, so any field the dialog changed without being asked also fails
    // here.
    QCOMPARE(shared_->Snapshot(), expected);
  }

  void everyWayOfCancellingStoresNothing_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel button") << int(kCancelButton);
    QTest::newRow("Escape") << int(kEscapeKey);
    QTest::newRow("close box") << int(kCloseBox);
  }

  void everyWayOfCancellingStoresNothing() {
    QFETCH(int, way);
    AppSettings before;
    // Setting FrontLevels to 1 lets the toggle of 1012 uncheck it. 1012 comes before 1010 in the
    // loop because unchecking 1010 disables 1012, and Toggle on a disabled box returns false.
    before.FrontLevels = 1;
    CSettingsDlg& dialog = Open(before);
    for (const char* id : {"1009", "1012", "1010", "1015", "1016", "1019", "1020"}) {
      QVERIFY2(Toggle(id), id);
    }
    Edit("1014")->setText(QStringLiteral("7"));
    Edit("1018")->setText(QStringLiteral("0,9"));
    if (way == kCancelButton) QTest::mouseClick(Control<QPushButton>("2"), Qt::LeftButton);
    if (way == kEscapeKey) QTest::keyClick(&dialog, Qt::Key_Escape);
    // close() on a QDialog goes through its close event to reject(), which is why result() is
    // Rejected for all three ways.
    if (way == kCloseBox) dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(shared_->Snapshot(), before);
  }

  // A value loaded out of range is shown unchanged on opening and refused only when OK is clicked.
  void showsALoadedValueOutOfRangeAndOnlyOkRefusesIt_data() {
    QTest::addColumn<int>("tuneScatter");
    QTest::addColumn<QString>("deltaImpulse");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("message");
    QTest::newRow("TuneScatter 50") << 50 << QStringLiteral("0.3") << QStringLiteral("1014") << kOutOfRange;
    QTest::newRow("DeltaImpulse 5") << 3 << QStringLiteral("5") << QStringLiteral("1018") << kDecimalOutOfRange;
  }

  void showsALoadedValueOutOfRangeAndOnlyOkRefusesIt() {
    QFETCH(int, tuneScatter);
    QFETCH(QString, deltaImpulse);
    QFETCH(QString, control);
    QFETCH(QString, message);
    AppSettings loaded;
    loaded.TuneScatter = tuneScatter;
    loaded.DeltaImpulseText = deltaImpulse.toStdString();
    // The loaded DeltaImpulse is derived with the same parser the program uses, so the
    // whole-struct comparison at the end matches a real load.
    loaded.DeltaImpulse = ParseDeltaImpulse(loaded.DeltaImpulseText);
    CSettingsDlg& dialog = Open(loaded);
    QCOMPARE(Edit("1014")->text(), QString::number(tuneScatter));
    QCOMPARE(Edit("1018")->text(), deltaImpulse);
    MessageBoxCloser closer;
    ClickOk();
    QCOMPARE(closer.Seen().size(), 1);
    QCOMPARE(closer.Seen().front().text, message);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(Edit(qPrintable(control))), 2000);
    // Closes the dialog after the refused OK, leaving the loaded settings exactly as they were.
    dialog.reject();
    QCOMPARE(shared_->Snapshot(), loaded);
  }

  void eachOpeningShowsTheSettingsAsTheyAreThen() {
    CSettingsDlg& dialog = Open();
    // Edits made before reject must not survive into the next showing. The reopened dialog shows
    // 1019 unchecked and 1014 as 3 again.
    QVERIFY(Toggle("1019"));
    Edit("1014")->setText(QStringLiteral("9"));
    dialog.reject();

    AppSettings changed;
    changed.StoreWorkLog = 1;
    // Stored while the dialog is hidden: the next show must read this, turning 1016 on.
    shared_->Store(changed);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(!Check("1019")->isChecked());
    QVERIFY(Check("1016")->isChecked());
    QCOMPARE(Edit("1014")->text(), QStringLiteral("3"));
  }

  void everyControlHasItsTip() {
    struct Tip {
      const char* id;
      const char* text;
    };
    const Tip tips[] = {
        {"1009", "Будут сохраняться файлы в полном формате: адрес загрузки, длина, оригинальное имя и "
                 "контрольная сумма в конце массива."},
        {"1010", "Делается анализ не амплитуд, а направление - рост и спад амплитуд, для этого берётся "
                 "производная от wave функции."},
        {"1011", "НЧ фильтрация производной, для устранения паразитных колебаний. При слишком больших "
                 "искажениях не поможет, а сделает только хуже."},
        {"1012", "Дополнительный анализ производной амплитудным методом. Изредка помогает, но в большинстве "
                 "своём - нет."},
        {"1014", "Фактически, если разность длительностей двух соседних периодов укладывается в это значение "
                 "- значит считается что это настроечная последовательность, иначе - сбой и поиск заново с "
                 "места сбоя."},
        {"1018", "Коэффициент разброса длительности импульса."},
        {"1016", "Подробный лог работы, который выводится в большое поле в программе, сохраняется в файл для "
                 "последующего вдумчивого рассмотрения. Полезно для ручной корректировки файла, который нужно "
                 "во что бы то ни стало восстановить."},
        {"1015", "Сохранять файлы, которые были успешно распознаны, но не совпала КС."},
        {"1020", "Полностью игнорировать ошибки распознавания и сохранить как есть то, что распозналось. Это "
                 "для самых тяжёлых случаев."},
        {"1019", "Считать, что в Wav файле несколько файлов для распознавания, иначе - только один файл, если "
                 "включить - то будет wav считаться мультифайлом, в котором несколько файлов. Но эта функция "
                 "может пропускать файлы."},
        {"1021", "Там, где обычный анализ не дал правильного файла, запись читается ещё раз более медленным и "
                 "терпеливым способом: с подстройкой под скорость ленты, по всем каналам сразу и без длинной "
                 "настроечной последовательности. Файл сохраняется как правильный, только если совпала КС и вся "
                 "его структура на месте."},
        {"1", "Закрыть окно и сохранить настройки."},
        {"2", "Выйти без сохранения настроек."},
    };
    CSettingsDlg& dialog = Open();
    for (const Tip& tip : tips) {
      // Tips may be rich text, so each is compared as trimmed plain text rather than raw markup.
      const QString shown = QTextDocumentFragment::fromHtml(Control(tip.id)->toolTip()).toPlainText().trimmed();
      QCOMPARE(shown, QString::fromUtf8(tip.text));
    }
    int tipped = 0;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) tipped += widget->toolTip().isEmpty() ? 0 : 1;
    // Counting every widget with a non-empty tip ensures that no control beyond these 13 carries
    // one.
    QCOMPARE(tipped, int(std::size(tips)));
  }

  void longTipsWrapAndShortOnesStayOnOneLine() {
    Open();
    const int lineHeight = QFontMetrics(QToolTip::font()).height();
    QWidget* longTip = Control("1016");
    QWidget* shortTip = Control("2");

    const QSize longSize = ShownTipSize(longTip);
    // At most 272 pixels wide with 4 or more lines tall shows that the long tip is wrapped, not
    // laid out on one line. The width goes into the failure message.
    QVERIFY2(longSize.width() <= kWrappedTipWidthLimit, qPrintable(QString::number(longSize.width())));
    QVERIFY(longSize.height() >= 4 * lineHeight);

    const QSize shortSize = ShownTipSize(shortTip);
    // Under two line heights: the short Cancel tip stays on a single line.
    QVERIFY(shortSize.height() < 2 * lineHeight);
  }

 private:
  // Asks the widget for its tip as a hovering mouse would and measures it.
  static QSize ShownTipSize(QWidget* widget) {
    // The centre is mapped to global coordinates, because the help event carries both the local
    // and the global position.
    const QPoint inside = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
    QSize size;
    // QTipLabel is the class of the top-level window Qt uses to show tool tips. The last visible
    // one found gives the measured size.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      if (window->inherits("QTipLabel") && window->isVisible()) size = window->size();
    }
    // Hides the tip so the next measurement cannot pick up this one.
    QToolTip::hideText();
    if (size.isEmpty()) qFatal("no tip was shown for %s", qPrintable(widget->objectName()));
    return size;
  }
};

}  // namespace varnetta

// QTEST_MAIN creates the QApplication that the widgets, clipboard and focus queries need.
QTEST_MAIN(varnetta::SettingsDialogTest)
#include "settings_dialog_test.moc"
