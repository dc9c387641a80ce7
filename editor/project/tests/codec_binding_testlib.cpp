// A stand-in library for the binding tests: it exports, as empty C
// functions, exactly the entry points that ZTEST_ENTRIES lists as X(name).
#include "platform/wintypes.h"

#define X(name) \
  ZARV_EXPORT void name() {}
ZTEST_ENTRIES
