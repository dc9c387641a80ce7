/*
 * Adds one to lower_value(), so the chain ends at 3.
 */
#include "upper/upper.h"

#include "lower/lower.h"

int upper_value() { return lower_value() + 1; }
