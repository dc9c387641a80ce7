// Sleeping, the millisecond tick and the local time.
#include "platform/kernel.h"

#include <chrono>
#include <ctime>
#include <thread>

void Sleep(DWORD milliseconds) {
  // A zero wait only offers the processor to other threads.
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
  // steady_clock is monotonic: the tick never goes back when the wall clock is set.
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the tick wraps to 0 after about 49.7 days. Unsigned
  // differences between two ticks stay right across one wrap.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD timeGetTime() { return GetTickCount(); }

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading as the seconds, so the two can't straddle a second's change.
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  // Before 1970 the remainder is negative: -1 becomes 999.
  time->wMilliseconds = static_cast<WORD>(millis < 0 ? millis + 1000 : millis);
}
