// The MPEG audio decoder kit of the editor's threads: a streaming decoder on
// handles. Bytes go in (mpa_feed), one frame of 16-bit interleaved PCM comes
// out per decode call (mpa_decode). The bytes need not be cut at frames:
// the kit finds the frames in what it holds, skips what is not audio (tag
// frames, garbage between frames) and follows a stream whose format
// changes.
//
// Every operation returns 0 on success and a negative status otherwise;
// the callers rely on the byte counts.
#pragma once

struct mpa_handle;

// Bytes the input buffer of a handle holds.
constexpr int MPA_KIT_INPUT_BYTES = 16384;

// Status values besides 0.
constexpr int MPA_KIT_BAD_HANDLE = -1;
constexpr int MPA_KIT_NO_MEMORY = -2;
constexpr int MPA_KIT_UNSUPPORTED = -3;  // options other than full rate, 16 bits, own channels
constexpr int MPA_KIT_NEED_MORE = -4;    // no whole frame held
constexpr int MPA_KIT_NO_ROOM = -5;      // the PCM capacity is below the next frame's

// Creates a decoder into *handle (null on failure). The options are the
// sample rate (0 full rate), the sample size (0 16 bits), the channels (0
// as the stream has them) and the channel source (1 the stream's own);
// the editor passes 0, 0, 0, 1.
int mpa_open(mpa_handle** handle, int rate_option, int bits_option, int channel_option, int own_channels);
// Frees the decoder. A null handle is accepted.
int mpa_close(mpa_handle* handle);
// Copies as many of the bytes as the input buffer has room for; *consumed
// is the count taken (0 when the buffer is full).
int mpa_feed(mpa_handle* handle, const unsigned char* bytes, int length, int* consumed);
// Decodes the next whole frame held into pcm (capacity in bytes) at the
// stream's own rate and channel count; *produced is the bytes written, 0
// when no frame was produced (not enough input, or a capacity below the
// frame's PCM).
int mpa_decode(mpa_handle* handle, unsigned char* pcm, int capacity, int* produced);
// Room left in the input buffer.
int mpa_input_free(mpa_handle* handle, int* bytes);
// Bytes fed and not yet decoded (or skipped).
int mpa_input_held(mpa_handle* handle, int* bytes);
// The format of the last frame decoded: rate in Hz and channels (0 before
// the first frame).
int mpa_stream_format(mpa_handle* handle, int* sample_rate, int* channels);
