// Calling shapes of the outside codec and container libraries that the
// programs load by name. The libraries of this folder export exactly these;
// the programs' bindings keep one pointer of each type per entry point.
//
// Common rules: byte counts are ints; a negative result is a failure; a
// decoder that produced no picture or sound returns a negative value; an
// encoder that produced nothing returns 0. Pictures are 24-bit blue, green,
// red unless said otherwise.
#pragma once

// ---- zirezo: zlib's compress / uncompress contract --------------------------
// On entry *out_len holds the capacity of out, on return the bytes produced.
using zirezo_compress_fn = int (*)(unsigned char* out, unsigned long* out_len, const unsigned char* in,
                                   unsigned long in_len);
using zirezo_uncompress_fn = zirezo_compress_fn;

// ---- sh263en: Sorenson H.263 (FLV video codec 2) encoder --------------------
using sh263en_init_fn = int (*)(int width, int height);
// yuv: width x height Y values, then the V plane, then the U plane (each
// width/2 x height/2), all 32-bit ints. out holds ((3 x width + 3) & ~3) x
// height bytes. Returns the bytes of the coded picture.
using sh263en_frame_fn = int (*)(const int* yuv, int key, unsigned char* out);
using sh263en_skipframe_fn = int (*)(unsigned char* out);
using sh263en_exit_fn = int (*)();

// ---- sh263dec: Sorenson H.263 decoder -----------------------------------------
using sh263de_init_fn = int (*)();
// mode 0: 24-bit pictures, rows top first, 3 x width bytes a row;
// mode 1: packed YUY2 (Y0 U Y1 V), rows top first, 2 x width bytes a row.
using sh263de_setdispmode_fn = int (*)(int mode);
// Returns the picture bytes written (at most capacity), negative for none.
using sh263de_frame_fn = int (*)(const unsigned char* data, int length, unsigned char* out, int capacity);
using sh263de_getwidth_fn = int (*)();
using sh263de_getheight_fn = int (*)();
using sh263de_exit_fn = int (*)();

// ---- h263decode: plain H.263 decoder --------------------------------------------
using h263de_init_fn = int (*)();
using h263de_exit_fn = int (*)();
// Bottom row first, rows of (3 x width + 3) & ~3 bytes (a DIB's layout).
using h263de_frame_fn = int (*)(const unsigned char* data, int length, unsigned char* out, int capacity);
// Top row first, rows of (3 x width + 3) & ~3 bytes.
using h263de_framebgr_fn = int (*)(const unsigned char* data, int length, unsigned char* out, int capacity);

// ---- zarvvpdecode: VP6 (FLV video codec 4) --------------------------------------
using vpdecode_init_fn = int (*)();
using vpdecode_close_fn = int (*)();
// data starts with the FLV crop byte; rows top first, 3 x width bytes a row.
using vpdecode_getvideo_fn = int (*)(const unsigned char* data, int length, unsigned char* out, int capacity);
using vpdecode_getpicsize_fn = int (*)(int* width, int* height);

// ---- zarvx264decode: H.264 decoder -----------------------------------------------
using zarv264decode_init_fn = int (*)(int width, int height);
using zarv264decode_close_fn = int (*)();
// NAL units with 00 00 00 01 start codes. out null: parameter sets only.
// Writes a 24-bit picture, rows top first, 3 x width bytes a row. Once a
// picture size has been reported, pictures of another size are refused.
using zarv264decode_decode_fn = int (*)(const unsigned char* data, int length, unsigned char* out);
// The same, writing packed YUY2 rows (2 x width bytes a row, top first).
using zarv264decode_decodeyuv_fn = int (*)(const unsigned char* data, int length, unsigned char* out);
using zarv264decode_getwh_fn = int (*)(int* width, int* height);

// ---- zarvx264encode: H.264 encoder -------------------------------------------------
// quality: the constant rate factor; frame_rate in frames per second.
using zarv264encode_init_fn = int (*)(int width, int height, int quality, int frame_rate);
using zarv264encode_close_fn = int (*)();
// picture: 24-bit rows top first, padded to 4 bytes. out holds picture_bytes
// / 2 bytes. encode gives the MP4 form (4-byte big-endian NAL lengths, no
// parameter sets); encodeavi the stream form (start codes, parameter sets
// before every key picture). *key > 0 marks a key picture.
using zarv264encode_encode_fn = int (*)(const unsigned char* picture, int picture_bytes, unsigned char* out, int* key);
using zarv264encode_encodeavi_fn = zarv264encode_encode_fn;
// The parameter sets as bare NAL units (no start code); out holds 1024 bytes.
using zarv264encode_getsps_fn = int (*)(unsigned char* out);
using zarv264encode_getpps_fn = int (*)(unsigned char* out);
// profile_idc, the constraint flags byte and level_idc of the stream.
using zarv264encode_getx264_fn = int (*)(int* profile, int* compatibility, int* level);

// ---- zarvaac_encode: AAC-LC encoder ----------------------------------------------------
// Returns the 16-bit samples (all channels) per block; writes the
// AudioSpecificConfig (at most 64 bytes) and its length.
using aacbuf_init_fn = int (*)(int sample_rate, int channels, int bit_rate, int quality, int aac_type, const char* name,
                               unsigned char* config, int* config_length);
// One block in, at most one raw AAC frame out; *duration in samples at the
// track's rate.
using aacbuf_encode_fn = int (*)(const short* pcm, int bytes, unsigned char* out, int capacity, int* duration,
                                 int* frames);
using aacbuf_close_fn = int (*)();
using aac_init_fn = int (*)(int sample_rate, int channels, int bit_rate);
using aac_encode_fn = int (*)(const short* pcm, int bytes, unsigned char* out, int capacity);
using aac_close_fn = int (*)();

// ---- zarvaac_decode: AAC decoder ----------------------------------------------------------
// frame_ms and default_rate are the callers' hints (1000, 44100); the
// decoder's own sample rate and channel count (at most 2) come back.
using aacdecodebuf_init_fn = int (*)(const unsigned char* config, int length, int frame_ms, int default_rate,
                                     int* sample_rate, int* channels);
// One raw AAC frame; returns the 16-bit interleaved PCM bytes (at most
// 2048 samples a channel, 2 channels).
using aacbuf_decode_fn = int (*)(const unsigned char* data, int length, int frame_samples, short* pcm);
using aacdecodebuf_close_fn = int (*)();
using aacdecode_init_fn = int (*)(const char* path);
using aac_decode_fn = int (*)(short* pcm, int capacity);
using get_mp4info_fn = int (*)(int* sample_rate, int* channels);
using aacdecode_close_fn = int (*)();

// ---- zarvamr_encode: AMR-NB encoder ----------------------------------------------------------
// mode_value: 475, 515, 59, 67, 74, 795, 102 or 122.
using amrbuf_init_fn = int (*)(int mode_value, void** state);
// 8000 Hz mono samples, a multiple of 160; frames in the storage format
// (one header byte each). Returns the bytes written (at most capacity).
using amrbuf_encode_fn = int (*)(const short* pcm, int bytes, unsigned char* out, int capacity, int* frames);
using amrbuf_close_fn = int (*)();
using amr_init_fn = int (*)(int mode_value);
using amr_encode_fn = int (*)(const short* pcm, int bytes, unsigned char* out, int capacity);
using amr_close_fn = int (*)();

// ---- zarvamr_decode: AMR-NB decoder ------------------------------------------------------------
using amrdecode_init_fn = int (*)();
// One storage-format frame; 320 bytes (160 samples) of PCM.
using amr_decode_fn = int (*)(const unsigned char* frame, int length, short* pcm);
using amrdecode_close_fn = int (*)();

// ---- wave_enmp3: MP3 encoder -----------------------------------------------------------------------
// *samples: 16-bit samples (all channels) per block; *capacity: the output
// buffer the caller provides. version: ignored (follows from the rate).
using wave_enmp3init_new_fn = int (*)(int* samples, int* capacity, int sample_rate, int kbps, int channels,
                                      int version);
using wave_enmp3init_vbr_fn = int (*)(int* samples, int* capacity, int sample_rate, int kbps, int channels, int version,
                                      int quality, int min_kbps, int max_kbps);
using wave_enmp3init_abr_fn = int (*)(int* samples, int* capacity, int sample_rate, int kbps, int channels, int version,
                                      int abr_kbps);
// Whole MPEG audio frames only (at most the capacity of init).
using wave_enmp3code_fn = int (*)(const short* pcm, int samples, unsigned char* out);
using wave_enmp3end_fn = int (*)(unsigned char* out);
using wave_enmp3_vbrheader_fn = int (*)(unsigned char* out);

// ---- wave_enmp2: MPEG-1 Layer II encoder (the disc types' sound) -------------------------------
// *samples: 16-bit samples (all channels) per block; *capacity: the output
// buffer the caller provides; constant kbps.
using wave_enmp2init_fn = int (*)(int* samples, int* capacity, int sample_rate, int kbps, int channels);
// One whole Layer II frame per block (at most the capacity of init).
using wave_enmp2code_fn = int (*)(const short* pcm, int samples, unsigned char* out);
using wave_enmp2end_fn = int (*)(unsigned char* out);

// ---- mpeg12_encode: MPEG-1/2 video encoder ---------------------------------------------------------
// params: the 312-byte parameter block (little-endian int32 fields: 4 P
// pictures, 8 MPEG-1 flag, 12 width, 16 height, 20 aspect code + 1, 28 bit
// rate in bit/s, 32 VBV size in 16 kbit units).
using mpeg_eninit_fn = int (*)(const unsigned char* params);
// Returns the coded bytes, which lag one picture behind (0 for the first).
using mpeg_encode2_fn = int (*)(const unsigned char* i420, int size, unsigned char* out, int capacity, int* a, int* b);
// Ends the stream: the last picture and the sequence end code, at most
// VBV size x 2048 + 4 bytes.
using mpeg_enclose_fn = int (*)(unsigned char* out);
using mpeg_encode_fn = int (*)(const unsigned char* i420, int size, unsigned char* out, int capacity);
using mpeg_encode1_fn = mpeg_encode2_fn;
using mpeg_encode_screen_fn = mpeg_encode_fn;
using mpeg_encode_mpeg_fn = mpeg_encode_fn;

// ---- zarvdvdplex: MPEG program-stream multiplexer ----------------------------------------------------
using zarvmplex_begin_fn = int (*)();
using zarvmplex_close_fn = int (*)();
using zarvmplex_setpara_fn = int (*)(int vbr, int vcd_audio_pad, int end_fill, int video_delay_ms, int audio_delay_ms);
// method 0: MPEG-1 system stream; 1: MPEG-2 program stream; 2: by the video
// stream (VCD, SVCD or DVD where it fits, else 0 or 1 by its MPEG version).
using zarvmplex_change_fn = int (*)(const char* audio_path, const char* video_path, const char* out_path, int method);

// ---- zarvmp4encode: MP4 and 3GP writer --------------------------------------------------------------------
using mp4en_init_fn = int (*)(const char* path, int kind);                         // 1 MP4, 2 3GP
using mp4en_addvideo_fn = int (*)(int kind, int width, int height, int bit_rate);  // 1 H.263, 2 MPEG-4
// kind 1 AMR-NB, 2 AAC; samples: per block (all channels).
using mp4en_addaudio_fn = int (*)(int kind, int sample_rate, int channels, int samples);
using mp4en_setaudioinfo_fn = int (*)(const unsigned char* config, int length);
using mp4_add264_fn = int (*)(int width, int height, int level, int compatibility, int profile);
using mp4_add264pps_fn = int (*)(const unsigned char* pps, int length);
using mp4_add264sps_fn = mp4_add264pps_fn;
// kind 1 H.263 picture, 2 key picture, 3 other picture; duration in ms
// (H.263, MPEG-4) or 90 kHz units (H.264).
using mp4en_video_fn = int (*)(int kind, const unsigned char* data, int bytes, int duration, int flags);
// duration in samples at the track's rate.
using mp4en_audio_fn = int (*)(int track, const unsigned char* data, int bytes, int duration);
using mp4en_close_fn = int (*)();

// ---- zarvmp4decode: MP4 and 3GP reader -----------------------------------------------------------------------
using mp4de_init_fn = int (*)(const char* path);
using mp4de_close_fn = int (*)();
using mp4_gettracknum_fn = int (*)();
// type: "vide" or "soun"; codec: "s263", "mp4v", "avc1", "samr", "sawb",
// "mp4a" or another four characters; both 5-byte buffers.
using mp4_gettrackinfo_fn = int (*)(int track, char* type, char* codec);
// Kind of the chosen track (video 1 H.263, 2 MPEG-4, 3 H.264; sound 1
// AMR-NB, 2 AMR-WB, 3 AAC; 0 none), its sample count and largest sample.
using mp4_getvideonum_fn = int (*)(int* samples, int* largest);
using mp4_getaudionum_fn = mp4_getvideonum_fn;
// config (1024 bytes): H.264 parameter sets with start codes, MPEG-4's
// decoder configuration; returns its length.
using mp4_getvideo_fn = int (*)(int* width, int* height, double* frame_rate, int* bit_rate, double* duration_ms,
                                unsigned char* config);
using mp4_getaudio_fn = int (*)(int* channels, int* sample_rate, int* bit_rate, double* duration_ms);
using mp4_getmp4aconfig_fn = int (*)(unsigned char* config, int capacity);
// out holds the largest sample. Returns the sample's bytes.
using mp4_readvideo_fn = int (*)(unsigned char* out, int index, int* timestamp_ms, int* duration_ms, int* key);
using mp4_readaudio_fn = int (*)(unsigned char* out, int index, int* timestamp_ms, int* duration_ms);
