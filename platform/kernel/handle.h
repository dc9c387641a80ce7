// Kernel objects behind HANDLE values: threads, open files, file mappings and
// file searches. A HANDLE is an opaque number looked up in one table, so a
// stale or foreign handle is refused (ERROR_INVALID_HANDLE) instead of being
// followed as a pointer, and an object stays alive while a call is using it
// even if another thread closes its handle meanwhile.
#pragma once

#include "platform/kernel.h"

#include <memory>

namespace platform_detail {

class kernel_object {
public:
  virtual ~kernel_object() = default;
  // WaitForSingleObject: only objects that can be signalled override this.
  virtual DWORD wait(DWORD milliseconds);
};

HANDLE open_handle(std::shared_ptr<kernel_object> object);
std::shared_ptr<kernel_object> find_handle(HANDLE handle);
// Removes the handle from the table; the object goes when its last user does.
bool close_handle(HANDLE handle);

// The object of `handle` when it is of kind T; null (and ERROR_INVALID_HANDLE
// as last error) otherwise.
template <class T>
std::shared_ptr<T> handle_as(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(find_handle(handle));
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace platform_detail
