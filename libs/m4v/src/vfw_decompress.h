// The Video for Windows decompression calls the engine uses (ICOpen,
// ICLocate, ICSendMessage with the decompress queries, ICDecompress,
// ICClose), on this platform a small stand-in over libavcodec's decoders:
// uncompressed RGB frames are copied, every other FOURCC libavcodec knows
// from AVI files is decoded by it. Output formats: packed YUY2 (16 bits,
// top row first) and 24-bit BI_RGB (B, G, R, bottom row first, rows padded
// to 4 bytes).
#pragma once

#include <cstdint>

#include "platform/wingdi.h"
#include "platform/wintypes.h"

namespace m4v {

struct vfw_codec;
using HIC = vfw_codec*;

constexpr DWORD ICTYPE_VIDEO = 0x63646976;  // "vidc"
constexpr UINT ICMODE_DECOMPRESS = 2;
constexpr UINT ICM_DECOMPRESS_QUERY = 0x4000 + 11;
constexpr UINT ICM_DECOMPRESS_BEGIN = 0x4000 + 12;
constexpr UINT ICM_DECOMPRESS_END = 0x4000 + 14;
constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_ERROR = -100;
constexpr DWORD FOURCC_YUY2 = 0x32595559;  // "YUY2"

HIC ICOpen(DWORD type, DWORD handler, UINT mode);
HIC ICLocate(DWORD type, DWORD handler, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out, UINT mode);
// ICM_DECOMPRESS_QUERY and _BEGIN take (input header, output header); _END none.
LRESULT ICSendMessage(HIC codec, UINT message, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out);
LRESULT ICDecompress(HIC codec, DWORD flags, const BITMAPINFOHEADER* in, const void* data, unsigned len,
                     const BITMAPINFOHEADER* out, void* picture);
LRESULT ICClose(HIC codec);

}  // namespace m4v
