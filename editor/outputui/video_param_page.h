// The video page of the output parameter dialog: the video codec, the
// picture size and how the source fits it, the key-frame spacing and the
// output folder.
#pragma once

#include "outputui/output_param_page.h"

class Cvideoparampage : public Cparampage {
public:
  explicit Cvideoparampage(output_params& params);
  void refresh() override;

protected:
  void on_codec();
  void on_size();
  void on_fit();
  void on_edit();
  void on_choose_folder();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()
};
