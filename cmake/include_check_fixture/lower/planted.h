// Planted: a header of the lower part reaches the part above it.
#pragma once
#include "upper/upper.h"
