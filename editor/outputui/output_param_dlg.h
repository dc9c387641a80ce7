// The output parameter dialog: the output type and every encoder parameter
// of renders and conversions, on four pages (video, MP3, AAC/AMR, MPEG).
// The pages edit a working copy; only "确认" puts it into the output
// settings and the settings file, and a page that refuses its values keeps
// the dialog open with the settings unchanged. "放弃" and the caption's
// close button change nothing.
#pragma once

#include "outputui/aac_param_page.h"
#include "outputui/mp3_param_page.h"
#include "outputui/mpeg_param_page.h"
#include "engine/output_params.h"
#include "outputui/video_param_page.h"

#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_label.h"
#include "controls/tab_control.h"

class Coutputparamdialog : public Cskindialog {
public:
  explicit Coutputparamdialog(CWnd* parent = nullptr);
  ~Coutputparamdialog() override;

  output_params params;  // the working values
  Cvideoparampage video_page;
  Cmp3parampage mp3_page;
  Caacparampage aac_page;
  Cmpegparampage mpeg_page;
  Cskinlabel type_label;       // 1007
  Cskinbutton confirm_button;  // 1003
  Cskinbutton give_up_button;  // 1002
  CBaseTabCtrl tabs;           // 1000
  int confirmed = 0;
  char summary[512] = {};

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void on_type_change();
  void on_confirm();
  void on_give_up();
  DECLARE_MESSAGE_MAP()
};
