// The drivers that draw into the video window through DirectDraw: "dxrgb"
// (the decoder writes RGB frame surfaces in the screen's format, blitted
// into the window) and "dx" (a YV12 overlay with a back buffer).
#pragma once
#include "display_driver.h"

display_driver_rec* dxrgb_open();
display_driver_rec* dx_open();
