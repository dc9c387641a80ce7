// DirectDraw 7, as far as the system's video windows use it: the primary
// surface with a clipper bound to a window, off-screen RGB surfaces in system
// memory, and overlay surfaces in YUY2, UYVY or YV12 that UpdateOverlay and
// Flip present into the clipper's window, stretched to the destination
// rectangle and, with a destination colour key, only where the window shows
// the key colour. The overlay's colours are converted to the window's
// pixels here (BT.601, video range, as an overlay shows them).
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <cstdint>

using HRESULT = std::int32_t;

#define DD_OK 0
#define DDERR_GENERIC static_cast<HRESULT>(0x80004005u)
#define DDERR_INVALIDPARAMS static_cast<HRESULT>(0x80070057u)
#define DDERR_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define DDERR_UNSUPPORTED static_cast<HRESULT>(0x80004001u)
#define DDERR_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define DDERR_INVALIDPIXELFORMAT static_cast<HRESULT>(0x88760091u)
#define DDERR_INVALIDCAPS static_cast<HRESULT>(0x88760064u)
#define DDERR_INVALIDRECT static_cast<HRESULT>(0x88760096u)
#define DDERR_NOCLIPPERATTACHED static_cast<HRESULT>(0x88760250u)
#define DDERR_NOTAOVERLAYSURFACE static_cast<HRESULT>(0x88760244u)
#define DDERR_NOTFLIPPABLE static_cast<HRESULT>(0x88760246u)
#define DDERR_NOTLOCKED static_cast<HRESULT>(0x88760270u)
#define DDERR_SURFACEBUSY static_cast<HRESULT>(0x887601AEu)
#define DDERR_CANTCREATEDC static_cast<HRESULT>(0x88760277u)
#define DDERR_NOTFOUND static_cast<HRESULT>(0x887600FFu)

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2, Data3;
  std::uint8_t Data4[8];
};
using REFIID = const GUID&;
extern const GUID IID_IDirectDraw7;
extern const GUID IID_IDirectDraw2;

constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// ---- records ----------------------------------------------------------------
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_BACKBUFFERCOUNT 0x00000020u
#define DDSD_LPSURFACE 0x00000800u
#define DDSD_PIXELFORMAT 0x00001000u

#define DDSCAPS_BACKBUFFER 0x00000004u
#define DDSCAPS_COMPLEX 0x00000008u
#define DDSCAPS_FLIP 0x00000010u
#define DDSCAPS_FRONTBUFFER 0x00000020u
#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
#define DDSCAPS_OVERLAY 0x00000080u
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_VIDEOMEMORY 0x00004000u

#define DDPF_FOURCC 0x00000004u
#define DDPF_RGB 0x00000040u

struct DDPIXELFORMAT {
  DWORD dwSize = 32;
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0;
  DWORD dwGBitMask = 0;
  DWORD dwBBitMask = 0;
  DWORD dwRGBAlphaBitMask = 0;
};

struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCaps3 = 0;
  DWORD dwCaps4 = 0;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = 124;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwRefreshRate = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  void* lpSurface = nullptr;
  DDCOLORKEY ddckCKDestOverlay, ddckCKDestBlt, ddckCKSrcOverlay, ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage = 0;
};
// The older interfaces of the program-stream library take the same record.
using DDSURFACEDESC = DDSURFACEDESC2;
using DDSCAPS = DDSCAPS2;

#define DDCAPS_ALIGNSIZEDEST 0x00000004u
#define DDCAPS_ALIGNSIZESRC 0x00000010u
#define DDCAPS_OVERLAY 0x00000800u
#define DDCAPS_OVERLAYFOURCC 0x00002000u
#define DDCAPS_OVERLAYSTRETCH 0x00004000u
#define DDCAPS_BLTSTRETCH 0x00000200u
#define DDCAPS_COLORKEY 0x00400000u
#define DDCKEYCAPS_DESTOVERLAY 0x00000200u

struct DDCAPS {
  DWORD dwSize = 380;
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCKeyCaps = 0;
  DWORD dwFXCaps = 0;
  DWORD dwFXAlphaCaps = 0;
  DWORD dwPalCaps = 0;
  DWORD dwSVCaps = 0;
  DWORD dwVidMemTotal = 0;
  DWORD dwVidMemFree = 0;
  DWORD dwMaxVisibleOverlays = 0;
  DWORD dwCurrVisibleOverlays = 0;
  DWORD dwNumFourCCCodes = 0;
  DWORD dwAlignBoundarySrc = 0;
  DWORD dwAlignSizeSrc = 0;
  DWORD dwAlignBoundaryDest = 0;
  DWORD dwAlignSizeDest = 0;
  DWORD dwAlignStrideAlign = 0;
  DWORD dwMinOverlayStretch = 0;
  DWORD dwMaxOverlayStretch = 0;
};

#define DDOVER_HIDE 0x00000200u
#define DDOVER_KEYDEST 0x00000400u
#define DDOVER_KEYDESTOVERRIDE 0x00000800u
#define DDOVER_SHOW 0x00004000u
#define DDOVER_DDFX 0x00080000u

struct DDOVERLAYFX {
  DWORD dwSize = 56;
  DWORD dwAlphaEdgeBlendBitDepth = 0;
  DWORD dwAlphaEdgeBlend = 0;
  DWORD dwReserved = 0;
  DWORD dwAlphaDestConstBitDepth = 0;
  DWORD dwAlphaDestConst = 0;
  DWORD dwAlphaSrcConstBitDepth = 0;
  DWORD dwAlphaSrcConst = 0;
  DDCOLORKEY dckDestColorkey;
  DDCOLORKEY dckSrcColorkey;
  DWORD dwDDFX = 0;
  DWORD dwFlags = 0;
};

#define DDBLT_COLORFILL 0x00000400u
#define DDBLT_WAIT 0x01000000u

struct DDBLTFX {
  DWORD dwSize = 100;
  DWORD dwFillColor = 0;
};

#define DDLOCK_WAIT 0x00000001u
#define DDLOCK_WRITEONLY 0x00000020u
#define DDFLIP_WAIT 0x00000001u

#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_NORMAL 0x00000008u
#define DDSCL_EXCLUSIVE 0x00000010u

// ---- interfaces -------------------------------------------------------------------
// Reference counted: Release returns the count left and frees at zero.

class IDirectDrawClipper {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
  virtual HRESULT GetHWnd(HWND* hwnd) = 0;

protected:
  virtual ~IDirectDrawClipper() = default;
};

class IDirectDrawSurface7 {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) = 0;
  // Overlays only: shows the source part of this surface in the destination
  // rectangle (screen coordinates) of the primary surface's window.
  virtual HRESULT UpdateOverlay(RECT* src, IDirectDrawSurface7* primary, RECT* dst, DWORD flags, DDOVERLAYFX* fx) = 0;
  // Front buffers of flipping overlays: the back buffer becomes visible.
  virtual HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
  // Copies (stretching) from src, or fills with DDBLT_COLORFILL; onto the
  // primary surface the destination is in screen coordinates.
  virtual HRESULT Blt(RECT* dst, IDirectDrawSurface7* src, RECT* src_rect, DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;  // RGB surfaces only
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Restore() = 0;

protected:
  virtual ~IDirectDrawSurface7() = default;
};
using IDirectDrawSurface2 = IDirectDrawSurface7;
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;

class IDirectDraw7 {
public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;

protected:
  virtual ~IDirectDraw7() = default;
};
using IDirectDraw2 = IDirectDraw7;
using IDirectDraw = IDirectDraw7;
using LPDIRECTDRAW7 = IDirectDraw7*;

HRESULT DirectDrawCreateEx(GUID* device, void** out, REFIID iid, void* outer);
HRESULT DirectDrawCreate(GUID* device, IDirectDraw** out, void* outer);
