// The editor's place in the desktop: its help file, the maker's web and
// mail links, and the per-user shortcuts that every start refreshes (the
// program and its help in the user's applications folder and on the
// desktop, and three web links that a user may edit or delete).
#pragma once

#include <string>

// The help file beside the program ("zarvcutter.chm"), opened through the
// desktop's viewer; a clear message when nothing can show it.
void open_help();
// Opens a web or mail address with the desktop's handler.
void shell_open_url(const char* url);
// Places the shortcuts; every failure skips its step silently.
void create_shortcuts();

// The program's folder with a trailing '/'.
std::string program_folder();
