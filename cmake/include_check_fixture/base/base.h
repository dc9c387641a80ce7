// The bottom part.
#pragma once
int base_value();
