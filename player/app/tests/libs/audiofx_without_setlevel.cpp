// A sound effects library of another version: zarvmix_setlevel is missing.
#include "platform/wintypes.h"

ZARV_EXPORT void zarvmix_begin() {}
ZARV_EXPORT void zarvmix_close() {}
ZARV_EXPORT int zarvmix_init(int, int, int) { return 0; }
ZARV_EXPORT int zarvmix_change(short*, int bytes) { return bytes; }
ZARV_EXPORT void zarvmix_setdisp(char) {}
ZARV_EXPORT void zarvmix_setecho(char) {}
ZARV_EXPORT void zarvmix_setiir(char) {}
