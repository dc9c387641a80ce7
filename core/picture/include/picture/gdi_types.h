// The GDI records the picture code exchanges (rectangles, bitmap headers,
// palette entries) come from the platform's drawing layer.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"
