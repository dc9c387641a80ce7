// The player's own video window (template 182): a popup created hidden at
// start in which the engines that decode pictures themselves show them.
#pragma once

#include "platform/afxwin.h"

#include <atomic>

class Cvideowindow : public CDialog {
public:
  explicit Cvideowindow(CWnd* parent = nullptr);
  ~Cvideowindow() override;

  std::atomic<BYTE> shown{0};  // 1 while an engine uses the window

protected:
  void DoDataExchange(CDataExchange*) override {}
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
