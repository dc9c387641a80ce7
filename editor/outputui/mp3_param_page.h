// The MP3 page of the output parameter dialog: the MPEG audio version, the
// encoding (constant, variable or average rate) with its rates, and the
// channels of the sound of FLV, AVI, SWF and MPEG outputs.
#pragma once

#include "outputui/output_param_page.h"

class Cmp3parampage : public Cparampage {
public:
  explicit Cmp3parampage(output_params& params);
  void refresh() override;

protected:
  void on_version();
  void on_type();
  void on_lists();
  void on_abr();
  DECLARE_MESSAGE_MAP()
};
