// Planted: base comes to upper only through a private link of lower.
#include "base/base.h"
