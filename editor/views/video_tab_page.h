// The video source page of the main dialog's source tabs: the backdrop on
// which the slots' FLV video source windows are stacked.
#pragma once

#include "views/source_tab_page.h"

class Cvideotabpage : public Csourcetabpage {
public:
  explicit Cvideotabpage(CWnd* parent = nullptr);
};
