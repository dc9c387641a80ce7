// The stream demultiplexer: what mpeg_readdata does with a chunk. It cuts
// transport packets, finds the PIDs from the PAT and PMT, takes apart packs
// and PES packets (also across chunk ends) and hands the elementary data to
// the video decode loop and the audio splitters.
#pragma once
#include <cstdint>

// 0, -1 (bad length, unknown mode, mode 4 without a PMT PID, or a stream
// stopped by a fatal error), -2 (transport packet without its sync byte).
int demux_chunk(const uint8_t* data, int len);

// The PES demultiplexer over buf..end; payload_start 1 when a PES packet
// begins at buf (transport streams). 1 at a program end code, else 0.
int pes_demux(const uint8_t* buf, const uint8_t* end, int payload_start);
// One 188-byte transport packet of the audio PID.
void ts_audio_gather(const uint8_t* packet);

// A new stream starts with no PES packet under way: bytes still owed to a
// packet of the previous stream must not be taken from the new one.
void demux_clear_pes_state();
// After a jump in the file: the packet under way before it is not
// continued, and a program stream goes on from its next pack header.
void demux_resync();
// Forgets the transport-stream audio being gathered.
void demux_clear_audio_gathering();
