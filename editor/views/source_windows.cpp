#include "views/source_windows.h"

source_window_procs g_source_windows;
