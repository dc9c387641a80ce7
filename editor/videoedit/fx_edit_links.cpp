/*
 * Opens a modeless effect dialog from a request and hands its placement and settings back through
 * a link that owns it. An opener writes the request and any stored settings into the dialog object
 * before the window is created, because dialog initialisation runs inside Create and would miss
 * later values. The link reads the dialog's members when asked, so a hand-over holds what they
 * contain at that moment. Once closed, it answers with empty values.
 */
#include "videoedit/fx_edit_links.h"

#include "videoedit/shape_overlay_dlg.h"
#include "videoedit/shape_values.h"
#include "videoedit/video_fx_dlg.h"

void fxedit_write_request(Cfxeditdlg& d, const effect_editor_request& r) {
  d.owner_hwnd = r.owner;
  d.unit_index = r.unit_index;
  d.slot_index = r.slot_index;
  d.file_index = r.file_index;
  d.source_width = r.source_width;
  d.source_height = r.source_height;
  d.edit_mode = BYTE(r.mode);
  d.effect_kind = r.kind;
  d.place_x = r.x, d.place_y = r.y, d.place_w = r.width, d.place_h = r.height;
  d.range_source_index = r.range_source_index;
  if (r.mode == 1) d.effect_index = r.effect_index;
  if (r.stored != nullptr) {
    d.start_frame = r.stored->start_frame;
    d.end_frame = r.stored->end_frame;
  }
}

bool fxedit_show(Cfxeditdlg& d) {
  if (!d.Create(d.table().template_id)) return false;
  d.SetForegroundWindow();
  // The two flags make the zero position and size ignored; only the stacking order changes.
  d.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  d.ShowWindow(SW_SHOWNORMAL);
  return true;
}

effect_handover fxedit_handover(const Cfxeditdlg& d) {
  effect_handover h;
  h.kind = d.effect_kind;
  h.x = d.place_x, h.y = d.place_y, h.width = d.place_w, h.height = d.place_h;
  h.source_width = d.source_width, h.source_height = d.source_height;
  h.start_frame = d.start_frame, h.end_frame = d.end_frame;
  return h;
}

// The dialog object can outlive its window, so the handle is tested before it is given out.
HWND fxedit_link::window() const { return dialog_ && ::IsWindow(dialog_->m_hWnd) ? dialog_->m_hWnd : nullptr; }

effect_handover fxedit_link::handover() const {
  if (!dialog_) return {};
  effect_handover h = fxedit_handover(*dialog_);
  add_parameters(h);
  return h;
}

void fxedit_link::close() {
  if (!dialog_) return;
  // The window goes first, while the derived dialog object still exists to handle its closing
  // messages. CloseWindow only minimises it; DestroyWindow ends it.
  if (::IsWindow(dialog_->m_hWnd)) {
    ::CloseWindow(dialog_->m_hWnd);
    dialog_->DestroyWindow();
  }
  dialog_.reset();
}

namespace {

// The motion, loop and speed bytes of the adjustment, fade, picture and second-video kinds.
void motion_bytes(effect_handover& h, int motion, int loop, int speed) {
  // Each value is cut to eight bits: 0 to 255 survive, 300 would become 44.
  h.bytes[0] = std::uint8_t(motion);
  h.bytes[1] = std::uint8_t(loop);
  h.bytes[2] = std::uint8_t(speed);
}

void params_of(effect_handover& h, int p1, int p2, int p3, int p4) {
  h.params[0] = p1, h.params[1] = p2, h.params[2] = p3, h.params[3] = p4;
}

template <class D>
const D& as(const Cfxeditdlg* d) {
  // The cast is unchecked: D must be the class the link was opened with, and the dialog must still
  // exist. handover sees to the second by testing for null before it calls add_parameters.
  return static_cast<const D&>(*d);
}

class video_fx_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = as<Cvideofxdlg>(dialog());
    params_of(h, d.param1, d.param2, d.param3, 0);
    motion_bytes(h, d.motion_sel, d.loop_flag, d.speed_value);
  }
};

class shape_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;

protected:
  // The dialog keeps its parameters in its working record, the colour as 0xRRGGBB.
  void add_parameters(effect_handover& h) const override {
    const veffect_rec& w = dialog()->work_effect;
    params_of(h, w.param1, w.param2, w.param3, w.param4);
  }
};

// Opens dialog D of link L: the request written, `preload` for a stored
// record, then shown; `shown` acts on the window that exists.
template <class D, class L, class F>
std::unique_ptr<effect_editor_link> open_with(const effect_editor_request& r, F preload, void (*shown)(D&) = nullptr) {
  auto d = std::make_unique<D>();
  fxedit_write_request(*d, r);
  preload(*d);
  // On failure the dialog object is deleted here and the caller gets null instead of a link.
  if (!fxedit_show(*d)) return nullptr;
  if (shown != nullptr) shown(*d);
  return std::make_unique<L>(std::move(d));
}

}  // namespace

std::unique_ptr<effect_editor_link> open_video_fx_editor(const effect_editor_request& r) {
  return open_with<Cvideofxdlg, video_fx_link>(r, [&r](Cvideofxdlg& d) {
    // Without a stored record the dialog's own initial settings stay.
    if (r.stored == nullptr) return;
    d.param1 = r.stored->param1, d.param2 = r.stored->param2, d.param3 = r.stored->param3;
    d.motion_sel = r.stored->motion;
    d.loop_flag = r.stored->motion_repeat;
    d.speed_value = r.stored->motion_period;
  });
}

std::unique_ptr<effect_editor_link> open_shape_editor(const effect_editor_request& r) {
  return open_with<Cshapeoverlaydlg, shape_link>(r, [&r](Cshapeoverlaydlg& d) {
    if (r.stored == nullptr) return;
    // A stored shape keeps its colour in the fourth parameter, converted on the way in; the other
    // three are copied unchanged.
    d.colour = shape_colorref_of(r.stored->param4);
    d.line_width = r.stored->param1;
    d.fill_style = r.stored->param2;
    d.colour_effect = r.stored->param3;
  });
}
