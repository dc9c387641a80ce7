// The program's command line as one text, as Windows gives it: the
// program's path and its arguments, each argument that holds a blank, a tab
// or a double quote (or is empty) written in double quotes, so that the
// text reads as the user would have typed it at a Windows prompt.
#pragma once

#include "platform/wintypes.h"

#include <string>

// The whole line, program path first; "" before platform_set_command_line.
LPSTR GetCommandLineA();
#define GetCommandLine GetCommandLineA
// The arguments alone (what CWinApp::m_lpCmdLine holds): the line after the
// program's path and the blank that follows it.
LPCSTR platform_command_arguments();

// Sets the line from main's arguments (platform_run_app does this).
void platform_set_command_line(int argc, char** argv);
// One argument as it appears in the line.
std::string platform_quote_argument(const std::string& argument);
