// The common dialogs: open and save file (filters, default extension,
// overwrite prompt), colour and font. On a display they are Qt's dialogs;
// tests queue the user's answers (platform/ui_test_hooks.h), and without a
// display or an answer a dialog is cancelled at once.
#pragma once

#include "platform/afxwin.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CF_SCREENFONTS 0x00000001u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS 0x00000100u

class ZARV_CLASS_EXPORT CFileDialog : public CObject {
public:
  // filter: "描述|*.flv;*.f4v|所有文件(*.*)|*.*||", as MFC takes it.
  CFileDialog(BOOL open, LPCSTR default_ext = nullptr, LPCSTR file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();  // IDOK or IDCANCEL
  CString GetPathName() const { return path_; }
  CString GetFileName() const;
  CString GetFileTitle() const;
  CString GetFileExt() const;
  DWORD m_flags;  // OFN_* (MFC's m_ofn.Flags)

private:
  bool open_;
  CString default_ext_, filter_, path_;
  CWnd* parent_;
};

class ZARV_CLASS_EXPORT CColorDialog : public CObject {
public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr)
      : colour_(initial & 0xFFFFFF), flags_(flags), parent_(parent) {}
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return colour_; }

private:
  COLORREF colour_;
  DWORD flags_;
  CWnd* parent_;
};

class ZARV_CLASS_EXPORT CFontDialog : public CObject {
public:
  explicit CFontDialog(const LOGFONTA* initial = nullptr, DWORD flags = CF_SCREENFONTS, CDC* = nullptr,
                       CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  void GetCurrentFont(LOGFONTA* out) const { *out = font_; }
  CString GetFaceName() const { return CString(font_.lfFaceName); }
  int GetSize() const;  // tenths of a point
  LOGFONTA m_lf;        // the chosen font after IDOK

private:
  LOGFONTA font_;
  CWnd* parent_;
};
