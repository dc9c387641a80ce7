// Frame grabs without a window: the file names, the pictures the engines
// hand over turned into upright 24-bit pictures, the logo stamp and the
// picture files. The main window's grab commands (player_grab.cpp) put
// them together.
#pragma once

#include <ctime>
#include <string>

#include "picture/rgbimage.h"

// The formats of the dated grabs (hot keys and the settings menu).
enum GRAB_FORMAT { GRAB_BMP = 1, GRAB_JPEG = 2, GRAB_PNG = 3, GRAB_GIF = 4 };

// "bmp", "jpg", "png", "gif"; null outside 1-4.
const char* grab_extension(int format);
// "BMP", "JPG", "PNG", "GIF" for the status texts; null outside 1-4.
const char* grab_format_name(int format);

// folder/YYYYMMDD-hhmmss.ext; empty for a format outside 1-4.
std::string grab_dated_name(const char* folder, int format, const std::tm& when);
// The playing file's name after its last '/' or '\', cut before its last
// dot: "" without a dot, the whole name when its only dot leads it.
std::string grab_base_name(const char* play_path);
// folder/<base><counter, 5 digits>.ext
std::string grab_numbered_name(const char* folder, const char* play_path, int counter, const char* ext);

// The grab's buffer layout: 24-bit rows padded to 4 bytes.
inline int grab_stride(int width) { return (3 * width + 3) & ~3; }

// What the engines put into the grab buffer (g_grab_kind).
enum GRAB_KIND {
  GRAB_KIND_NONE = 0,
  GRAB_KIND_BGR_BOTTOM_UP = 1,  // blue, green, red rows, bottom row first, stride apart
  GRAB_KIND_GRAPH_YUY2 = 2,     // packed 4:2:2, top row first
  GRAB_KIND_WINDOW_YUY2 = 3,    // packed 4:2:2 of the player's video window
  GRAB_KIND_BGR_TOP_DOWN = 4,   // blue, green, red rows, top row first, stride apart (the MPEG-4 library)
};

// Turns a hand-over buffer of grab_stride(width) x height bytes into the
// upright picture; false for a kind without pictures or a bad size.
bool grab_picture_from_kind(int kind, const unsigned char* buffer, int width, int height, Crgbimage& picture);

// The MPEG library's copy of the screen picture: width x height pixels of
// bytes_per_pixel bytes (2: 5-6-5, 3: blue, green, red, 4: blue, green, red
// and a spare byte), rows top first and not padded. False for other depths.
bool grab_picture_from_screen(const unsigned char* pixels, int bytes_per_pixel, int width, int height,
                              Crgbimage& picture);

// The logo every grab larger than 100 x 50 carries in the middle of its
// left edge: red text on white, 100 x 30.
const Crgbimage& grab_logo();
// Copies the logo's non-white pixels (blue and green bytes both 255 are
// left out) over rows height / 2 - 15 onwards, columns 0 onwards.
void grab_stamp_logo(Crgbimage& picture, const Crgbimage& logo);

// Writes the picture in a GRAB_FORMAT: false when no complete file was
// written.
bool grab_write_file(const Crgbimage& picture, int format, const std::string& path);
