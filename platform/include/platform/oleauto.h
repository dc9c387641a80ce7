// Automation dates: the DATE value and its reading from text.
#pragma once

#include "platform/wintypes.h"

// Days since 1899-12-30 00:00, the time of day as the fraction. Before that
// day the whole part counts back and the fraction still counts forward from
// midnight (1899-12-29 06:00 is -1.25).
using DATE = double;
using LCID = DWORD;

#define LANG_USER_DEFAULT 0x0400u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005u)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)

// Reads a date, a date followed by a time, or a time alone (which is a time
// on 1899-12-30). The text is UTF-8: the layer has no wide strings, so this
// takes the narrow form of the call.
//
// The forms accepted are, in this order, those the locale writes and a fixed
// set: yyyy-mm-dd, yyyy/m/d, m/d/yyyy, d.m.yyyy and yyyy年m月d日, each
// optionally followed by blanks and a time h:mm or h:mm:ss (0-23 hours), or
// h:mm[:ss] AM/PM (1-12 hours). For LANG_USER_DEFAULT and
// LOCALE_SYSTEM_DEFAULT the locale is the environment's (LC_ALL, LC_TIME,
// LANG); any other lcid takes the fixed set alone. Leading and trailing
// blanks are allowed.
//
// S_OK with *out set; DISP_E_TYPEMISMATCH for text that is none of these
// (plain numbers, trailing characters, a day the month does not have, 24:00);
// E_INVALIDARG for a null text or out, or flags other than 0.
HRESULT VarDateFromStr(const char* text, LCID lcid, ULONG flags, DATE* out);
