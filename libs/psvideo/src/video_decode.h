// The video decode loop: elementary-stream bytes from the demultiplexer go
// to the decoder; sequence headers set up the output driver, shown
// pictures pass the play-mode filter and serve picture grabs.
#pragma once
#include <cstdint>

// The bytes are held and decoded in order; each decoded picture is shown
// once the host's picture clock lets it (at once without a clock), so a
// call may return with pictures of its bytes still waiting.
void video_decode(const uint8_t* buf, const uint8_t* end);
// The time stamp of the PES whose payload the next video_decode brings.
void video_decode_pts(uint32_t pts);
// Shows the waiting pictures whose time has come; true while any picture
// or byte is still held.
bool video_decode_show_due();
// After a repositioning: the bytes held from before it are not decoded
// (the picture waiting is still shown).
void video_decode_drop_held();
// Forgets what is held (a new decoder, a new session).
void video_decode_clear();
