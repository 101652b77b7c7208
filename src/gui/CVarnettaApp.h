// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"

class QDialog;
class QSocketNotifier;

namespace varnetta {

// The desktop program: runs the main window until it is closed, with the
// recordings and folders named on its command line queued (varnetta FILE...,
// as the desktop entry starts it). The settings and their store live as long
// as the program.
class CVarnettaApp : public QApplication {
  Q_OBJECT

 public:
  CVarnettaApp(int& argc, char** argv);

  // Shows the main window, with the recordings named on the command line
  // queued, and returns the exit status once it has closed.
  int Run();

 private:
  // A request to end the program (SIGTERM, SIGINT, SIGHUP) closes the window as its
  // close button does, so the settings are saved and the worker is stopped.
  // None when the signals cannot be watched; they then keep their default.
  static std::unique_ptr<QSocketNotifier> CloseOnTerminationRequest(QDialog& window);
  // The window destroyed by another X client (a window manager's "kill",
  // xdotool) closes the same way, so the program does not live on without
  // it. Watched, while the filter lives, on X11 only: none elsewhere.
  std::unique_ptr<QAbstractNativeEventFilter> CloseWhenDestroyedFromOutside(QDialog& window);

  SharedSettings settings_;
  SettingsStore store_;
  // The recordings named on the command line, by their bytes.
  std::vector<std::string> namedRecordings_;
};

}  // namespace varnetta
