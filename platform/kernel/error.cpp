/*
 * Keeps one last-error value per thread and translates errno values into Win32 codes for it. On a
 * failed system call, fail_with_errno translates errno and hands the code to fail_with, which
 * stores it and returns FALSE. It must run before another call changes errno.
 */
#include "error.h"

#include <cerrno>

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD error) { last_error = error; }

namespace platform_detail {

DWORD error_from_errno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL fail_with_errno() { return fail_with(error_from_errno(errno)); }

BOOL fail_with(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace platform_detail
