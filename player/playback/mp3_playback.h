// MPEG audio for the player: the file probe, the frame splitter that cuts
// pieces of a stream into whole frames and decodes them to the PCM output
// queue, the kit path of the engines whose containers hold whole frames,
// and the MP3 engine itself.
//
// MPEG-1 frames are decoded by the player's copy of the MPEG audio decoder
// (instance 0 of mp3_init / mp3_open / mp3_play / mp3_close), MPEG-2 and
// MPEG-2.5 frames by the MPEG audio decoder kit.
#pragma once

#include "layer3/mp3_exports.h"
#include "mpa_kit.h"

// The splitter's state, reset at each playback start, after each seek
// and at the end.
constexpr int MP3_CARRY_BYTES = 8000;
constexpr int MP3_FRAME_RECORDS = 32;
extern unsigned char g_mp3_carry[MP3_CARRY_BYTES];
extern int g_mp3_carry_len;
// 0 not synchronised, 1 first header found, else the first frame's length.
extern int g_mp3_frame_len;
extern unsigned char g_mp3_header[4];
extern int g_mp3_decoder_open;
extern mp3_frame_rec g_mp3_frames[MP3_FRAME_RECORDS];
extern int g_mp3_frame_count;
extern mpa_kit* g_mpa_kit;

// VBR tags of the probe.
constexpr int MP3_VBR_NONE = 0;
constexpr int MP3_VBR_VBRI = 1;
constexpr int MP3_VBR_XING = 2;

// The version index (0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5), the first frame's
// offset and the VBR tag kind; -1 (cannot be opened, no message), -2 after
// "不是MP3类型文件", -3 after "分析MP3文件错误".
int mp3_probe_file(const char* path, int* first_frame_offset, int* vbr_tag);

// Consumes len bytes of the stream; decoded PCM goes through the sound
// effects to the PCM output queue inside the call. 0.
int mp3_feed(const unsigned char* data, int len, int ignored, int vbr_tag, int version);
// At the end of the stream: the frame still held in the carry is decoded
// too (no next header will ever close it).
void mp3_feed_flush(int vbr_tag, int version);
// Back to unsynchronised, nothing carried; with `close_decoder` the
// decoder's open state too.
void mp3_splitter_reset(bool close_decoder);

// Whole frames through the kit into g_pcm_buf (grown as the sound needs);
// the PCM's length is left in g_pcm_len for the caller. 0.
int kit_decode_to_pcm(const unsigned char* data, int len);

// Whether two frame headers belong to one stream: the first two bytes
// equal, the fourth equal apart from the mode-extension bits.
bool mp3_header_matches(const unsigned char* stored, const unsigned char* candidate);
