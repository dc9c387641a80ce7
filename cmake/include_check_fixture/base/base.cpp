/*
 * Supplies the constant 1 that the lower part builds on.
 */
#include "base/base.h"

int base_value() { return 1; }
