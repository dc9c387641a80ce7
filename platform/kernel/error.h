// The thread's last-error value, and the Win32 codes for POSIX errno values.
#pragma once

#include "platform/kernel.h"

namespace platform_detail {
DWORD error_from_errno(int err);
// Sets the last error from errno and returns FALSE, for the common failure path.
BOOL fail_with_errno();
BOOL fail_with(DWORD error);
}  // namespace platform_detail
