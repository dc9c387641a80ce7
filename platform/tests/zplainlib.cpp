// Built without the "lib" prefix, to check the second name LoadLibraryA tries.
#include "platform/wintypes.h"

ZARV_EXPORT int zplainlib_answer() { return 17; }
