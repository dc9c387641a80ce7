/*
 * Shows decoded pictures in the video window, with two drivers built on the same record and window
 * functions. Set-up comes first, since it prepares the window and settles the picture format that
 * the later calls rely on. In dxrgb the decoder writes straight into surfaces made by the create
 * operation, and the surface comes back as the id to be blitted. In dx the decoder keeps its own
 * planes, which are copied into the overlay before a flip. Both show functions serve the window
 * and count the picture before any early return.
 */
#include "dx_drivers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/wingdi.h"
#include "video_window.h"

namespace {

dx_driver_data& data_of(display_driver_rec* self) { return *static_cast<dx_driver_data*>(self->data); }

// A null window stands for the whole screen; its device context has to be released again after the
// query.
int screen_bits() {
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits;
}

// ---- "dxrgb" --------------------------------------------------------------

int dxrgb_setup(display_driver_rec* self, const display_setup_args& args, display_setup_result_rec* result) {
  if (video_window_setup(self, args) != 0) return 1;
  const int bits = screen_bits();
  result->converter = yuv2rgb_select(RGB_ORDER_RGB, bits);
  // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, 24 give 3. Without a converter the value is
  // 0, which marks the pictures as not RGB.
  self->rgb_bytes = result->converter ? (bits + 7) / 8 : 0;
  return 0;
}

void dxrgb_create_buffer(display_driver_rec* self, uint8_t* buf[3], void** id) {
  dx_driver_data& d = data_of(self);
  // Cleared first, so that a failed creation leaves null planes and a null id, which dxrgb_show
  // ignores.
  buf[0] = buf[1] = buf[2] = nullptr;
  *id = nullptr;
  DDSURFACEDESC desc;
  // No pixel format is named, so the surface takes that of the primary one, matching the converter
  // chosen from the screen's depth.
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(d.width);
  desc.dwHeight = static_cast<DWORD>(d.height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface2* surface = nullptr;
  if (!d.dd || d.dd->CreateSurface(&desc, &surface, nullptr) != DD_OK || !surface) {
    std::fputs("Can not create directDraw frame surface\n", stderr);
    return;
  }
  DDSURFACEDESC locked;
  if (surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) == DD_OK) {
    buf[0] = static_cast<uint8_t*>(locked.lpSurface);
    surface->Unlock(nullptr);
  }
  // Listed so that dxrgb_show can tell surfaces of this set-up from stale ones.
  d.frames.push_back(surface);
  ++d.frame_count;
  *id = surface;
}

void dxrgb_show(display_driver_rec* self, uint8_t* const*, void* id) {
  dx_driver_data& d = data_of(self);
  video_window_pump(d);
  video_window_count_picture();
  // Only a surface of the current set-up is drawn: the decoder may name
  // one of an earlier sequence, released when this one was set up.
  auto* frame = static_cast<IDirectDrawSurface2*>(id);
  if (!frame || !d.primary || std::find(d.frames.begin(), d.frames.end(), frame) == d.frames.end()) return;
  RECT dest = d.dest;
  // Only a lost primary surface is restored and tried once more; after another kind of failure the
  // picture is skipped.
  if (d.primary->Blt(&dest, frame, nullptr, DDBLT_WAIT, nullptr) != DD_OK && d.primary->IsLost() != DD_OK) {
    d.primary->Restore();
    d.primary->Blt(&dest, frame, nullptr, DDBLT_WAIT, nullptr);
  }
  // Comes after the blit, which would otherwise paint over the text.
  video_window_draw_overlay(d);
}

void dx_close(display_driver_rec* self, const char* class_name) {
  // The window is closed first because closing still uses the data freed on the next line.
  video_window_close(data_of(self), class_name);
  delete &data_of(self);
}

// The part both drivers share; the caller still has to fill in setup_sequence and show_picture.
display_driver_rec* open_common() {
  auto* rec = new display_driver_rec();
  rec->close_driver = dx_close;
  rec->set_window_mode = video_window_set_mode;
  rec->get_window = video_window_get;
  rec->picture_count = video_window_picture_count;
  rec->data = new dx_driver_data();
  return rec;
}

// ---- "dx" -------------------------------------------------------------------

int dx_setup(display_driver_rec* self, const display_setup_args& args, display_setup_result_rec* result) {
  if (video_window_setup(self, args) != 0) return 1;
  dx_driver_data& d = data_of(self);
  DDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT;
  desc.dwWidth = static_cast<DWORD>(d.width);
  desc.dwHeight = static_cast<DWORD>(d.height);
  desc.dwBackBufferCount = 1;
  desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
  desc.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'V', '1', '2');
  desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (d.dd->CreateSurface(&desc, &d.overlay, nullptr) != DD_OK || !d.overlay) {
    // A null overlay makes dx_show return before it copies anything.
    d.overlay = nullptr;
    std::fputs("Can not create directDraw frame surface\n", stderr);
    return 1;
  }
  video_window_show_overlay(d);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  // Without an attached back buffer the overlay itself is written to.
  if (d.overlay->GetAttachedSurface(&caps, &d.overlay_back) != DD_OK || !d.overlay_back) d.overlay_back = d.overlay;
  DDSURFACEDESC locked;
  if (d.overlay_back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) != DD_OK) {
    std::fputs("Can not create directDraw frame surface\n", stderr);
    return 1;
  }
  auto* base = static_cast<uint8_t*>(locked.lpSurface);
  d.pitch = locked.lPitch;
  d.planes[0] = base;
  // With a pitch of 768 and a height of 576, V starts at 442368 and U a quarter of that further
  // on, at 552960.
  d.planes[2] = base + static_cast<size_t>(d.pitch) * d.height;             // V follows Y
  d.planes[1] = d.planes[2] + static_cast<size_t>(d.pitch) * d.height / 4;  // then U
  d.overlay_back->Unlock(nullptr);
  result->converter = nullptr;
  self->rgb_bytes = 0;
  return 0;
}

void dx_show(display_driver_rec* self, uint8_t* const buf[3], void*) {
  dx_driver_data& d = data_of(self);
  video_window_pump(d);
  video_window_count_picture();
  if (!d.overlay || !d.planes[0] || !frame_has_planes(buf)) return;
  const int cw = d.width / 2, cpitch = d.pitch / 2;
  // Each round copies two luma rows and one row of each chroma plane. Rows are copied singly
  // because the overlay's pitch may be larger than the picture's width.
  for (int row = 0; row < d.height / 2; ++row) {
    std::memcpy(d.planes[0] + static_cast<size_t>(2 * row) * d.pitch, buf[0] + static_cast<size_t>(2 * row) * d.width,
                d.width);
    std::memcpy(d.planes[0] + static_cast<size_t>(2 * row + 1) * d.pitch,
                buf[0] + static_cast<size_t>(2 * row + 1) * d.width, d.width);
    std::memcpy(d.planes[1] + static_cast<size_t>(row) * cpitch, buf[1] + static_cast<size_t>(row) * cw, cw);
    std::memcpy(d.planes[2] + static_cast<size_t>(row) * cpitch, buf[2] + static_cast<size_t>(row) * cw, cw);
  }
  // A flip that fails because either surface was lost is repeated once, after both are restored.
  if (d.overlay->Flip(nullptr, DDFLIP_WAIT) != DD_OK &&
      (d.primary->IsLost() != DD_OK || d.overlay->IsLost() != DD_OK)) {
    d.primary->Restore();
    d.overlay->Restore();
    d.overlay->Flip(nullptr, DDFLIP_WAIT);
  }
}

}  // namespace

display_driver_rec* dxrgb_open() {
  display_driver_rec* rec = open_common();
  rec->setup_sequence = dxrgb_setup;
  rec->create_frame_buffer = dxrgb_create_buffer;
  rec->show_picture = dxrgb_show;
  return rec;
}

// Leaves create_frame_buffer empty, as dx_show copies from planes it does not own.
display_driver_rec* dx_open() {
  display_driver_rec* rec = open_common();
  rec->setup_sequence = dx_setup;
  rec->show_picture = dx_show;
  return rec;
}
