// zarvcutter's entry: the application object runs the main dialog modally
// and the program ends when it closes.
#include "app/editor_app.h"

#include "app/editor_resources.h"
#include "app/main_dialog.h"

#include "platform/msgbox.h"

BOOL Ceditorapp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControls();
  editor_register_resources();
  platform_set_app_caption(MAIN_CAPTION);
  Cmaindialog dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
