// Registry reads. The system reads only the shell folders of the Explorer
// key ("Shell Folders" and "User Shell Folders" below HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER): they are answered from the user's XDG folders, the
// common and the user's values alike (a program's links are the user's):
//   "Desktop", "Common Desktop"     the desktop folder (XDG_DESKTOP_DIR)
//   "Programs", "Common Programs"   the applications folder ($XDG_DATA_HOME/applications)
//   "Templates", "Common Templates" the templates folder (XDG_TEMPLATES_DIR)
// Every other key is missing. Nothing is ever written.
#pragma once

#include "platform/wintypes.h"

#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_READ 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_SZ 1u
#define ERROR_MORE_DATA 234u

// ERROR_SUCCESS and the opened key in *result, or ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result);
// A REG_SZ value with its terminating zero; ERROR_MORE_DATA (and the size
// needed in *size) when the buffer is too small; ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// The user's folders that the shell-folder values name, without a trailing '/'.
enum class xdg_folder { desktop, applications, templates };
std::string platform_xdg_folder(xdg_folder which);
