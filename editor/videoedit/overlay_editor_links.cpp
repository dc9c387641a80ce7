/*
 * Each opener builds its dialog, writes the request into it, copies in the fields of a stored
 * record if there is one, and shows it. A dialog that was shown moves into a link, which owns it
 * from then on; otherwise the opener returns null and the dialog is destroyed. The link later
 * fills an effect_handover from the dialog's fields. Blocks in that hand-over are borrowed from
 * the dialog, so they must be used before free_working_picture runs or the link goes.
 */
#include "videoedit/overlay_editor_links.h"

#include <cstring>

#include "videoedit/fx_edit_links.h"
#include "videoedit/picture_overlay_dlg.h"
#include "videoedit/picture_overlay_values.h"
#include "videoedit/text_overlay_dlg.h"
#include "videoedit/text_overlay_values.h"
#include "videoedit/video_overlay_dlg.h"

namespace {

// The motion bytes and the four parameters, which the picture and the
// second-video dialogs keep alike: into a hand-over, and from a stored record.
template <class Dialog>
void hand_over_motion(effect_handover& h, const Dialog& d) {
  // Each value keeps only its low eight bits: 300 would arrive as 44. The byte order here has to
  // match the record fields that take_motion reads back.
  h.bytes[0] = std::uint8_t(d.motion_sel);
  h.bytes[1] = std::uint8_t(d.loop_flag);
  h.bytes[2] = std::uint8_t(d.speed_value);
  h.params[0] = d.param1, h.params[1] = d.param2, h.params[2] = d.param3, h.params[3] = d.param4;
}
template <class Dialog>
void take_motion(Dialog& d, const veffect_rec& s) {
  d.param1 = s.param1, d.param2 = s.param2, d.param3 = s.param3, d.param4 = s.param4;
  d.motion_sel = s.motion;
  d.loop_flag = s.motion_repeat;
  d.speed_value = s.motion_period;
}

class picture_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;
  void free_working_picture() override {
    // The const_cast is needed because dialog() gives only const access. The dialogs themselves
    // are created non-const by the openers, so changing them through it is allowed.
    if (dialog() != nullptr) picover_free_extra(const_cast<Cfxeditdlg*>(dialog())->work_effect);
  }

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = static_cast<const Cpictureoverlaydlg&>(*dialog());
    hand_over_motion(h, d);
    h.path = d.picture_path;
    h.bitmap_width = d.work_effect.pic_w;
    h.bitmap_height = d.work_effect.pic_h;
    h.bitmap_mode = 0;
    // Only the pointer is passed on; the bytes stay with the working record.
    h.block = d.work_effect.extra;
    h.block_len = d.work_effect.extra_len;
  }
};

class text_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;
  void free_working_picture() override {
    if (dialog() != nullptr) {
      auto& d = const_cast<Ctextoverlaydlg&>(static_cast<const Ctextoverlaydlg&>(*dialog()));
      // clear alone would keep the capacity, so shrink_to_fit asks for the memory back too.
      d.picture_rows.clear();
      d.picture_rows.shrink_to_fit();
    }
  }

protected:
  void add_parameters(effect_handover& h) const override {
    const auto& d = static_cast<const Ctextoverlaydlg&>(*dialog());
    // The record keeps the face and the text in GBK.
    h.font_face = text_field_of(d.font_face, sizeof veffect_rec::reserved_4);
    // Bytes 0 to 3 carry the style and 4 to 7 the motion, the same split open_text_editor makes
    // when it reads a record.
    std::memcpy(h.bytes, d.style_bytes, 4);
    std::memcpy(h.bytes + 4, d.motion_bytes, 4);
    std::memcpy(h.params, d.param_words, sizeof h.params);
    // The text travels in the path member, because a text record keeps it in second_video_path.
    // The size passed is that field's.
    h.path = text_field_of(d.overlay_text, sizeof veffect_rec::second_video_path);
    h.bitmap_width = d.picture_width;
    h.bitmap_height = d.picture_height;
    h.bitmap_mode = 2;
    // An empty vector may still return a non-null data pointer, so the missing picture is made an
    // explicit null.
    h.block = d.picture_rows.empty() ? nullptr : d.picture_rows.data();
    h.block_len = static_cast<int>(d.picture_rows.size());
  }
};

class second_video_link final : public fxedit_link {
public:
  using fxedit_link::fxedit_link;
  void free_working_picture() override {
    if (dialog() != nullptr)
      const_cast<Cvideooverlaydlg&>(static_cast<const Cvideooverlaydlg&>(*dialog())).free_overlay_frames();
  }

protected:
  // No bitmap size or mode is set here, so those members keep whatever the hand-over already held.
  void add_parameters(effect_handover& h) const override {
    const auto& d = static_cast<const Cvideooverlaydlg&>(*dialog());
    hand_over_motion(h, d);
    h.path = d.source_path;
    h.block = d.work_effect.extra;
    h.block_len = d.work_effect.extra_len;
  }
};

}  // namespace

std::unique_ptr<effect_editor_link> open_picture_editor(const effect_editor_request& r) {
  auto d = std::make_unique<Cpictureoverlaydlg>();
  fxedit_write_request(*d, r);
  if (r.stored != nullptr) {
    take_motion(*d, *r.stored);
    // The path field may be filled to its last byte without a terminator, so the length search is
    // bounded by the field's size.
    d->picture_path.assign(r.stored->second_video_path,
                           strnlen(r.stored->second_video_path, sizeof r.stored->second_video_path));
  }
  if (!fxedit_show(*d)) return nullptr;
  return std::make_unique<picture_link>(std::move(d));
}

std::unique_ptr<effect_editor_link> open_text_editor(const effect_editor_request& r) {
  auto d = std::make_unique<Ctextoverlaydlg>();
  fxedit_write_request(*d, r);
  const veffect_rec* s = r.stored;
  if (s != nullptr) {
    // This relies on eight byte fields lying next to each other in veffect_rec from motion on;
    // moving one of them would break both copies.
    const auto* bytes = &s->motion;  // the eight byte parameters from offset 36
    std::memcpy(d->style_bytes, bytes, 4);
    std::memcpy(d->motion_bytes, bytes + 4, 4);
    d->param_words[0] = s->param1, d->param_words[1] = s->param2;
    d->param_words[2] = s->param3, d->param_words[3] = s->param4;
    d->font_face = text_of_field(reinterpret_cast<const char*>(s->reserved_4), sizeof s->reserved_4);
    d->overlay_text = text_of_field(s->second_video_path, sizeof s->second_video_path);
  }
  if (!fxedit_show(*d)) return nullptr;
  // The stored picture is restored only when it has bytes and a positive size. The rows are
  // copied, so the dialog's buffer does not depend on the record, and load_stored_picture is
  // called once size and rows are both in place.
  if (s != nullptr && s->extra != nullptr && s->extra_len > 0 && s->pic_w > 0 && s->pic_h > 0) {
    d->picture_width = s->pic_w;
    d->picture_height = s->pic_h;
    const auto* rows = static_cast<const std::uint8_t*>(s->extra);
    d->picture_rows.assign(rows, rows + s->extra_len);
    d->load_stored_picture();
  }
  return std::make_unique<text_link>(std::move(d));
}

std::unique_ptr<effect_editor_link> open_second_video_editor(const effect_editor_request& r) {
  auto d = std::make_unique<Cvideooverlaydlg>();
  fxedit_write_request(*d, r);
  // The path comes from the request, not from the stored record as in open_picture_editor.
  if (r.source_path != nullptr) d->source_path = r.source_path;
  if (r.stored != nullptr) { take_motion(*d, *r.stored); }
  if (!fxedit_show(*d)) return nullptr;
  return std::make_unique<second_video_link>(std::move(d));
}
