// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/CVarnettaApp.h"

int main(int argc, char** argv) {
  // Run's return value becomes the process's exit status.
  varnetta::CVarnettaApp app(argc, argv);
  return app.Run();
}
