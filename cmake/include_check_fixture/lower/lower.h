// The middle part: it uses base, privately.
#pragma once
int lower_value();
