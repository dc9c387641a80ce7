// The top part.
#pragma once
int upper_value();
