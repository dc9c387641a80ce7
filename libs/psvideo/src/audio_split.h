// The audio frame splitters: they find the frame boundaries in arbitrary
// byte ranges, carry an unfinished frame to the next call and pass whole
// frames on (MPEG audio into slots decoded in batches, AC-3 to zarva52).
#pragma once
#include <cstdint>

int mpa_frame_split(const uint8_t* data, int len);
int ac3_es_split(const uint8_t* data, int len);
// pes starts with 00 00 01 BD and the PES length for a new packet, or
// continues the packet of the previous call.
int ac3_pes_split(const uint8_t* pes, int len);

// The time stamp of the audio PES whose payload comes next: the first
// frame that begins in it carries it to the sound output.
void audio_split_note_pts(uint32_t pts);
// The 33-bit time stamp (its low 32 bits, 90 kHz) of the five bytes at p.
uint32_t pes_time_stamp(const uint8_t* p);

// Forget the synchronisation and the sound's time (reset_audio).
void audio_split_forget_sync();
// Forget the synchronisation, the carried bytes, the slot batch and the
// pending private-stream bytes.
void audio_split_clear();
// Every whole frame a splitter passes on (into a slot or to the AC-3
// decoder) is also shown to the tap when one is set; a host that checks
// the demultiplexing sets it.
using audio_frame_tap_fn = void (*)(const uint8_t* frame, int len);
void audio_split_set_tap(audio_frame_tap_fn tap);

// MPEG audio frame length from the header's own version tables (MPEG-1,
// MPEG-2 and MPEG-2.5); 0 for a reserved or free-format header.
int mpa_header_frame_length(const uint8_t* header);
