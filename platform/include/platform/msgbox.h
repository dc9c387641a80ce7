// Message boxes. Every box is recorded (text, caption, style). A queued
// answer answers it without showing anything; otherwise it is a real modal
// box when the UI runs on a display, and the box's default answer (IDOK, or
// IDYES for Yes/No boxes) without one (no UI, Qt's offscreen platform).
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

struct HWND__;
using HWND = HWND__*;

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONSTOP MB_ICONERROR
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_DEFBUTTON2 0x00000100u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_TOPMOST 0x00040000u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// MFC's form: captioned with the application's name (platform_set_app_caption).
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);
void platform_set_app_caption(const char* caption);

namespace msgbox_record {
struct entry {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
std::vector<entry> shown();  // every box since the last clear, oldest first
void clear();
void queue_answer(int answer);  // the answer of the next box
}  // namespace msgbox_record
