/*
 * Blocks the caller in a message box naming the function, then yields -1 as failure.
 */
#include "project/feature_pending.h"

#include "platform/msgbox.h"

#include <string>

int feature_pending(const char* function) {
  const std::string text = std::string(FEATURE_PENDING_TEXT) + function;
  MessageBoxA(nullptr, text.c_str(), "QuvelFLV编辑器", MB_OK | MB_ICONINFORMATION);
  return -1;
}
