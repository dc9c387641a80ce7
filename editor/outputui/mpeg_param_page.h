// The MPEG page of the output parameter dialog: the MPEG-1/2 video coding
// (size, aspect, P pictures, bit rate, VBV) and the program-stream
// multiplexing of the VCD, SVCD, DVD, MPEG-1 and MPEG-2 outputs.
#pragma once

#include "outputui/output_param_page.h"

class Cmpegparampage : public Cparampage {
public:
  explicit Cmpegparampage(output_params& params);
  void refresh() override;
  // The size controls for a type row: a free size for MPEG-1 and MPEG-2,
  // the disc's fixed size for VCD, SVCD and DVD.
  void show_type_size(int type_row);

protected:
  void on_change();
  DECLARE_MESSAGE_MAP()
};
