#include "videoedit/fx_edit_links.h"

#include "videoedit/picture_overlay_dlg.h"
#include "videoedit/shape_overlay_dlg.h"
#include "videoedit/shape_values.h"
#include "videoedit/text_overlay_dlg.h"
#include "videoedit/video_fx_dlg.h"
#include "videoedit/video_overlay_dlg.h"

#include <cstring>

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

int fxedit_link::range_source_index() const { return dialog_ ? changed_effect() : -1; }

HWND fxedit_link::window() const { return dialog_ && ::IsWindow(dialog_->m_hWnd) ? dialog_->m_hWnd : nullptr; }

effect_handover fxedit_link::handover() const {
  if (!dialog_) return {};
  effect_handover h = fxedit_handover(*dialog_);
  add_parameters(h);
  return h;
}

void fxedit_link::close() {
  if (!dialog_) return;
  if (::IsWindow(dialog_->m_hWnd)) {
    ::CloseWindow(dialog_->m_hWnd);
    dialog_->DestroyWindow();
  }
  dialog_.reset();
}

namespace {

// The motion, loop and speed bytes of the adjustment, fade, picture and second-video kinds.
void motion_bytes(effect_handover& h, int motion, int loop, int speed) {
  h.bytes[0] = std::uint8_t(motion);
  h.bytes[1] = std::uint8_t(loop);
  h.bytes[2] = std::uint8_t(speed);
}

void params_of(effect_handover& h, int p1, int p2, int p3, int p4) {
  h.params[0] = p1, h.params[1] = p2, h.params[2] = p3, h.params[3] = p4;
}

template <class D>
const D& as(const Cfxeditdlg* d) {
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

class picture_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = as<Cpictureoverlaydlg>(dialog());
    params_of(h, d.param1, d.param2, d.param3, d.param4);
    motion_bytes(h, d.motion_sel, d.loop_flag, d.speed_value);
    h.path = d.picture_path;
    h.bitmap_width = d.work_effect.pic_w;
    h.bitmap_height = d.work_effect.pic_h;
    h.bitmap_mode = std::uint8_t(d.work_effect.reserved_620);
    h.block = d.work_effect.extra;
    h.block_len = d.work_effect.extra != nullptr ? d.work_effect.extra_len : 0;
  }
};

class text_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = as<Ctextoverlaydlg>(dialog());
    params_of(h, d.param_words[0], d.param_words[1], d.param_words[2], d.param_words[3]);
    std::memcpy(h.bytes, d.style_bytes, 4);
    std::memcpy(h.bytes + 4, d.motion_bytes, 4);
    h.font_face = d.font_face;
    h.path = d.overlay_text;
    h.bitmap_width = d.picture_width;
    h.bitmap_height = d.picture_height;
    h.bitmap_mode = 2;
    h.block = d.picture_rows.empty() ? nullptr : d.picture_rows.data();
    h.block_len = int(d.picture_rows.size());
  }
};

class second_video_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = as<Cvideooverlaydlg>(dialog());
    params_of(h, d.param1, d.param2, d.param3, d.param4);
    motion_bytes(h, d.motion_sel, d.loop_flag, d.speed_value);
    h.path = d.source_path;
    // The frame list, for a preview only: entries, not bytes.
    h.block = d.work_effect.extra;
    h.block_len = d.work_effect.extra != nullptr ? d.work_effect.extra_len : 0;
  }
  int changed_effect() const override { return as<Cvideooverlaydlg>(dialog()).target_effect; }
};

// Opens dialog D of link L: the request written, `preload` for a stored
// record, then shown; `shown` acts on the window that exists.
template <class D, class L, class F>
std::unique_ptr<effect_editor_link> open_with(const effect_editor_request& r, F preload, void (*shown)(D&) = nullptr) {
  auto d = std::make_unique<D>();
  fxedit_write_request(*d, r);
  preload(*d);
  if (!fxedit_show(*d)) return nullptr;
  if (shown != nullptr) shown(*d);
  return std::make_unique<L>(std::move(d));
}

}  // namespace

std::unique_ptr<effect_editor_link> open_video_fx_editor(const effect_editor_request& r) {
  return open_with<Cvideofxdlg, video_fx_link>(r, [&r](Cvideofxdlg& d) {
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
    d.colour = shape_colorref_of(r.stored->param4);
    d.line_width = r.stored->param1;
    d.fill_style = r.stored->param2;
    d.colour_effect = r.stored->param3;
  });
}

std::unique_ptr<effect_editor_link> open_picture_editor(const effect_editor_request& r) {
  return open_with<Cpictureoverlaydlg, picture_link>(r, [&r](Cpictureoverlaydlg& d) {
    if (r.stored == nullptr) return;
    d.param1 = r.stored->param1, d.param2 = r.stored->param2, d.param3 = r.stored->param3;
    d.param4 = r.stored->param4;
    d.motion_sel = r.stored->motion;
    d.loop_flag = r.stored->motion_repeat;
    d.speed_value = r.stored->motion_period;
    d.picture_path = r.stored->second_video_path;
  });
}

std::unique_ptr<effect_editor_link> open_text_editor(const effect_editor_request& r) {
  return open_with<Ctextoverlaydlg, text_link>(
      r,
      [&r](Ctextoverlaydlg& d) {
        if (r.stored == nullptr) return;
        const veffect_rec& e = *r.stored;
        d.param_words[0] = e.param1, d.param_words[1] = e.param2, d.param_words[2] = e.param3;
        d.param_words[3] = e.param4;
        std::memcpy(d.style_bytes, &e.motion, 4);
        std::memcpy(d.motion_bytes, &e.motion + 4, 4);
        d.font_face.assign(reinterpret_cast<const char*>(e.reserved_4),
                           strnlen(reinterpret_cast<const char*>(e.reserved_4), sizeof e.reserved_4));
        d.overlay_text.assign(e.second_video_path, strnlen(e.second_video_path, sizeof e.second_video_path));
        // The stored text picture, a private copy.
        if (e.extra != nullptr && e.extra_len > 0) {
          d.picture_width = e.pic_w;
          d.picture_height = e.pic_h;
          const auto* bytes = static_cast<const std::uint8_t*>(e.extra);
          d.picture_rows.assign(bytes, bytes + e.extra_len);
        }
      },
      // The stored picture goes into the text view once the window exists.
      [](Ctextoverlaydlg& d) { d.load_stored_picture(); });
}

std::unique_ptr<effect_editor_link> open_second_video_editor(const effect_editor_request& r) {
  return open_with<Cvideooverlaydlg, second_video_link>(r, [&r](Cvideooverlaydlg& d) {
    if (r.source_path != nullptr) d.source_path = r.source_path;
    if (r.stored == nullptr) return;
    d.target_effect = r.effect_index;
    d.param1 = r.stored->param1, d.param2 = r.stored->param2, d.param3 = r.stored->param3;
    d.param4 = r.stored->param4;
    d.motion_sel = r.stored->motion;
    d.loop_flag = r.stored->motion_repeat;
    d.speed_value = r.stored->motion_period;
  });
}
