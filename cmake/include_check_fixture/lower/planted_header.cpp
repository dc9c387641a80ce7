// Planted: the source is clean, the header it includes is not.
#include "planted.h"
