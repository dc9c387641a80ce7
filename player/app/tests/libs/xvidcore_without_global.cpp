// An xvidcore without xvid_global.
#include "platform/wintypes.h"

ZARV_EXPORT int xvid_decore(void*, int, void*, void*) { return 0; }
ZARV_EXPORT int xvid_encore(void*, int, void*, void*) { return 0; }
