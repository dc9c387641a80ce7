// The editor's About box: the program icon, the product name and version, a
// notice line, and two links (problem feedback by mail, the upgrade page).
// The main dialog runs it modally from its About button; the close button of
// its caption ends it.
#pragma once

#include "controls/link_static.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

// The two addresses of the links.
inline constexpr const char* ABOUT_UPGRADE_URL = "https://zarvcutter.example/upgrade";
inline constexpr const char* ABOUT_FEEDBACK_URL = "mailto:feedback@zarvcutter.example";
// The notice line under the product name.
inline constexpr const char* ABOUT_NOTICE = "本软件可免费使用，欢迎提出宝贵意见";

class Caboutdlg : public Cskindialog {
public:
  explicit Caboutdlg(CWnd* parent = nullptr);
  ~Caboutdlg() override;

  Clinkstatic upgrade_link;
  Clinkstatic feedback_link;
  Cskinlabel notice_label;
  Cskinlabel product_label;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  skin_button_set* skin_buttons() override { return &buttons_; }
  DECLARE_MESSAGE_MAP()

private:
  skin_button_set buttons_;
};
