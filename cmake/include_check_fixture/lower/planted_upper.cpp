// Planted: the lower part reaches the part above it.
#include "upper/upper.h"
