// Dialog templates written in the dialog's own .cpp, in the shape of an .rc
// file's DIALOG block: a head line (id, caption, style, place and size in
// dialog units, font) and one row per control. One object at namespace
// scope registers the template when the program starts:
//
//   const dialog_template_registration ABOUT_TEMPLATE{
//       {IDD_ABOUT, "关于", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 229, 101},
//       {
//           rc::icon(IDI_MAINFRAME, IDC_STATIC, 23, 15, 20, 20),
//           rc::ctext("产品名称", IDC_ABOUT_PRODUCT, 52, 17, 151, 20, SS_CENTERIMAGE),
//           rc::defpushbutton("确定", IDOK, 90, 80, 50, 14),
//       }};
//
// The rows take the .rc statements' arguments in their order; a style given
// to a row is added to the statement's own default style, as rc does.
// Because the registration lives in the same file as the dialog class, it
// is linked (and run) whenever the class is.
#pragma once

#include "platform/afxwin.h"

#include <initializer_list>

// The id of controls nobody addresses (labels, frames, icons).
#define IDC_STATIC (-1)

// The DIALOG line: id, caption, style, x, y, cx, cy (dialog units) and the font.
struct dialog_head {
  UINT id = 0;
  const char* caption = "";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  int x = 0, y = 0, cx = 0, cy = 0;
  const char* font = "宋体";
  int point_size = 9;
  DWORD ex_style = 0;
};

// The control statements of an .rc DIALOG block.
namespace rc {

// CONTROL text, id, class, style, x, y, cx, cy[, ex_style]: the style as given.
constexpr DIALOG_CONTROL control(const char* text, UINT id, const char* class_name, DWORD style, int x, int y, int cx,
                                 int cy, DWORD ex_style = 0) {
  return DIALOG_CONTROL{class_name, text, id, style, x, y, cx, cy, ex_style};
}

// Statics.
constexpr DIALOG_CONTROL ltext(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Static", SS_LEFT | WS_GROUP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL ctext(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Static", SS_CENTER | WS_GROUP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL rtext(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Static", SS_RIGHT | WS_GROUP | style, x, y, cx, cy);
}
// A static showing the image resource image_id; `type` is SS_ICON or SS_BITMAP.
constexpr DIALOG_CONTROL image(DWORD type, UINT image_id, UINT id, int x, int y, int cx, int cy, DWORD style) {
  DIALOG_CONTROL c = control("", id, "Static", type | style, x, y, cx, cy);
  c.image_id = image_id;
  return c;
}
// ICON icon_id, id, x, y[, cx, cy]: a static showing icon resource icon_id.
constexpr DIALOG_CONTROL icon(UINT icon_id, UINT id, int x, int y, int cx = 0, int cy = 0, DWORD style = 0) {
  return image(SS_ICON, icon_id, id, x, y, cx, cy, style);
}
// A static showing bitmap resource bitmap_id (CONTROL with SS_BITMAP).
constexpr DIALOG_CONTROL bitmap(UINT bitmap_id, UINT id, int x, int y, int cx = 0, int cy = 0, DWORD style = 0) {
  return image(SS_BITMAP, bitmap_id, id, x, y, cx, cy, style);
}

// Buttons.
constexpr DIALOG_CONTROL pushbutton(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Button", BS_PUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL defpushbutton(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL autocheckbox(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Button", BS_AUTOCHECKBOX | WS_TABSTOP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL autoradiobutton(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Button", BS_AUTORADIOBUTTON | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL groupbox(const char* text, UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control(text, id, "Button", BS_GROUPBOX | style, x, y, cx, cy);
}

// Edits and lists.
constexpr DIALOG_CONTROL edittext(UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control("", id, "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP | style, x, y, cx, cy);
}
// COMBOBOX: cy is the height of the dropped list, as in rc.
constexpr DIALOG_CONTROL combobox(UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control("", id, "ComboBox", WS_TABSTOP | style, x, y, cx, cy);
}
constexpr DIALOG_CONTROL listbox(UINT id, int x, int y, int cx, int cy, DWORD style = 0) {
  return control("", id, "ListBox", LBS_NOTIFY | WS_BORDER | style, x, y, cx, cy);
}

}  // namespace rc

// The template of head and rows, as the platform keeps it.
DIALOG_TEMPLATE platform_make_dialog_template(const dialog_head& head, std::initializer_list<DIALOG_CONTROL> rows);

// Registers a template once per id: false (and nothing registered) when
// another definition already took the id, so that two windows written in
// parallel cannot silently replace each other's template.
bool platform_define_dialog_template(const dialog_head& head, std::initializer_list<DIALOG_CONTROL> rows);
// Takes a defined template away again, so that the id may be defined anew.
void platform_undefine_dialog_template(UINT id);

// The registration object of a template: defines it at start-up, and ends
// the program with a message naming the id when the id is defined twice.
// A library that is unloaded takes its templates with it (their texts live
// in the library), so that loading it again defines them afresh.
class ZARV_CLASS_EXPORT dialog_template_registration {
public:
  dialog_template_registration(const dialog_head& head, std::initializer_list<DIALOG_CONTROL> rows);
  ~dialog_template_registration();
  dialog_template_registration(const dialog_template_registration&) = delete;
  dialog_template_registration& operator=(const dialog_template_registration&) = delete;

private:
  UINT id_;
};
