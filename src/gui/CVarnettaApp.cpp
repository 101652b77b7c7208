// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/CVarnettaApp.h"

#include <QByteArray>
#include <QDialog>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>

#include "gui/AppIcon.h"
#include "gui/CVarnettaDlg.h"

namespace varnetta {

namespace {

// The handler only writes to this pipe; the window's thread reads it.
int terminationPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

// Closes the window once the X server says another client destroyed it.
class OutsideDestruction final : public QAbstractNativeEventFilter {
 public:
  explicit OutsideDestruction(QDialog& window) : window_(window) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == window_.winId()) {
      QMetaObject::invokeMethod(&window_, &QDialog::reject, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QDialog& window_;
};

}  // namespace

CVarnettaApp::CVarnettaApp(int& argc, char** argv) : QApplication(argc, argv), store_(DefaultConfigHome()) {
  setOrganizationName(QString::fromUtf8(kCompanyKey.data(), static_cast<qsizetype>(kCompanyKey.size())));
  setApplicationName(QString::fromUtf8(kProfileName.data(), static_cast<qsizetype>(kProfileName.size())));
  setApplicationVersion(QStringLiteral("1.0"));
  // Lets the desktop match the window to the installed varnetta.desktop entry.
  setDesktopFileName(QStringLiteral("varnetta"));
  setWindowIcon(AppIcon());
  // Qt has taken its own options out of argv by now. What arguments() gives
  // is decoded, which a name that is not UTF-8 does not survive.
  for (int i = 1; i < argc; ++i) namedRecordings_.emplace_back(argv[i]);
}

int CVarnettaApp::Run() {
  CVarnettaDlg dialog(settings_, store_);
  // Recordings named on the command line (as the desktop opens files with the
  // program) are queued first.
  dialog.QueueRecordings(namedRecordings_);
  const std::unique_ptr<QSocketNotifier> termination = CloseOnTerminationRequest(dialog);
  const std::unique_ptr<QAbstractNativeEventFilter> destruction = CloseWhenDestroyedFromOutside(dialog);
  dialog.exec();
  return 0;
}

std::unique_ptr<QAbstractNativeEventFilter> CVarnettaApp::CloseWhenDestroyedFromOutside(QDialog& window) {
  if (platformName() != QStringLiteral("xcb")) return nullptr;
  auto filter = std::make_unique<OutsideDestruction>(window);
  installNativeEventFilter(filter.get());
  return filter;
}

std::unique_ptr<QSocketNotifier> CVarnettaApp::CloseOnTerminationRequest(QDialog& window) {
  if (terminationPipe[0] < 0 && ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    while (::read(terminationPipe[0], &byte, 1) > 0) {
    }
    window.reject();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return notifier;
}

}  // namespace varnetta
