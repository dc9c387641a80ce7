#include "video_output.h"

void video_output_attach(HWND, std::atomic<BYTE>*) {}
HWND video_output_window() { return nullptr; }
int video_window_open(int, int, int, int, const char*) { return -2; }
int video_present_frame(const unsigned char*) { return -1; }
void video_window_close() {}
long video_frames_presented() { return 0; }
int yuv_tables_init() { return -1; }
void rgb565_to_rgb24(unsigned char*, int, int) {}
int yuy2_to_planar(int width, int, const unsigned char*, unsigned char*, unsigned char*, unsigned char*) {
  return width / 2;
}
unsigned char* yuv420_to_rgb24(const unsigned char*, const unsigned char*, const unsigned char*, unsigned char* dst,
                               int, int) {
  return dst;
}
