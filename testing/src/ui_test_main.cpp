// The main of window tests (link zarv_ui_test_main): headless, with the
// QApplication made once on this thread, which is then the UI thread.
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>

// fontconfig keeps a few caches until exit on purpose; they are not ours.
// SDL keeps its list of sound devices until it is shut down. Qt's X11
// platform (the tests on an X server) keeps a D-Bus message buffer.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  platform_ui_start(argc, argv);
  return RUN_ALL_TESTS();
}
