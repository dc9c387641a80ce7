/*
 * Keeps the process-wide table that turns HANDLE numbers into shared kernel objects. Opening
 * stores an object under a fresh number, finding hands out a shared reference to it, and closing
 * removes the entry. One mutex guards the table, but it is held only for the lookup or change
 * itself, so waiting on an object does not hold up other handle calls.
 */
#include "handle.h"

#include "error.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform_detail {

namespace {

struct handle_table {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<kernel_object>> objects;
  // Handle values are never reused, so an old handle cannot reach a new object.
  std::uintptr_t next = 0x1000;
};

handle_table& table() {
  static handle_table* t = new handle_table;  // outlives threads still running at exit
  return *t;
}

}  // namespace

DWORD kernel_object::wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE open_handle(std::shared_ptr<kernel_object> object) {
  handle_table& t = table();
  std::lock_guard lock(t.mutex);
  std::uintptr_t value = t.next;
  // Runs under the lock, so two threads cannot get the same number: the first handle is 0x1000,
  // the next 0x1004.
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<kernel_object> find_handle(HANDLE handle) {
  handle_table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool close_handle(HANDLE handle) {
  // Locals are destroyed in reverse order, so declaring this before the lock lets an object's
  // destructor run with the table already unlocked.
  std::shared_ptr<kernel_object> object;  // released after the lock
  handle_table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.objects.end()) return false;
  object = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace platform_detail

BOOL CloseHandle(HANDLE handle) {
  if (!platform_detail::close_handle(handle)) return platform_detail::fail_with(ERROR_INVALID_HANDLE);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = platform_detail::find_handle(handle);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->wait(milliseconds);
}
