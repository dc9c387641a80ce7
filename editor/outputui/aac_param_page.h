// The AAC page of the output parameter dialog: the AAC sound of MP4 outputs
// and the AMR-NB mode of 3GP outputs.
#pragma once

#include "outputui/output_param_page.h"

class Caacparampage : public Cparampage {
public:
  explicit Caacparampage(output_params& params);
  void refresh() override;

protected:
  void on_lists();
  DECLARE_MESSAGE_MAP()
};
