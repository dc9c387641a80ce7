// The first parameter page ("音效1"): echo, pitch shifter, flanger, chorus,
// phaser and amplitude modulation.
#pragma once

#include "fx_param_page.h"

class Cfxdelaypage : public Cfxparampage {
public:
  explicit Cfxdelaypage(CWnd* parent = nullptr);
  ~Cfxdelaypage() override;

  CComboBox waveform;  // the amplitude modulation's "调幅类别"

protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void refresh_others(const audiofx::mix_params& p) override;
  void on_waveform();
  void on_echo_delay_released(NMHDR* header, LRESULT* result);
  void on_pitch_released(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};
