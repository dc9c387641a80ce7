// The player's About box: the program icon, the product name with its
// version, the maker's line and the button "确定". The system menu's About
// entry opens it modally.
#pragma once

#include "platform/afxwin.h"

class Cplayeraboutdlg : public CDialog {
public:
  explicit Cplayeraboutdlg(CWnd* parent = nullptr);
};
