// Critical sections (recursive, as on Windows) and interlocked operations.
#include "platform/kernel.h"

#include <atomic>
#include <mutex>

namespace {

// Valid only between InitializeCriticalSection and DeleteCriticalSection, since impl is followed
// without a check.
std::recursive_mutex& mutex_of(CRITICAL_SECTION* cs) { return *static_cast<std::recursive_mutex*>(cs->impl); }

std::atomic_ref<LONG> atomic_of(volatile LONG* target) { return std::atomic_ref<LONG>(*const_cast<LONG*>(target)); }

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->impl = new std::recursive_mutex; }
void EnterCriticalSection(CRITICAL_SECTION* cs) { mutex_of(cs).lock(); }
// The thread that already owns the section also gets TRUE, and each success needs its own
// LeaveCriticalSection.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return mutex_of(cs).try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* cs) { mutex_of(cs).unlock(); }

// No thread may still hold the section or wait for it, as destroying a locked mutex is undefined.
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

LONG InterlockedExchange(volatile LONG* target, LONG value) { return atomic_of(target).exchange(value); }
// The new value wraps around as the atomic itself does.
LONG InterlockedIncrement(volatile LONG* target) {
  // fetch_add returns the old value, so 1 is added again, in unsigned arithmetic because signed
  // overflow would be undefined.
  return static_cast<LONG>(static_cast<ULONG>(atomic_of(target).fetch_add(1)) + 1u);
}
LONG InterlockedDecrement(volatile LONG* target) {
  return static_cast<LONG>(static_cast<ULONG>(atomic_of(target).fetch_sub(1)) - 1u);
}
