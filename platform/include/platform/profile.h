// Private-profile settings files ("zarvopts.ini"): [section] and key=value
// lines, with the file's text in GBK on disk and UTF-8 in memory.
#pragma once

#include "platform/wintypes.h"

// Copies the value of section/key (or `fallback` when the file, the section or
// the key is missing) into buffer, cut to size-1 bytes at a character
// boundary and zero-terminated. Returns the number of bytes copied.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR path);
// The value read as a decimal integer (leading digits, an optional sign), or
// `fallback` when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT fallback, LPCSTR path);
// Sets section/key to value, creating the file, the section or the key; a
// null value removes the key, a null key the whole section. FALSE when the
// file cannot be written or the text cannot be held in GBK.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path);
