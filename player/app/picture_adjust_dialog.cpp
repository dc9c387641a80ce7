/*
 * Passes slider moves to the MPEG library at once, so the picture changes while the user drags. A
 * derived window supplies its sliders through sliders(), which data exchange, set-up and the
 * scroll handler each call afresh. Confirming sends nothing more, because the last move has
 * already been sent.
 */
#include "app/picture_adjust_dialog.h"

#include "shared/player_bindings.h"
#include "shared/resource.h"

bool send_picture_request(int type, int a, int b, int c) {
  if (g_zarvpsvideo.module == nullptr || g_zarvpsvideo.mpeg_picdo == nullptr) return false;
  g_zarvpsvideo.mpeg_picdo(type, a, b, c);
  return true;
}

// The three windows use the same ids for their buttons.
BEGIN_MESSAGE_MAP(Cpictureadjustdialog, Cskindialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_RGB_CONFIRM, OnOK)
ON_BN_CLICKED(IDC_RGB_GIVE_UP, on_give_up)
END_MESSAGE_MAP()

Cpictureadjustdialog::Cpictureadjustdialog(UINT template_id, int type, int range_max, int neutral)
    : Cskindialog(template_id, nullptr), type_(type), range_max_(range_max), neutral_(neutral) {}

Cpictureadjustdialog::~Cpictureadjustdialog() = default;

void Cpictureadjustdialog::DoDataExchange(CDataExchange* dx) {
  for (const slider_rec& s : sliders()) DDX_Control(dx, int(s.id), *s.slider);
  DDX_Control(dx, IDC_RGB_GIVE_UP, give_up_button);
  DDX_Control(dx, IDC_RGB_CONFIRM, confirm_button);
}

BOOL Cpictureadjustdialog::OnInitDialog() {
  Cskindialog::OnInitDialog();
  set_drag_by_client(TRUE);
  set_background_bitmap(IDB_BACKGROUND);
  for (const slider_rec& s : sliders()) {
    s.slider->SetRange(0, range_max_, FALSE);
    // SetPos raises no scroll message, so opening the window leaves the picture alone until a
    // slider is moved.
    s.slider->SetPos(neutral_);
    s.slider->set_thumb_colour(RGB(255, 255, 0));
    s.slider->set_selection_colour(s.selection);
    s.slider->set_channel_colour(s.channel);
  }
  confirm_button.set_icon(IDI_CONFIRM, 0);
  give_up_button.set_icon(IDI_GIVE_UP, 0);
  for (Cskinbutton* b : {&confirm_button, &give_up_button}) {
    b->offset_colour(0, 30, FALSE);
    b->draw_transparent(TRUE);
  }
  UpdateData(FALSE);
  return TRUE;
}

void Cpictureadjustdialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  int at[3] = {0, 0, 0};
  const std::vector<slider_rec> all = sliders();
  // A slot without a slider stays 0, so a window with two sliders sends 0 as c.
  for (std::size_t i = 0; i < all.size() && i < 3; ++i) at[i] = all[i].slider->GetPos();
  send_picture_request(type_, at[0], at[1], at[2]);
  shown_positions(at);
  Cskindialog::OnHScroll(code, pos, bar);
}

void Cpictureadjustdialog::on_give_up() {
  // Type 0 goes out whatever type_ is. The window then closes through OnOK, as with confirm, so
  // the result of DoModal does not tell the two apart.
  send_picture_request(0, 0, 0, 0);
  OnOK();
}
