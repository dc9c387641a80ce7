// zarvpmp: reads the two container formats of portable media players.
// MTV files hold raw 16-bit RGB pictures with MP3 sound in 512-byte blocks;
// AMV files are RIFF files with JPEG pictures and IMA ADPCM sound. One MTV
// and one AMV file can be open at a time; init scans the file and builds its
// frame index, the getters report its figures and getdata reads one frame.
#pragma once

#include "platform/wintypes.h"

// mtv_init results below 0.
constexpr int MTV_ERR_OPEN = -1;     // the file cannot be opened
constexpr int MTV_ERR_NOT_MTV = -2;  // not an MTV file (or one whose header gives no picture or rate)
constexpr int MTV_ERR_NOT_MP3 = -3;  // the sound is not MP3
constexpr int MTV_ERR_REOPEN = -9;   // the file cannot be opened again for reading

// Picture modes of mtv_getpicinfo.
constexpr int MTV_MODE_555 = 1;
constexpr int MTV_MODE_OTHER = 2;

// Returns the MPEG audio version index of the first frame (0 MPEG-1,
// 1 MPEG-2, 2 MPEG-2.5) or a negative MTV_ERR_ value.
ZARV_EXPORT int mtv_init(const char* path);
ZARV_EXPORT int mtv_close();
// Returns the frame count; rate = bits x fps x height x width.
ZARV_EXPORT int mtv_getvideo(int* width, int* height, double* fps, int* rate, double* duration);
// value = the header's audio value.
ZARV_EXPORT int mtv_getaudio(int* sample_rate, int* channels, int* value);
ZARV_EXPORT int mtv_getpicinfo(int* mode, int* bits);
// Reads frame's MP3 data into sound (at most sound_cap bytes, else none) and
// its picture (width x height x bits / 8 rounded up to 512 bytes) into
// picture. Returns the MP3 bytes.
ZARV_EXPORT int mtv_getdata(int frame, unsigned char* sound, int sound_cap, unsigned char* picture, int* picture_len);

// 0, or -1 when the file cannot be read as AMV.
ZARV_EXPORT int amv_init(const char* path);
ZARV_EXPORT int amv_close();
// Returns the video chunk count (-1 when no AMV file is open); value = 1,
// duration = chunks / fps.
ZARV_EXPORT int amv_getvideo(int* width, int* height, double* fps, int* value, double* duration);
// Returns the sound chunk count (-1 when none is open); value = 0.
ZARV_EXPORT int amv_getaudio(int* sample_rate, int* channels, int* value);
// Reads chunk index: its JPEG picture into picture (which must hold
// width x height x 6 bytes; a larger chunk is not read and *picture_len is
// 0) and its IMA ADPCM sound into sound. Returns the sound bytes, 0 past the
// sound chunks, -2 when the sound chunk does not fit below sound_cap, -1 when
// no AMV file is open.
ZARV_EXPORT int amv_getdata(int index, unsigned char* sound, int sound_cap, unsigned char* picture, int* picture_len);
