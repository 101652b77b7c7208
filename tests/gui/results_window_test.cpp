// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's additions: the ways to open recordings, the table of
// what each gave, the folder of a file and the picture of the signal.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <signal.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "audio/WavWriter.h"
#include "gui/CSettingsDlg.h"
#include "gui/CVarnettaDlg.h"
#include "gui/EventWait.h"
#include "gui/ResultsTable.h"
#include "gui/SignalPictureView.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/ScratchLocale.h"
#include "support/TapeRecords.h"
#include "support/TapeSignals.h"
#include "support/TempDir.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

constexpr int kDecodeTimeoutMs = 60000;
constexpr std::chrono::seconds kRunLimit{60};
constexpr std::uint32_t kSampleRate = 44100;

TapeRecord Record(const std::string& name, std::size_t bytes, std::uint32_t seed) {
  TapeRecord record;
  record.address = 01000;
  record.name = testing::NameOf(name);
  record.data = testing::RandomBytes(bytes, seed);
  return record;
}

// A mono recording of the tape files; cut to `keep` of its length.
void WriteRecording(const fs::path& path, const std::vector<TapeRecord>& records, double keep = 1.0) {
  TapeSignalOptions options;
  options.period = 12.0;
  options.leadingSilence = kSampleRate / 2;
  options.trailingSilence = kSampleRate / 2;
  options.gapSilence = kSampleRate;
  std::optional<TapeSignal> signal = WriteTapeSignal(records, options);
  if (!signal) qFatal("cannot write the tape signal of %s", path.c_str());
  signal->samples.resize(static_cast<std::size_t>(static_cast<double>(signal->samples.size()) * keep));
  const std::vector<Signal> channels{std::move(signal->samples)};
  std::string error;
  if (!WriteWavFile(path, channels, kSampleRate, WavSampleFormat::Pcm16, error)) qFatal("%s", error.c_str());
}

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// A name that is not UTF-8, as a user's older files may have: Qt shows its
// byte 0xFF as U+FFFD and cannot give the name back.
const std::string kNotUtf8 = "\xFF";
const QString kShownNotUtf8 = QString(QChar(0xFFFD));

// The desktop program as a user starts it, with the recordings named by their
// bytes and the environment's entries put in; ended by SIGTERM.
std::unique_ptr<testing::ChildProcess> StartDesktop(const std::vector<std::string>& recordings,
                                                    std::vector<std::string> environment, const fs::path& errors) {
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  return std::make_unique<testing::ChildProcess>(VARNETTA_GUI, recordings, environment, errors);
}

}  // namespace

class ResultsWindowTest : public QObject {
  Q_OBJECT

 private:
  // The record of a ten-second recording in the work folder, as the worker
  // leaves it before any piece is noted.
  RecordingOutcome TenSecondsRead(const char* name) const {
    RecordingOutcome outcome;
    outcome.loaded = true;
    outcome.path = (*work_ / name).string();
    RecordingAccount& account = outcome.account;
    account.path = *work_ / name;
    account.outputDir = work_->path();
    account.sampleRate = kSampleRate;
    account.samples = 10 * static_cast<std::int32_t>(kSampleRate);
    return outcome;
  }

  CVarnettaDlg& Open() {
    store_ = std::make_unique<SettingsStore>(DefaultConfigHome());
    dialog_ = std::make_unique<CVarnettaDlg>(settings_, *store_);
    dialog_->SetChoosers({[this] { return chosenRecordings_; }, [this] { return chosenFolder_; },
                          [this](const QString& folder) { shownFolders_ << folder; }});
    dialog_->show();
    if (!QTest::qWaitForWindowActive(dialog_.get())) qFatal("the main window did not become active");
    return *dialog_;
  }

  ResultsTable* Results() const { return dialog_->findChild<ResultsTable*>(QStringLiteral("results")); }
  SignalPictureView* Signal() const { return dialog_->findChild<SignalPictureView*>(QStringLiteral("signal")); }

  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = Results()->item(row, column);
    return item == nullptr ? QString() : item->text();
  }
  QStringList Column(int column) const {
    QStringList cells;
    for (int row = 0; row < Results()->rowCount(); ++row) cells << Cell(row, column);
    return cells;
  }
  bool WaitForRows(int rows) const {
    return testing::WaitUntil([&] { return Results()->rowCount() >= rows; }, kDecodeTimeoutMs);
  }

  std::unique_ptr<testing::TempDir> configHome_;
  std::unique_ptr<testing::TempDir> work_;
  SharedSettings settings_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<CVarnettaDlg> dialog_;
  QStringList chosenRecordings_;
  QString chosenFolder_;
  QStringList shownFolders_;

 private slots:
  void initTestCase() {
    configHome_ = std::make_unique<testing::TempDir>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome_->path().string()));
  }

  void init() {
    work_ = std::make_unique<testing::TempDir>();
    settings_.Store(AppSettings{});
    chosenRecordings_.clear();
    chosenFolder_.clear();
    shownFolders_.clear();
  }

  void cleanup() {
    dialog_.reset();
    store_.reset();
    work_.reset();
  }

  // Without drag and drop: the Open button (and Ctrl+O) for recordings,
  // its menu (and Ctrl+Shift+O) for a folder, whose recordings are taken
  // by name; a dropped folder is taken the same way.
  void opensRecordingsAndFolders() {
    WriteRecording(*work_ / "b.wav", {Record("B", 100, 1)});
    fs::create_directories(*work_ / "side");
    WriteRecording(*work_ / "side" / "d.WAV", {Record("D", 100, 2)});
    WriteRecording(*work_ / "side" / "c.wav", {Record("C", 100, 3)});
    testing::WriteFileBytes(*work_ / "side" / "notes.txt", "no recording");
    fs::create_directories(*work_ / "dropped");
    WriteRecording(*work_ / "dropped" / "e.wav", {Record("E", 100, 4)});
    Open();
    QCOMPARE(dialog_->findChild<QWidget*>(QStringLiteral("1007"))->property("placeholderText").toString(),
             QStringLiteral("Перетащите записи сюда или нажмите «Открыть…»"));

    chosenRecordings_ = {Q(*work_ / "b.wav")};
    QTest::mouseClick(dialog_->findChild<QToolButton*>(QStringLiteral("open")), Qt::LeftButton);
    QVERIFY(WaitForRows(1));
    chosenFolder_ = Q(*work_ / "side");
    // To the window, as the desktop delivers keys, so that shortcuts see them.
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(WaitForRows(3));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(*work_ / "dropped"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(WaitForRows(4));
    QCOMPARE(Column(0), (QStringList{QStringLiteral("b.wav"), QStringLiteral("c.wav"), QStringLiteral("d.WAV"),
                                     QStringLiteral("e.wav")}));
    QCOMPARE(Column(1), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
  }

  // The program as a user starts it: `varnetta FILE...`. A request to end
  // it (a terminal closed, a session ended) closes the window as its close
  // button does: the settings are saved and it ends normally.
  void queuesTheRecordingsNamedOnItsCommandLine() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      const std::string name = "named" + std::to_string(signal);
      const fs::path config = *work_ / ("config" + std::to_string(signal));
      WriteRecording(*work_ / (name + ".wav"), {Record(name.c_str(), 100, 5)});
      QProcess program;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Q(config));
      program.setProcessEnvironment(environment);
      program.start(QStringLiteral(VARNETTA_GUI), {Q(*work_ / (name + ".wav"))});
      QVERIFY(program.waitForStarted());
      QVERIFY(testing::WaitUntil([&] { return fs::exists(*work_ / (name + ".bin")); }, kDecodeTimeoutMs));
      ::kill(static_cast<pid_t>(program.processId()), signal);
      QVERIFY(program.waitForFinished(kDecodeTimeoutMs));
      QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(QString::number(signal)));
      QVERIFY(fs::exists(config / "Orlenvik" / "Varnetta.conf"));
    }
  }

  // A recording named with bytes that are not UTF-8 is opened by its bytes
  // whichever way it comes, and shown with U+FFFD: from the chooser (which
  // gives Qt's decoded name), dropped (a URL keeps the bytes), and on the
  // command line. Its picture is well-formed, so the view shows it.
  void opensARecordingNamedWithBytesThatAreNotUtf8() {
    const fs::path chosen = work_->path() / ("chosen" + kNotUtf8 + ".wav");
    const fs::path dropped = work_->path() / ("dropped" + kNotUtf8 + ".wav");
    const fs::path named = work_->path() / "named" / ("named" + kNotUtf8 + ".wav");
    WriteRecording(chosen, {Record("CHOSEN", 100, 12)});
    WriteRecording(dropped, {Record("DROPPED", 100, 13)});
    fs::create_directories(named.parent_path());
    WriteRecording(named, {Record("NAMED", 100, 14)});
    Open();
    chosenRecordings_ = {QFile::decodeName(QByteArray::fromStdString(chosen.string()))};
    QTest::mouseClick(dialog_->findChild<QToolButton*>(QStringLiteral("open")), Qt::LeftButton);
    QVERIFY(WaitForRows(1));
    QMimeData mime;
    mime.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(dropped.string()).toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(WaitForRows(2));
    QCOMPARE(Column(0), (QStringList{QStringLiteral("chosen") + kShownNotUtf8 + QStringLiteral(".wav"),
                                     QStringLiteral("dropped") + kShownNotUtf8 + QStringLiteral(".wav")}));
    QCOMPARE(Column(1), (QStringList{QStringLiteral("CHOSEN"), QStringLiteral("DROPPED")}));
    Results()->selectRow(0);
    QVERIFY(Signal()->HasPicture());

    const std::unique_ptr<testing::ChildProcess> program =
        StartDesktop({named.string()}, {}, *work_ / "errors.txt");
    QVERIFY(program->Started());
    QVERIFY(testing::WaitUntil([&] { return fs::exists(*work_ / "named" / "NAMED.bin"); }, kDecodeTimeoutMs));
    program->Signal(SIGTERM);
    QVERIFY(program->Wait(kRunLimit).has_value());
  }

  // Under a user's locale, which Qt sets for the whole process, the picture
  // keeps its decimal points and the desktop writes the work log that the
  // command line writes. The locale is built with localedef; the test
  // first makes sure that it writes a decimal comma.
  void writesWhatTheCommandLineWritesUnderAUserLocale() {
    const testing::TempDir locales;
    std::string why;
    if (!testing::BuildCommaLocale(locales.path(), why)) QSKIP(why.c_str());
    const std::vector<std::string> userLocale = {"LOCPATH=" + locales.path().string(),
                                                 std::string("LC_ALL=") + testing::kCommaLocale};
    // A recording cut in its data: deep recovery reads it too, and its work
    // log gives the tone's period as a decimal.
    for (const char* folder : {"gui", "cli"}) {  // names of one length
      fs::create_directories(*work_ / folder);
      WriteRecording(*work_ / folder / "cut.wav", {Record("CUT", 2000, 15)}, 0.7);
    }
    AppSettings settings;
    settings.StoreWorkLog = 1;
    SettingsStore store(DefaultConfigHome());
    store.BuildRegistryKeyPath();
    QVERIFY(store.SaveSettings(settings));

    testing::ChildProcess cli(VARNETTA_CLI, {(*work_ / "cli" / "cut.wav").string()}, {}, *work_ / "cli-errors.txt");
    QVERIFY(cli.Wait(kRunLimit).has_value());
    const std::string cliLog = testing::ReadFileBytes(*work_ / "cli" / "!processing.log");
    QVERIFY(cliLog.find("\xEF\xE5\xF0\xE8\xEE\xE4 ") != std::string::npos);  // "период " in Windows-1251
    // The desktop has written its whole log once it is as long.
    const std::unique_ptr<testing::ChildProcess> program =
        StartDesktop({(*work_ / "gui" / "cut.wav").string()}, userLocale, *work_ / "errors.txt");
    QVERIFY(program->Started());
    QVERIFY(testing::WaitUntil(
        [&] { return testing::ReadFileBytes(*work_ / "gui" / "!processing.log").size() >= cliLog.size(); },
        kDecodeTimeoutMs));
    program->Signal(SIGTERM);
    QVERIFY(program->Wait(kRunLimit).has_value());
    std::string desktopLog = testing::ReadFileBytes(*work_ / "gui" / "!processing.log");
    for (std::size_t at; (at = desktopLog.find("/gui/")) != std::string::npos;) desktopLog.replace(at, 5, "/cli/");
    QCOMPARE(QString::fromLatin1(desktopLog), QString::fromLatin1(cliLog));

    // The picture, drawn in this process under the same locale.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", locales.path().c_str(), 1);
    QVERIFY(std::setlocale(LC_ALL, testing::kCommaLocale) != nullptr);
    char comma[8];
    std::snprintf(comma, sizeof comma, "%.1f", 1.5);
    QCOMPARE(comma, "1,5");
    Open();
    dialog_->QueueRecordings({Q(*work_ / "cli" / "cut.wav")});
    const bool decoded = WaitForRows(1);
    Results()->selectRow(0);
    const std::string picture = Results()->PictureOf(0);
    std::setlocale(LC_ALL, before.c_str());
    QVERIFY(decoded);
    QVERIFY(!picture.empty());
    QVERIFY2(!std::regex_search(picture, std::regex("=\"[-0-9.]*,")), "a decimal comma in the picture");
  }

  // A row for each file saved, for a recording that gave nothing (with why
  // and where) and one that could not be read (with what the reader said).
  void showsWhatEachRecordingGave() {
    WriteRecording(*work_ / "good.wav", {Record("GOOD", 300, 6)});
    WriteRecording(*work_ / "cut.wav", {Record("CUT", 2000, 7)}, 0.7);
    testing::WriteFileBytes(*work_ / "text.wav", "this is no recording at all, only text");
    Open();
    dialog_->QueueRecordings({Q(*work_ / "good.wav"), Q(*work_ / "cut.wav"), Q(*work_ / "text.wav")});
    QVERIFY(WaitForRows(3));
    QCOMPARE(Column(0), (QStringList{QStringLiteral("good.wav"), QStringLiteral("cut.wav"), QStringLiteral("text.wav")}));
    QCOMPARE(Cell(0, 1), QStringLiteral("GOOD"));
    QCOMPARE(Cell(0, 2), QStringLiteral("1000"));
    QCOMPARE(Cell(0, 3), QStringLiteral("454"));
    QCOMPARE(Cell(0, 4), QStringLiteral("успешно"));
    QCOMPARE(Cell(0, 5), QStringLiteral("Фронты:Левый"));
    QCOMPARE(Cell(0, 6), Q(*work_ / "GOOD.bin"));
    QVERIFY2(Cell(1, 4).startsWith(QStringLiteral("ничего не найдено: ошибка в данных, остановка на 00:")),
             qPrintable(Cell(1, 4)));
    QVERIFY2(Cell(2, 4).startsWith(QStringLiteral("не открыта: ")) && Cell(2, 4).size() > 12, qPrintable(Cell(2, 4)));
  }

  // Double-click or the button shows the row's folder in the file manager;
  // selecting a row shows the signal, a failed one where its read stopped.
  void opensTheFolderAndShowsTheSignal() {
    fs::create_directories(*work_ / "tapes");
    WriteRecording(*work_ / "tapes" / "good.wav", {Record("GOOD", 300, 8)});
    WriteRecording(*work_ / "cut.wav", {Record("CUT", 2000, 9)}, 0.7);
    Open();
    auto* showFolder = dialog_->findChild<QPushButton*>(QStringLiteral("showFolder"));
    QVERIFY(!showFolder->isEnabled());
    QVERIFY(!Signal()->HasPicture());
    dialog_->QueueRecordings({Q(*work_ / "tapes" / "good.wav"), Q(*work_ / "cut.wav")});
    QVERIFY(WaitForRows(2));

    Results()->selectRow(0);
    QVERIFY(showFolder->isEnabled());
    QTest::mouseClick(showFolder, Qt::LeftButton);
    QCOMPARE(shownFolders_, QStringList{Q(*work_ / "tapes")});
    QVERIFY(Signal()->HasPicture());

    Results()->selectRow(1);
    Results()->scrollToItem(Results()->item(1, 0));
    const QRect cell = Results()->visualItemRect(Results()->item(1, 0));
    QTest::mouseClick(Results()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(shownFolders_, (QStringList{Q(*work_ / "tapes"), Q(work_->path())}));
    QVERIFY(Signal()->HasPicture());
    QCOMPARE(QString::fromStdString(Results()->PictureOf(1)).contains(QStringLiteral("id=\"stop\"")), true);
    Signal()->ZoomBy(2.0);
    QCOMPARE(Signal()->Zoom(), 2.0);
    QTest::keyClick(Signal(), Qt::Key_0);
    QCOMPARE(Signal()->Zoom(), 1.0);
  }

  // A whole side read as one recording: the table says more follows and
  // offers the settings at the multi-file option.
  void pointsToMultiFileWhenASideHoldsMore() {
    WriteRecording(*work_ / "side.wav", {Record("ONE", 100, 10), Record("TWO", 100, 11)});
    Open();
    dialog_->QueueRecordings({Q(*work_ / "side.wav")});
    QVERIFY(WaitForRows(2));
    QVERIFY2(Cell(1, 4).startsWith(QStringLiteral("дальше есть ещё настроечная последовательность")),
             qPrintable(Cell(1, 4)));
    auto* hint = Results()->findChild<QPushButton*>(QStringLiteral("multiFileHint"));
    QVERIFY(hint != nullptr);
    bool focused = false;
    QTimer::singleShot(0, [&] {
      auto* settings = dialog_->findChild<CSettingsDlg*>();
      QVERIFY(QTest::qWaitFor([&] { return settings->isVisible(); }));
      focused = settings->focusWidget() == settings->findChild<QWidget*>(QStringLiteral("1019"));
      settings->reject();
    });
    hint->click();
    QVERIFY(focused);
  }

  // A stop is told in the words the command line and the JSON report use,
  // whichever stage made it: deep recovery's own reasons included.
  void givesTheReasonOfTheRecordAsTheCommandLineDoes() {
    RecordingOutcome outcome = TenSecondsRead("worn.wav");
    RecordingAccount& account = outcome.account;
    PieceAccount& piece = account.pieces.emplace_back();
    piece.end = RecordingPosition(account.samples);
    AnalysisAttempt& attempt = piece.attempts.emplace_back();
    attempt.signal = {Decoder::Slots, Channels::Mix};
    attempt.stage = RecognitionStage::Data;
    attempt.reason = StopReason::FinishMisplaced;
    attempt.stop = RecordingPosition(static_cast<std::int32_t>(kSampleRate) * 3 / 2);
    ResultsTable table;
    table.AddRecording(outcome);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.item(0, 4)->text(),
             QStringLiteral("ничего не найдено: нет завершающего импульса там, где его ставит длина, "
                            "остановка на 00:01.500"));
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("глубокое восстановление (Микс)"));
  }

  // A file read but not written, and a recording that could not be read to
  // its end, each get a row that says why.
  void namesWhatWasLostWithTheSystemsReason() {
    RecordingOutcome outcome = TenSecondsRead("full.wav");
    RecordingAccount& account = outcome.account;
    SavedFile& file = account.pieces.emplace_back().saved.emplace_back();
    file.writeFailure = "No space left on device";
    account.readFailure = ReadFailure{RecordingPosition(static_cast<std::int32_t>(kSampleRate) * 2), "Input/output error"};
    ResultsTable table;
    table.AddRecording(outcome);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.item(0, 4)->text(), QStringLiteral("НЕ СОХРАНЁН (No space left on device): успешно"));
    QCOMPARE(table.item(0, 6)->text(), QString());
    QCOMPARE(table.item(1, 4)->text(),
             QStringLiteral("запись прочитана не до конца: с 00:02.000 не читается: Input/output error"));
  }
};

}  // namespace varnetta

QTEST_MAIN(varnetta::ResultsWindowTest)
#include "results_window_test.moc"
