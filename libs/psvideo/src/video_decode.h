// The video decode loop: elementary-stream bytes from the demultiplexer go
// to the decoder; sequence headers set up the output driver, shown
// pictures pass the play-mode filter and serve picture grabs.
#pragma once
#include <cstdint>

void video_decode(const uint8_t* buf, const uint8_t* end);
