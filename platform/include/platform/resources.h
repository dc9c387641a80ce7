// Resources by number. The programs' original resource files do not exist:
// each program registers its bitmaps, icons, cursors and strings (built in
// code or read from files under its resources folder) before it uses them,
// and the Load* calls find them by number. Menus: platform_register_menu.
#pragma once

#include "platform/wingdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Resource types by number.
#define RT_BITMAP MAKEINTRESOURCEA(2)

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_DEFAULTCOLOR 0x0000u
#define LR_LOADFROMFILE 0x0010u
#define LR_CREATEDIBSECTION 0x2000u
#define LR_DEFAULTSIZE 0x0040u
#define LR_SHARED 0x8000u

// Standard cursors (LoadCursor with a null instance).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// The message boxes' pictures (LoadIcon with a null instance), 32 x 32.
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_INFORMATION IDI_ASTERISK

// An icon of size x size pixels from its colours (0x00RRGGBB, rows top
// down); a pixel whose see_through flag is set shows what lies behind it.
HICON platform_make_icon(int size, const std::uint32_t* colours, const bool* see_through);

using platform_bitmap_builder = HBITMAP (*)();
using platform_icon_builder = HICON (*)();
void platform_register_bitmap(UINT id, platform_bitmap_builder build);
void platform_register_bitmap_file(UINT id, const char* bmp_path);
void platform_register_icon(UINT id, platform_icon_builder build);  // icons and cursors
void platform_register_string(UINT id, const char* text);
// The bytes of a resource as a program's resource section holds them (a
// bitmap: a packed DIB, header, colour table and pixels), by the module
// (null: the program's own), the type (a number such as RT_BITMAP, or a
// name) and the id. Registering again replaces the bytes.
void platform_register_resource(HINSTANCE module, LPCSTR type, UINT id, std::vector<BYTE> data);
// The registered bytes, or null when there are none; they stay in place
// until the resource is registered again.
const std::vector<BYTE>* platform_find_resource(HINSTANCE module, LPCSTR type, UINT id);
// A toolbar: bitmap resource `bitmap_id` holds one picture per button, side
// by side in button order; `command_ids` are the buttons' commands, 0 for a
// separator (which has no picture). The pictures' size is the user's choice
// (BCMenu::SetIconSize).
void platform_register_toolbar(UINT id, UINT bitmap_id, std::vector<UINT> command_ids);

// A .bmp file (1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields,
// bottom-up or top-down) as a DIB section of its depth; null for a missing,
// truncated or malformed file.
HBITMAP platform_load_bmp_file(const char* path);
// The same of a .bmp file's bytes in memory.
HBITMAP platform_load_bmp(const BYTE* file, std::size_t size);

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR id);
HICON LoadIconA(HINSTANCE instance, LPCSTR id);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR id);
// A bitmap, icon or cursor by number, or a .bmp file with LR_LOADFROMFILE.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// The string's bytes (UTF-8, cut to the buffer); 0 when there is none.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// The cursor shown over the window under the mouse; the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
#define LoadBitmap LoadBitmapA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadImage LoadImageA
#define LoadString LoadStringA
