// zarvm4v's exported video interface: one stream per process, decoded by the
// decoder its compressor FOURCC selects and shown in YUY2 form, or decoded
// into the caller's 24-bit buffer through rkdivx_playbuf.
#pragma once

#include "m4v/mpeg4dec.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"
#include "splitter/splitter.h"

enum RKDIVX_KIND : int {
  RKDIVX_KIND_NONE = -1,
  RKDIVX_KIND_VFW = 0,
  RKDIVX_KIND_MPEG4 = 1,
  RKDIVX_KIND_XVID = 2,
  RKDIVX_KIND_CVID = 3,
  RKDIVX_KIND_H264 = 4,
  RKDIVX_KIND_H263 = 5,
  RKDIVX_KIND_MJPEG = 6,
  RKDIVX_KIND_PNG = 7,
  RKDIVX_KIND_RLE8 = 8,
};

ZARV_EXPORT int rkdivx_init(video_stream_rec stream);
ZARV_EXPORT int rkdivx_setwin(HWND wnd, const char* class_name, int x, int y, int w, int h);
ZARV_EXPORT int rkdivx_play(const void* frame, unsigned len, int show);
ZARV_EXPORT int rkdivx_close();
ZARV_EXPORT int rkdivx_init0(int kind, int width, int height);
ZARV_EXPORT int rkdivx_gethdr(const void* bytes, int len, mpeg4_header_rec* out);
ZARV_EXPORT int rkdivx_sethdr(const mpeg4_header_rec* hdr);
ZARV_EXPORT int rkdivx_playbuf(const void* frame, unsigned len, int show, void* dst, int* out_size, int out_width,
                               int out_height, int* out_type);
ZARV_EXPORT int rkdivx_initrgb(video_stream_rec stream);
ZARV_EXPORT HWND rkdivx_getwin();
ZARV_EXPORT int rkdivx_getpic(void* dst, int cap);
ZARV_EXPORT void rkdivx_setadddata(const void* data, int len);
