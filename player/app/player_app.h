// The player's application object: takes the file its command line names
// and runs the main window modally; the program ends when it closes.
#pragma once

#include "platform/afxwin.h"

class Cplayerapp : public CWinApp {
public:
  Cplayerapp();
  BOOL InitInstance() override;
};

// Sets g_cmdline_file and g_cmdline_path from the whole command line
// (program path first); whether it named a file.
bool player_take_command_line(const char* line);
