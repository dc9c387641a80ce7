// The editor's application object: one global instance, no state of its own.
#pragma once

#include "platform/afxwin.h"

class Ceditorapp : public CWinApp {
public:
  Ceditorapp() : CWinApp("zarvcutter") {}
  BOOL InitInstance() override;
};
