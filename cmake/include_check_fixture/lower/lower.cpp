/*
 * Adds one to base_value(), so lower_value() returns 2.
 */
#include "lower/lower.h"

#include "base/base.h"

int lower_value() { return base_value() + 1; }
