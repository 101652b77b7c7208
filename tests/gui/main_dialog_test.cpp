// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ProcessingContext.h"
#include "app/QueuedRecording.h"
#include "audio/WavWriter.h"
#include "gui/CAboutDlg.h"
#include "gui/CSettingsDlg.h"
#include "gui/CVarnettaDlg.h"
#include "gui/EventWait.h"
#include "gui/LogPane.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/RecordingReporter.h"
#include "support/TapeRecords.h"
#include "support/TapeSignals.h"
#include "support/TempDir.h"
#include "tape/TapeSignalWriter.h"

namespace varnetta {

namespace {

namespace fs = std::filesystem;

// The stage label "1000" shows this text once the queue has run dry, and the decoding tests wait
// for it.
const QString kQueueEmpty = QStringLiteral("Все файлы обработаны, очередь пуста.");
// Time limits: 60 s for decoding to finish, 5 s for a window to open, close or resize.
constexpr int kDecodeTimeoutMs = 60000;
constexpr int kDialogTimeoutMs = 5000;
// A close while a recording decodes ends the worker at its next stop test.
constexpr qint64 kCloseBoundMs = 10000;
// Long enough for a running sweep to report its next pass.
constexpr int kAfterCloseWatchMs = 2000;

// Both the WAV file and the silences use this rate, so half a second of silence is 22050 samples.
constexpr std::uint32_t kSampleRate = 44100;
// Small enough to decode in a moment; the large one keeps a sweep busy for
// seconds.
constexpr std::size_t kSmallDataBytes = 200;
constexpr std::size_t kLargeDataBytes = 60000;

// Writes a mono recording of one tape file named after the file's stem.
void WriteRecording(const fs::path& path, std::size_t dataBytes, std::uint32_t seed) {
  TapeRecord record;
  // 01000 is an octal literal, that is 512.
  record.address = 01000;
  record.name = testing::NameOf(path.stem().string());
  record.data = testing::RandomBytes(dataBytes, seed);
  TapeSignalOptions options;
  options.period = 12.0;
  options.leadingSilence = kSampleRate / 2;
  options.trailingSilence = kSampleRate / 2;
  // Writes the signal for a span of one record. If the signal cannot be made, or the WAV cannot be
  // written, qFatal aborts the whole test run.
  std::optional<TapeSignal> signal = WriteTapeSignal({&record, 1}, options);
  if (!signal) qFatal("cannot write the tape signal of %s", path.c_str());
  const std::vector<Signal> channels{std::move(signal->samples)};
  std::string error;
  if (!WriteWavFile(path, channels, kSampleRate, WavSampleFormat::Pcm16, error)) qFatal("%s", error.c_str());
}

// Everything the processing left beside the recordings.
void RemoveOutputs(const fs::path& dir) {
  // Deletes every regular file that is not a .wav, leaving the recordings and any folders in
  // place.
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() != ".wav") fs::remove(entry.path());
  }
}

std::vector<fs::path> OutputsNamed(const fs::path& dir, const std::string& stem) {
  std::vector<fs::path> outputs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Takes .bin files whose stem begins with the given stem; a prefix match, not an exact one.
    if (entry.path().extension() == ".bin" && entry.path().stem().string().starts_with(stem)) {
      outputs.push_back(entry.path());
    }
  }
  return outputs;
}

// The recordings named in the list log, in the order of their entries.
QStringList ListLogRecordings(const fs::path& dir) {
  QStringList recordings;
  // Reads "!list.log" as Latin-1. A line that does not start with a tab and has ":\t" after at
  // least one character is an entry, and the text before that is the recording's path. Lines that
  // start with a tab are skipped.
  const QString log = QString::fromLatin1(testing::ReadFileBytes(dir / "!list.log"));
  for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(QStringLiteral(":\t"));
    if (!line.startsWith(QLatin1Char('\t')) && colon > 0) recordings << line.left(colon);
  }
  return recordings;
}

QString PaneText(const std::string& workLog) {
  // Turns CR LF into LF, the line ends the log pane shows.
  return QString::fromStdString(workLog).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Answers the windows the code under test opens modally: picks the item with
// the given text in a context menu, and closes any About box or settings
// dialog, counting them. Everything is done from the event loop of the
// window that is open, never from inside the poll.
class ModalAnswerer {
 public:
  // Polls every 10 ms. An empty menuItem suits tests that expect no context menu.
  explicit ModalAnswerer(QString menuItem = {}) : menuItem_(std::move(menuItem)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start(10);
  }
  int aboutBoxes = 0;
  int settingsDialogs = 0;
  QStringList menuItems;

 private:
  void Answer() {
    // Answers each popup menu only once. answeredMenu_ is a QPointer, so it turns null when that
    // menu is destroyed.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      if (menu == answeredMenu_) return;
      answeredMenu_ = menu;
      for (QAction* action : menu->actions()) menuItems << action->text();
      // Records the menu's items now, but makes the choice through a queued call. That call runs
      // inside the menu's own event loop: it makes the matching action active and presses Return
      // there.
      QMetaObject::invokeMethod(
          menu,
          [menu, item = menuItem_] {
            for (QAction* action : menu->actions()) {
              if (action->text() == item) menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
          },
          Qt::QueuedConnection);
      return;
    }
    // Any visible About box or settings dialog is counted and rejected. The reject hides it, so
    // the next poll does not count it again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      if (auto* about = qobject_cast<CAboutDlg*>(window)) {
        ++aboutBoxes;
        about->reject();
      } else if (auto* settings = qobject_cast<CSettingsDlg*>(window)) {
        ++settingsDialogs;
        settings->reject();
      }
    }
  }

  QString menuItem_;
  QPointer<QMenu> answeredMenu_;
  QTimer poll_;
};

// The three ways of closing the main window, passed to the test as int data rows.
enum CloseWay { kCloseButton, kEscapeKey, kCloseBox };

}  // namespace

class MainDialogTest : public QObject {
  Q_OBJECT

 private:
  // Each call makes a new store and window over the config home that initTestCase set up, and
  // waits until the window is active. If it never becomes active, the run aborts.
  CVarnettaDlg& Open() {
    store_ = std::make_unique<SettingsStore>(DefaultConfigHome());
    dialog_ = std::make_unique<CVarnettaDlg>(settings_, *store_);
    dialog_->show();
    if (!QTest::qWaitForWindowActive(dialog_.get())) qFatal("the main window did not become active");
    return *dialog_;
  }

  // Finds a child by its numeric object name. A missing control aborts the run instead of failing
  // only this test.
  template <typename Widget = QLabel>
  Widget* Control(const char* id) const {
    auto* widget = dialog_->findChild<Widget*>(QString::fromLatin1(id));
    if (widget == nullptr) qFatal("no control %s", id);
    return widget;
  }
  QString Text(const char* id) const { return Control<QLabel>(id)->text(); }
  LogPane* Pane() const { return Control<LogPane>("1007"); }

  static std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
  }

  // Sends a drag enter and then a drop at (20, 20), both synchronously, and each must be accepted.
  // A failed QVERIFY here returns only from this helper.
  void Drop(const std::vector<fs::path>& paths) const {
    QList<QUrl> urls;
    for (const fs::path& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    const std::unique_ptr<QMimeData> mime = Urls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &drop);
    QVERIFY(drop.isAccepted());
  }

  // Works through a separate store on the same config home, prepares the key path first, and then
  // saves; StoredSettings reads back the same way.
  static void SaveStoredSettings(const AppSettings& values) {
    SettingsStore store(DefaultConfigHome());
    store.BuildRegistryKeyPath();
    QVERIFY(store.SaveSettings(values));
  }
  static AppSettings StoredSettings() {
    SettingsStore store(DefaultConfigHome());
    store.BuildRegistryKeyPath();
    AppSettings values;
    store.LoadSettings(values);
    return values;
  }

  // configHome_ lasts for the whole run, while work_, store_ and dialog_ are made anew for each
  // test.
  std::unique_ptr<testing::TempDir> configHome_;
  std::unique_ptr<testing::TempDir> work_;
  SharedSettings settings_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<CVarnettaDlg> dialog_;

 private slots:
  void initTestCase() {
    // No test may touch the settings of the person running it.
    configHome_ = std::make_unique<testing::TempDir>();
    // Points XDG_CONFIG_HOME at a temporary folder for the whole process.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome_->path().string()));
  }

  // Each test starts with a new work folder, default shared settings and no stored settings
  // folder.
  void init() {
    work_ = std::make_unique<testing::TempDir>();
    settings_.Store(AppSettings{});
    fs::remove_all(configHome_->path() / "Orlenvik");
  }

  void cleanup() {
    // The window goes first, since it was built over *store_ and settings_. The work folder is
    // deleted last.
    dialog_.reset();
    store_.reset();
    work_.reset();
  }

  void showsTheControlsOfItsTemplate() {
    Open();
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Varnetta"));
    QCOMPARE(Control<QPushButton>("2")->text(), QStringLiteral("Закрыть"));
    QCOMPARE(Control<QPushButton>("1013")->text(), QStringLiteral("Настройки"));
    QVERIFY(Pane()->isReadOnly());
    QCOMPARE(Control<QProgressBar>("1001")->minimum(), 0);
    QCOMPARE(Control<QProgressBar>("1001")->maximum(), 100);
    QCOMPARE(Control<QProgressBar>("1001")->value(), 0);

    // Before any work: an empty stage and path, every number 0.
    struct Shown {
      const char* id;
      const char* text;
    };
    // Before any work, the stage "1000" and path "1008" labels are empty and every counter label
    // reads 0.
    for (const Shown& shown : {Shown{"1000", ""}, Shown{"1002", "0"}, Shown{"1003", "0"}, Shown{"1004", "0"},
                               Shown{"1005", "0"}, Shown{"1006", "0"}, Shown{"1008", ""}, Shown{"1017", "0"}}) {
      QVERIFY2(Text(shown.id) == QString::fromUtf8(shown.text), shown.id);
    }

    QStringList labels;
    // Only the direct child labels with no object name are the fixed captions. Sorting makes their
    // order irrelevant.
    for (const QLabel* label : dialog_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (label->objectName().isEmpty()) labels << label->text();
    }
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("Обработка файла:"), QStringLiteral("Размер массива:"),
                                  QStringLiteral("Размер шаблона:")}));
    // Keyboard focus starts on the close button "2".
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<QPushButton>("2")));
  }

  void decodesDroppedRecordingsInTheirOrder() {
    // Not in the order of their names; the folder holds no recording.
    const std::vector<fs::path> dropped{*work_ / "c.wav", *work_ / "folder", *work_ / "a.wav", *work_ / "b.wav"};
    // The folder is created, and only the three .wav paths get recordings, each with its own seed.
    fs::create_directory(dropped[1]);
    std::uint32_t seed = 1;
    for (const fs::path& path : dropped) {
      if (path.extension() == ".wav") WriteRecording(path, kSmallDataBytes, seed++);
    }
    AppSettings stored;
    stored.StoreWorkLog = 1;

    // What the processing reports for these recordings, run without a window.
    // The pane heads each recording's part with its name, after a word on
    // the empty folder.
    testing::RecordingReporter reference;
    QString expectedPane = QStringLiteral("В папке нет записей: %1\n").arg(QString::fromStdString(dropped[1].string()));
    {
      SharedSettings referenceSettings;
      referenceSettings.Store(stored);
      // The reference run processes the same files without a window. Each recording's slice of the
      // pane text after `before` becomes its part of the expected pane.
      ProcessingContext context(reference);
      for (const fs::path& path : dropped) {
        if (path.extension() != ".wav") continue;
        const std::size_t before = reference.pane.size();
        LoadAndProcess(context, referenceSettings, {path.string(), {}});
        expectedPane += QStringLiteral("──── %1 ────\n").arg(QString::fromStdString(path.string())) +
                        PaneText(reference.pane.substr(before));
      }
    }
    // The reference run's outputs are removed, so the files checked later come from the window's
    // own run.
    RemoveOutputs(work_->path());
    std::string lastSizes;
    // Keeps the last "sizes" report, which the size labels must match after the run.
    for (const std::string& call : reference.calls) {
      if (call.starts_with("sizes ")) lastSizes = call;
    }
    QVERIFY(!lastSizes.empty());

    // Saved before Open, so the window loads StoreWorkLog=1 when it starts.
    SaveStoredSettings(stored);
    Open();
    QCOMPARE(settings_.Snapshot().StoreWorkLog, 1);
    Drop(dropped);
    // Waits both for three list entries and for the empty-queue stage, so the run has really
    // ended.
    QVERIFY(testing::WaitUntil([&] { return ListLogRecordings(work_->path()).size() == 3 && Text("1000") == kQueueEmpty; },
                      kDecodeTimeoutMs));

    // The list follows the drop order c, a, b, not the alphabetical order of the names.
    QCOMPARE(ListLogRecordings(work_->path()),
             (QStringList{QString::fromStdString(dropped[0].string()), QString::fromStdString(dropped[2].string()),
                          QString::fromStdString(dropped[3].string())}));
    for (const char* stem : {"c", "a", "b"}) QVERIFY2(OutputsNamed(work_->path(), stem).size() == 1, stem);
    // The stored option was in force from the first recording on.
    QVERIFY(fs::exists(*work_ / "!processing.log"));

    QCOMPARE(Pane()->toPlainText(), expectedPane);
    QCOMPARE(Text("1008"), QString::fromStdString(dropped.back().string()));
    // Labels "1002" and "1003", formatted as a "sizes" report, must equal the last one the
    // reference run made.
    QCOMPARE(QStringLiteral("sizes %1 %2").arg(Text("1002"), Text("1003")), QString::fromStdString(lastSizes));
    QCOMPARE(Text("1017"), QStringLiteral("1"));
    // The worker sets the last stage text before it resets the progress, so a
    // refresh may fall between the two: the counters follow by the next one.
    QVERIFY(testing::WaitUntil(
        [&] { return Text("1005") == QStringLiteral("100") && Control<QProgressBar>("1001")->value() == 0; },
        kDecodeTimeoutMs));
    QCOMPARE(Text("1004"), QStringLiteral("0"));
    QCOMPARE(Text("1006"), QStringLiteral("0"));
  }

  void decodesRecordingsNamedOnItsCommandLine() {
    // As the desktop passes the files it opens with the program: absolute, or
    // relative to the folder the program was started in.
    WriteRecording(*work_ / "a.wav", kSmallDataBytes, 1);
    WriteRecording(*work_ / "b.wav", kSmallDataBytes, 2);
    Open();
    const fs::path startedIn = fs::current_path();
    // The working folder is switched only around QueueRecordings, so the relative "b.wav" must be
    // resolved during that call. The absolute path is unaffected.
    fs::current_path(work_->path());
    dialog_->QueueRecordings({QStringLiteral("b.wav"), QString::fromStdString((*work_ / "a.wav").string())});
    fs::current_path(startedIn);
    QVERIFY(testing::WaitUntil([&] { return ListLogRecordings(work_->path()).size() == 2 && Text("1000") == kQueueEmpty; },
                      kDecodeTimeoutMs));
    // Entries follow the order in which the files were named.
    QCOMPARE(ListLogRecordings(work_->path()), (QStringList{QString::fromStdString((*work_ / "b.wav").string()),
                                                           QString::fromStdString((*work_ / "a.wav").string())}));
  }

  void closingWhileDecodingEndsTheWorkerAndTheWindow() {
    const fs::path large = *work_ / "large.wav";
    const fs::path queued = *work_ / "queued.wav";
    WriteRecording(large, kLargeDataBytes, 1);
    WriteRecording(queued, kSmallDataBytes, 2);
    Open();
    Drop({large, queued});
    QVERIFY(
        testing::WaitUntil([&] { return Pane()->toPlainText().contains(QStringLiteral("Распознаём файл")); }, kDecodeTimeoutMs));

    QElapsedTimer closing;
    closing.start();
    // The click must return within kCloseBoundMs, hide the window and leave the result as
    // Rejected.
    QTest::mouseClick(Control<QPushButton>("2"), Qt::LeftButton);
    QVERIFY2(closing.elapsed() < kCloseBoundMs, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));

    // The worker has ended: however long the window goes on handling events,
    // nothing more reaches the pane, the sweep of the large recording never
    // writes its summary and the queued recording is never taken up.
    const QString paneAtClose = Pane()->toPlainText();
    // WaitUntil returning false means the pane did not change for the whole watch time.
    QVERIFY(!testing::WaitUntil([&] { return Pane()->toPlainText() != paneAtClose; }, kAfterCloseWatchMs));
    // No "!list.log" exists, so the large recording's sweep never finished, and the queued
    // recording has no output.
    QVERIFY(!fs::exists(*work_ / "!list.log"));
    QVERIFY(OutputsNamed(work_->path(), "queued").empty());
  }

  // One data row for each way of closing.
  void everyWayOfClosingSavesTheSettings_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close button") << int(kCloseButton);
    QTest::newRow("Escape") << int(kEscapeKey);
    QTest::newRow("close box") << int(kCloseBox);
  }
  void everyWayOfClosingSavesTheSettings() {
    QFETCH(int, way);
    AppSettings stored;
    stored.TuneScatter = 5;
    SaveStoredSettings(stored);
    Open();
    // The window loaded 5 from the file. The test then changes the shared settings to 7, and
    // closing must write 7 back.
    AppSettings edited = settings_.Snapshot();
    QCOMPARE(edited.TuneScatter, 5);
    edited.TuneScatter = 7;
    settings_.Store(edited);

    switch (way) {
      case kCloseButton:
        QTest::mouseClick(Control<QPushButton>("2"), Qt::LeftButton);
        break;
      case kEscapeKey:
        QTest::keyClick(dialog_.get(), Qt::Key_Escape);
        break;
      case kCloseBox:
        // close() returns true when the close is accepted.
        QVERIFY(dialog_->close());
        break;
    }
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(StoredSettings().TuneScatter, 7);
  }

  void reportsStoredValuesOutsideTheirRangesOnceAndUsesThemAsStored() {
    // Both values lie outside their ranges: 50 above the 1 to 20 range, and 1e308 above 0.01 to 1.
    AppSettings stored;
    stored.TuneScatter = 50;
    stored.DeltaImpulseText = "1e308";
    stored.DeltaImpulse = 1e308;
    SaveStoredSettings(stored);
    Open();
    // The values are used as stored, not clamped, and each one is reported exactly once, in the
    // order shown, naming the file.
    QCOMPARE(settings_.Snapshot(), stored);
    const QString file = QString::fromStdString((configHome_->path() / "Orlenvik" / "Varnetta.conf").string());
    QCOMPARE(Pane()->toPlainText(),
             QStringLiteral("Настройка TuneScatter=50 в файле %1 вне пределов от 1 до 20.\n"
                            "Настройка DeltaImpulse=1e308 в файле %1 вне пределов от 0,01 до 1.\n")
                 .arg(file));
  }

  // A settings file that cannot be read is said in the log pane, not passed
  // over in silence.
  void saysWhyTheStoredSettingsWereNotRead() {
    fs::create_directories(configHome_->path() / "Orlenvik");
    const fs::path file = configHome_->path() / "Orlenvik" / "Varnetta.conf";
    // A 2 MiB file of 'x' cannot be read as settings. The window keeps the default settings, and
    // only the start of the message is checked because the reason in parentheses may vary.
    testing::WriteFileBytes(file, std::string(2 * 1024 * 1024, 'x'));
    Open();
    QCOMPARE(settings_.Snapshot(), AppSettings{});
    QVERIFY2(Pane()->toPlainText().startsWith(
                 QStringLiteral("Настройки из файла %1 не прочитаны (").arg(QString::fromStdString(file.string()))),
             qPrintable(Pane()->toPlainText()));
  }

  void reportsNothingOfStoredValuesWithinTheirRanges() {
    AppSettings stored;
    // 20 and 0.01 lie exactly on the range bounds, so they count as within range and produce no
    // message.
    stored.TuneScatter = 20;
    stored.DeltaImpulseText = "0,01";
    stored.DeltaImpulse = 0.01;
    SaveStoredSettings(stored);
    Open();
    QCOMPARE(settings_.Snapshot(), stored);
    QCOMPARE(Pane()->toPlainText(), QString());
  }

  // Its designed size is its minimum; it opens larger, with room for the
  // table of results and the signal.
  void neverGetsSmallerThanItsDesignedSize() {
    Open();
    const QSize minimum = dialog_->minimumSize();
    // The minimum size is at least the layout's minimum hint, and the window opens larger than
    // that minimum in both directions.
    QVERIFY(minimum.width() >= dialog_->minimumSizeHint().width());
    QVERIFY(minimum.height() >= dialog_->minimumSizeHint().height());
    QVERIFY(dialog_->width() > minimum.width() && dialog_->height() > minimum.height());
    // A resize below the minimum must end at exactly the minimum.
    dialog_->resize(minimum - QSize(60, 40));
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->size(), minimum, kDialogTimeoutMs);
  }

  void controlsFollowTheEdgesTheyAreAnchoredTo() {
    // Percent of the window's change in size by which a control moves and grows.
    struct Anchor {
      const char* id;
      int moveX, moveY, growX, growY;
    };
    // For example, "2" moves by the full 140 x 90 change and keeps its size, while "1007" stays in
    // place and grows by 140 x 90.
    const Anchor anchors[] = {
        {"2", 100, 100, 0, 0},    {"1000", 0, 0, 100, 0}, {"1001", 0, 0, 100, 0}, {"1002", 0, 0, 0, 0},
        {"1003", 0, 0, 0, 0},     {"1004", 0, 0, 0, 0},   {"1005", 100, 0, 0, 0}, {"1006", 0, 0, 100, 0},
        {"1007", 0, 0, 100, 100}, {"1008", 0, 0, 100, 0}, {"1013", 0, 100, 0, 0}, {"1017", 100, 0, 0, 0},
    };
    Open();
    std::vector<QRect> before;
    for (const Anchor& anchor : anchors) before.push_back(Control<QWidget>(anchor.id)->geometry());
    const QSize change(140, 90);
    const QSize target = dialog_->size() + change;
    dialog_->resize(target);
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->size(), target, kDialogTimeoutMs);
    // Forces the layout to place the controls now, so their geometry can be read right after the
    // resize.
    dialog_->layout()->activate();

    for (std::size_t i = 0; i < std::size(anchors); ++i) {
      const Anchor& anchor = anchors[i];
      const QRect after = Control<QWidget>(anchor.id)->geometry();
      // Integer arithmetic: 140 * 100 / 100 = 140, and 0 percent leaves that coordinate unchanged.
      const QRect expected(before[i].x() + change.width() * anchor.moveX / 100,
                           before[i].y() + change.height() * anchor.moveY / 100,
                           before[i].width() + change.width() * anchor.growX / 100,
                           before[i].height() + change.height() * anchor.growY / 100);
      QVERIFY2(after == expected, qPrintable(QStringLiteral("%1: (%2,%3 %4x%5), expected (%6,%7 %8x%9)")
                                                 .arg(anchor.id)
                                                 .arg(after.x())
                                                 .arg(after.y())
                                                 .arg(after.width())
                                                 .arg(after.height())
                                                 .arg(expected.x())
                                                 .arg(expected.y())
                                                 .arg(expected.width())
                                                 .arg(expected.height())));
    }
  }

  void opensTheAboutBoxFromTheContextMenuAndOnF1() {
    Open();
    {
      ModalAnswerer answerer(CAboutDlg::MenuItemText());
      // The event is sent at the middle of the window's top edge. The menu must hold only the
      // About item, and choosing it opens one About box.
      const QPoint inside(dialog_->width() / 2, 5);
      QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, dialog_->mapToGlobal(inside));
      QCoreApplication::sendEvent(dialog_.get(), &menu);
      QTRY_COMPARE_WITH_TIMEOUT(answerer.aboutBoxes, 1, kDialogTimeoutMs);
      QCOMPARE(answerer.menuItems, QStringList{CAboutDlg::MenuItemText()});
    }
    {
      ModalAnswerer answerer;
      // The main window is made active again after the first box, so F1 reaches it.
      dialog_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
      QTest::keyClick(dialog_.get(), Qt::Key_F1);
      QTRY_COMPARE_WITH_TIMEOUT(answerer.aboutBoxes, 1, kDialogTimeoutMs);
    }
    // Neither way of opening the About box closes the main window.
    QVERIFY(dialog_->isVisible());
  }

  void opensTheSettingsDialogFromItsButton() {
    Open();
    ModalAnswerer answerer;
    // The settings button opens exactly one settings dialog, and the main window stays open.
    QTest::mouseClick(Control<QPushButton>("1013"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.settingsDialogs, 1, kDialogTimeoutMs);
    QVERIFY(dialog_->isVisible());
  }

  void dragEnterAcceptsOnlyLocalFiles_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp"));
    const QUrl remote(QStringLiteral("https://example.org/a.wav"));
    // Local files and folders are accepted. A single remote address refuses the whole drag, and a
    // drag with text but no URL is refused as well.
    QTest::newRow("files and folders") << QList<QUrl>{local, folder} << true;
    QTest::newRow("a remote file") << QList<QUrl>{remote} << false;
    QTest::newRow("local and remote") << QList<QUrl>{local, remote} << false;
    QTest::newRow("no address at all") << QList<QUrl>{} << false;
  }
  void dragEnterAcceptsOnlyLocalFiles() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    Open();
    const std::unique_ptr<QMimeData> mime = Urls(urls);
    if (urls.isEmpty()) mime->setText(QStringLiteral("/tmp/a.wav"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // The accept flag is set beforehand to the opposite of the expected answer, so the check shows
    // that the handler set the flag itself.
    enter.setAccepted(!accepted);
    QCoreApplication::sendEvent(dialog_.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
  }

  void logPaneDropsWholeLinesAtItsLimit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QString>("after");
    const auto row = [](const char* name, const char* before, int limit, const char* appended, const char* after) {
      QTest::newRow(name) << QString::fromUtf8(before) << limit << QString::fromUtf8(appended)
                          << QString::fromUtf8(after);
    };
    // Old lines are dropped from the top while the total reaches the limit. For example,
    // "a\nbb\nccc\n" (9 units) plus "dddd\n" (5) makes 14 with a limit of 12. Dropping "a\n"
    // leaves 12, which still reaches the limit, so "bb\n" goes too, leaving 9.
    row("below the limit", "aaaa\nbbbb\n", 20, "cc\n", "aaaa\nbbbb\ncc\n");
    row("reaching it drops a line", "aaaa\nbbbb\ncccc\n", 20, "dddd\n", "bbbb\ncccc\ndddd\n");
    row("lines until more than the excess", "a\nbb\nccc\n", 12, "dddd\n", "ccc\ndddd\n");
    row("a text without line feed goes whole", "abcdefghijklmnop", 20, "xyz\n", "xyz\n");
    row("CR LF is one line end", "", 100, "x\r\ny\r\n", "x\ny\n");
    // Each "Этап\n" line is 5 UTF-16 units. 10 + 3 = 13 reaches 12, so the first line is dropped,
    // leaving 8.
    row("Cyrillic counts in UTF-16 units", "Этап\nЭтап\n", 12, "ОК\n", "Этап\nОК\n");
  }
  void logPaneDropsWholeLinesAtItsLimit() {
    QFETCH(QString, before);
    QFETCH(int, limit);
    QFETCH(QString, appended);
    QFETCH(QString, after);
    Open();
    // The old text is appended before the limit is set, so any trimming happens on the next
    // append.
    Pane()->Append(before);
    Pane()->SetLimit(limit);
    // Through the reporting interface from another thread, as the worker does.
    std::atomic<bool> returned{false};
    // The report is sent from a separate thread. QTRY keeps the event loop running until the call
    // returns, so a report that waits for the window can finish before the join.
    std::thread worker([&] {
      dialog_->AppendToLogPane(appended.toStdString());
      returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned.load(), kDialogTimeoutMs);
    worker.join();
    QCOMPARE(Pane()->toPlainText(), after);
  }
};

}  // namespace varnetta

// Creates the application and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(varnetta::MainDialogTest)
#include "main_dialog_test.moc"
