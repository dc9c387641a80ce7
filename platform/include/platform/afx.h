// The root of the MFC-shaped classes: CObject, the base of every window class
// and of the exported PCM conversion class.
#pragma once

#include "platform/wintypes.h"

class ZARV_CLASS_EXPORT CObject {
public:
  CObject() = default;
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};
