#include "preset_save_dlg.h"

#include "fx_page_style.h"
#include "resource.h"

#include "platform/dialog_template.h"
#include "platform/msgbox.h"

namespace {

using audiofx::preset_name_check;

// The edit takes as many bytes as the longest name the file holds can
// have in UTF-8; the name is measured again in GBK when it is accepted.
constexpr int NAME_LIMIT_BYTES = audiofx::EQ_PRESET_NAME_BYTES * 3 / 2;

const dialog_template_registration PRESET_SAVE_TEMPLATE{
    {IDD_FX_PRESET_SAVE, "音效模式保存", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 217, 89},
    {
        rc::ltext("保存名称", IDC_PRESET_SAVE_LABEL, 12, 24, 40, 12, SS_CENTERIMAGE),
        rc::edittext(IDC_PRESET_SAVE_NAME, 56, 22, 148, 14, ES_AUTOHSCROLL),
        rc::pushbutton("确定", IDC_PRESET_SAVE_OK, 46, 56, 56, 18),
        rc::pushbutton("放弃", IDC_PRESET_SAVE_CANCEL, 116, 56, 56, 18),
    }};

// Message boxes of the dialog carry the library's name.
constexpr const char* LIBRARY_NAME = "zarvaudiofx";

}  // namespace

BEGIN_MESSAGE_MAP(Cpresetsavedlg, CDialog)
ON_BN_CLICKED(IDC_PRESET_SAVE_OK, on_ok)
ON_BN_CLICKED(IDC_PRESET_SAVE_CANCEL, on_cancel)
END_MESSAGE_MAP()

Cpresetsavedlg::Cpresetsavedlg(const audiofx::eq_preset_table& presets, CWnd* parent)
    : CDialog(IDD_FX_PRESET_SAVE, parent), presets_(presets) {
  caption_.hit_close = false;
  // The effects window's caption green: white would vanish in this skin's pale caption.
  caption_.caption_text_colour = 0x009800;
}

Cpresetsavedlg::~Cpresetsavedlg() = default;

void Cpresetsavedlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_PRESET_SAVE_CANCEL, cancel_button);
  DDX_Control(dx, IDC_PRESET_SAVE_OK, ok_button);
  DDX_Text(dx, IDC_PRESET_SAVE_NAME, name_text);
}

BOOL Cpresetsavedlg::OnInitDialog() {
  CDialog::OnInitDialog();
  style_fx_button(ok_button, {IDI_FX_OK, 0, "保存"});
  style_fx_button(cancel_button, {IDI_FX_CLOSE, 0, "返回"});
  SendDlgItemMessage(IDC_PRESET_SAVE_NAME, EM_LIMITTEXT, NAME_LIMIT_BYTES);
  if (CWnd* name = GetDlgItem(IDC_PRESET_SAVE_NAME)) name->SetFocus();
  return FALSE;
}

void Cpresetsavedlg::refuse(const char* text) { MessageBoxA(m_hWnd, text, LIBRARY_NAME, MB_OK); }

void Cpresetsavedlg::on_ok() {
  UpdateData(TRUE);
  const std::string name = name_text.str();
  switch (presets_.check_name(name)) {
    case preset_name_check::empty: refuse("必须输入音效模式名称"); return;
    case preset_name_check::exists: refuse("输入音效模式名称已存在"); return;
    case preset_name_check::too_long: refuse("输入音效模式名称太长"); return;
    case preset_name_check::not_storable: refuse("音效模式名称中有无法保存的文字"); return;
    case preset_name_check::ok: break;
  }
  result_name = name;
  result_flag = 1;
  CDialog::OnOK();
}

void Cpresetsavedlg::on_cancel() {
  result_flag = 0;
  CDialog::OnOK();
}

LRESULT Cpresetsavedlg::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  const LRESULT result = CDialog::DefWindowProc(msg, w, l);
  if (!::IsWindow(m_hWnd) || skin().skin_enabled != 1) return result;
  if (msg == WM_ERASEBKGND) {
    // The skin's background tile under the whole client area.
    skin_tile_background(m_hWnd, CDC::FromHandle(reinterpret_cast<HDC>(w)));
    return TRUE;
  }
  return skin_caption_proc(m_hWnd, msg, w, l, result, caption_);
}
