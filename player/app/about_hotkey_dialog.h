// "关于及热键说明" (template 146): the product and its version, the maker's
// line, the player's hot keys, links to the home page and the support mail
// address, and "返回". The help menu's "关于及热键" runs it modally.
#pragma once

#include "skin/player_skin_frame.h"

#include "controls/link_static.h"
#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"

class Cabouthotkeydialog : public Cskindialog {
public:
  explicit Cabouthotkeydialog(CWnd* parent = nullptr);
  ~Cabouthotkeydialog() override;

  Cskinlabel grab_keys_label;
  Cskinlabel play_keys_label;
  Cskinlabel notice_label;
  Cskinbutton back_button;
  Clinkstatic home_page_link;
  Clinkstatic mail_link;
  Cskinlabel maker_label;
  Cskinlabel title_label;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // The skin's close button ends the window as "返回" does.
  skin_button_set* skin_buttons() override { return skin_frame_.buttons(m_hWnd); }
  DECLARE_MESSAGE_MAP()

private:
  player_skin_frame skin_frame_{player_skin_window::about, [this] { OnOK(); }};
};
