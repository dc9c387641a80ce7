// The main window's frame grabs: the dated grabs of the hot keys and the
// settings menu (any engine that hands over a picture) and the numbered
// grabs of the play menu (the MPEG-1/2 engine only). A grab that writes no
// complete file says so on the status line.
#include "app/frame_grab.h"
#include "shared/player_bindings.h"
#include "app/player_dialog.h"
#include "app/player_state.h"
#include "shared/resource.h"

#include "playback/engine_frame.h"
#include "shared/playback_state.h"

#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Buffers of hand-offs the engine never served: it may still write into
// them, so they live until the program ends.
std::vector<std::unique_ptr<unsigned char[]>> g_unserved_grabs;

// The bytes per pixel of the screen, which is also what the MPEG library
// copies per pixel.
int screen_bytes_per_pixel() {
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits / 8;
}

// The MPEG library's picture of the playing file: false (after saying why
// in a box on the window) when it gave none.
bool mpeg_picture(HWND owner, Crgbimage& picture) {
  const int bpp = screen_bytes_per_pixel();
  const std::size_t size = std::size_t(picture.width) * std::size_t(picture.height) * std::size_t(bpp);
  if (size <= 100 || bpp < 2 || bpp > 4) return false;
  std::vector<unsigned char> buffer(size + 100);
  const int r = g_zarvpsvideo.mpeg_getpicdata(buffer.data(), unsigned(buffer.size()));
  if (r < 2 || r > 4) {
    char text[32];
    std::snprintf(text, sizeof text, "i=%d", r);
    MessageBoxA(owner, text, "", MB_OK);
    return false;
  }
  return grab_picture_from_screen(buffer.data(), r, picture.width, picture.height, picture);
}

// The playing engine's picture through the shared hand-off; false when it
// served none within a second.
bool engine_picture(Crgbimage& picture) {
  const int kind = g_grab_kind.load();
  if (kind < GRAB_KIND_BGR_BOTTOM_UP || kind > GRAB_KIND_BGR_TOP_DOWN) return false;
  const int size = grab_stride(picture.width) * picture.height;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[std::size_t(size)]());
  g_grab_cap = size;
  g_grab_buf = buffer.get();
  g_grab_request = 1;
  // The engines show their pictures through this thread's windows: their
  // requests are served while the grab waits.
  for (int i = 0; i < 100 && g_grab_request.load() >= 1; ++i) {
    pump_thread_messages();
    Sleep(10);
  }
  if (g_grab_request.load() >= 1) {
    g_unserved_grabs.push_back(std::move(buffer));
    return false;
  }
  g_grab_buf = nullptr;
  g_grab_cap = 0;
  return grab_picture_from_kind(kind, buffer.get(), picture.width, picture.height, picture);
}

}  // namespace

void Cplayerdialog::finish_grab(Crgbimage& picture, int format, const std::string& path) {
  grab_stamp_logo(picture, grab_logo());
  const bool saved = grab_write_file(picture, format, path);
  if (saved)
    player_status_format("保存%s文件到%s中", grab_format_name(format), path.c_str());
  else
    player_status_format("保存%s文件%s失败", grab_format_name(format), path.c_str());
}

void Cplayerdialog::grab_to_file(int format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = grab_dated_name(picture_folder, format, local);
  if (path.empty() || g_play_running != 1) return;
  const int width = g_video_desc.width, height = g_video_desc.height;
  if (width <= 0 || height <= 0) return;
  Crgbimage picture(width, height, 0xFFFFFF);
  if (g_zarvpsvideo.module != nullptr) {
    if (!mpeg_picture(m_hWnd, picture)) return;
    MessageBeep(MB_OK);  // the picture is taken
  } else if (g_video_hwnd.load() != nullptr) {
    if (!engine_picture(picture)) return;
    MessageBeep(MB_OK);
  } else {
    return;
  }
  g_grab_by_hotkey = 1;
  finish_grab(picture, format, path);
}

void Cplayerdialog::grab_numbered(int format) {
  if (g_zarvpsvideo.module == nullptr) return;
  const int width = g_video_desc.width, height = g_video_desc.height;
  if (width <= 0 || height <= 0 || long(width) * height * 3 <= 100) return;
  const std::string path = grab_numbered_name(picture_folder, g_play_path, grab_counter++, grab_extension(format));
  Crgbimage picture(width, height, 0xFFFFFF);
  if (!mpeg_picture(m_hWnd, picture)) return;
  finish_grab(picture, format, path);
}

void Cplayerdialog::on_grab(UINT id) {
  // A key pressed again while a grab waits for its picture is not a second grab.
  static bool grabbing = false;
  if (grabbing) return;
  grabbing = true;
  switch (id) {
    case ID_PLAYER_GRAB_BMP:
    case IDH_GRAB_BMP: grab_to_file(GRAB_BMP); break;
    case ID_PLAYER_GRAB_JPEG:
    case IDH_GRAB_JPEG: grab_to_file(GRAB_JPEG); break;
    case ID_PLAYER_GRAB_GIF:
    case IDH_GRAB_GIF: grab_to_file(GRAB_GIF); break;
    case ID_PLAYER_GRAB_PNG:
    case IDH_GRAB_PNG: grab_to_file(GRAB_PNG); break;
    case ID_PLAYER_MENU_GRAB_BMP: grab_numbered(GRAB_BMP); break;
    case ID_PLAYER_MENU_GRAB_JPEG: grab_numbered(GRAB_JPEG); break;
    default: break;
  }
  grabbing = false;
}
