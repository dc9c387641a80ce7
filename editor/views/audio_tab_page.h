// The audio source page of the main dialog's source tabs: the backdrop on
// which the slots' audio source windows are stacked.
#pragma once

#include "views/source_tab_page.h"

class Caudiotabpage : public Csourcetabpage {
public:
  explicit Caudiotabpage(CWnd* parent = nullptr);
};
