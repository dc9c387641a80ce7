// The third parameter page ("音效3"): wah-wah, super bass and vibrato.
#pragma once

#include "fx_param_page.h"

class Cfxfilterpage : public Cfxparampage {
public:
  explicit Cfxfilterpage(CWnd* parent = nullptr);
  ~Cfxfilterpage() override;
};
