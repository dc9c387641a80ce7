// The About page, the last tab of the effects window: the library's title
// and icon, the maker's lines, links to the maker's site and mail, and a
// close button for the hosts that show the window on its own.
#pragma once

#include "controls/link_static.h"
#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

// The maker's lines and addresses.
inline constexpr const char* FX_ABOUT_MAKER = "Quvel音效器由Quvel软件工作室开发";
inline constexpr const char* FX_ABOUT_NOTICE = "本软件可免费使用";
inline constexpr const char* FX_ABOUT_WEB_SITE = "https://zarvaudiofx.example/";
inline constexpr const char* FX_ABOUT_MAIL = "mailto:support@zarvaudiofx.example";

class Cfxaboutpage : public Cskindialog {
public:
  explicit Cfxaboutpage(CWnd* parent = nullptr);
  ~Cfxaboutpage() override;

  // Shown in display mode 0 or less only.
  void lay_out_close(int mode);

  Clinkstatic web_link, mail_link;
  Cskinlabel notice, title, maker;
  Cskinbutton close_button;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void on_close();
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};
