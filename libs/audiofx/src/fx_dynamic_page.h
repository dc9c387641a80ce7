// The second parameter page ("音效2"): compressor, reverb, overdrive,
// distortion and noise gate, with the overdrive's tone filter switch.
#pragma once

#include "fx_param_page.h"

class Cfxdynamicpage : public Cfxparampage {
public:
  explicit Cfxdynamicpage(CWnd* parent = nullptr);
  ~Cfxdynamicpage() override;

  Cskinbutton tone_filter;  // "低通有效"

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void refresh_others(const audiofx::mix_params& p) override;
  void on_tone_filter();
  DECLARE_MESSAGE_MAP()
};
