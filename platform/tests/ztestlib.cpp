// A tiny library for the run-time loading tests: one exported entry point,
// one hidden function, and a way to ask where it was loaded from.
#include "platform/kernel.h"

#include <cstdio>

int ztestlib_hidden() { return 7; }

ZARV_EXPORT int ztestlib_answer() { return 42 + ztestlib_hidden() - 7; }

// Calls into libc so that the library depends on it: GetProcAddress must
// still not find libc's functions through this library.
ZARV_EXPORT int ztestlib_format(char* out, int size, int value) { return std::snprintf(out, size, "%d", value); }

ZARV_EXPORT HMODULE ztestlib_self() { return platform_module_of(reinterpret_cast<const void*>(&ztestlib_answer)); }
