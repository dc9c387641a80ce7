// The small modal dialog that asks for the name of a new equaliser preset:
// it refuses an empty name, a name some preset already has and one the
// preset file cannot hold, and hands an accepted one back.
#pragma once

#include "eq_presets.h"

#include "controls/skin_button.h"
#include "controls/window_skin.h"

#include "platform/afxwin.h"

#include <string>

class Cpresetsavedlg : public CDialog {
public:
  Cpresetsavedlg(const audiofx::eq_preset_table& presets, CWnd* parent = nullptr);
  ~Cpresetsavedlg() override;

  BYTE result_flag = 0;     // 1 once a name was accepted
  std::string result_name;  // the accepted name
  Cskinbutton cancel_button, ok_button;
  CString name_text;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void on_ok();
  void on_cancel();
  DECLARE_MESSAGE_MAP()

private:
  void refuse(const char* text);

  const audiofx::eq_preset_table& presets_;
  skin_button_set caption_;  // the skin's frame and caption, without buttons
};
