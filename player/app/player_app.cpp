/*
 * Starts the player and keeps it running inside one modal dialog. The command line goes into the
 * globals before that dialog is built, because its play handler reads them to choose the first
 * file.
 */
#include "app/player_app.h"

#include "app/command_line.h"
#include "app/player_dialog.h"
#include "app/player_resources.h"
#include "app/player_state.h"
#include "playback/dshow_playback.h"
#include "playback/engine_frame.h"

#include "platform/command_line.h"

#include <cstdio>

Cplayerapp::Cplayerapp() : CWinApp(PLAYER_CAPTION) {
  // The platform's filter graphs need no outside splitter: this succeeds
  // and loads nothing.
  register_filter("RealMediaSplitter.ax");
}

bool player_take_command_line(const char* line) {
  const std::string path = command_line_file(line == nullptr ? "" : line, sizeof g_cmdline_path);
  g_cmdline_file = path.empty() ? 0 : 1;
  std::snprintf(g_cmdline_path, sizeof g_cmdline_path, "%s", path.c_str());
  return g_cmdline_file == 1;
}

BOOL Cplayerapp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControls();
  player_take_command_line(GetCommandLineA());
  player_register_resources();
  Cplayerdialog dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // FALSE ends the program without entering the application's message loop; DoModal has already
  // run one for the whole session.
  return FALSE;
}
