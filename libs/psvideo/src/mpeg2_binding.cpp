#include "mpeg2_binding.h"

#include <cstddef>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace {

// The decoder's convert call asks for the private state's size first and
// then starts the converter in that state; our converters answer the same
// two questions through their set-up function. The decoder's start call
// passes the picture instead of its structure, so the converter's own start
// operation is kept behind its state and called from here.
constexpr size_t align_up(size_t n) { return (n + alignof(void*) - 1) / alignof(void*) * alignof(void*); }

struct start_hook {
  void (*start)(void* id, uint8_t* const* dest, int structure);
};

start_hook* hook_of(void* id, unsigned own_size) {
  return reinterpret_cast<start_hook*>(static_cast<char*>(id) + align_up(own_size));
}

// The converter's own state size, as its set-up reports it without a state.
unsigned own_state_size(convert_setup_fn setup, const mpeg2_sequence_t* seq, uint32_t accel) {
  convert_desc probe;
  setup(static_cast<int>(seq->width), static_cast<int>(seq->height), accel, nullptr, &probe);
  return probe.id_size;
}

void adapted_start(void* id, const mpeg2_fbuf_t* fbuf, const mpeg2_picture_t* picture, const mpeg2_gop_t*);

// One adapted converter is installed at a time (one stream per process);
// the state size of the installed one is remembered for the start hook.
unsigned g_own_size = 0;

int adapted_convert(int stage, void* id, const mpeg2_sequence_t* seq, int, uint32_t accel, void* arg,
                    mpeg2_convert_init_t* result) {
  auto setup = reinterpret_cast<convert_setup_fn>(arg);
  const unsigned own = own_state_size(setup, seq, accel);
  if (stage == MPEG2_CONVERT_SET) {
    result->id_size = static_cast<unsigned>(align_up(own) + sizeof(start_hook));
    return 0;
  }
  if (stage != MPEG2_CONVERT_START) return 0;  // the converters keep the decoder's stride
  convert_desc desc;
  desc.id = id;
  setup(static_cast<int>(seq->width), static_cast<int>(seq->height), accel, nullptr, &desc);
  g_own_size = own;
  hook_of(id, own)->start = desc.start;
  result->id_size = static_cast<unsigned>(align_up(own) + sizeof(start_hook));
  for (int i = 0; i < 3; ++i) result->buf_size[i] = desc.buf_size[i];
  result->start = adapted_start;
  result->copy = desc.copy;
  return 0;
}

void adapted_start(void* id, const mpeg2_fbuf_t* fbuf, const mpeg2_picture_t* picture, const mpeg2_gop_t*) {
  int structure = PICTURE_FRAME;
  if (picture->nb_fields == 1)
    structure = (picture->flags & PIC_FLAG_TOP_FIELD_FIRST) ? PICTURE_TOP_FIELD : PICTURE_BOTTOM_FIELD;
  hook_of(id, g_own_size)->start(id, fbuf->buf, structure);
}

video_frame_buffer frame_of(const mpeg2_fbuf_t* f) {
  video_frame_buffer out{};
  if (f == nullptr) return out;
  for (int i = 0; i < 3; ++i) out.buf[i] = f->buf[i];
  out.id = f->id;
  return out;
}

}  // namespace

mpeg2dec_s* video_decoder_create() { return mpeg2_init(); }

void video_decoder_close(mpeg2dec_s* dec) {
  if (dec) mpeg2_close(dec);
}

void video_buffer(mpeg2dec_s* dec, const uint8_t* start, const uint8_t* end) {
  // The decoder only reads the range; its interface predates const.
  mpeg2_buffer(dec, const_cast<uint8_t*>(start), const_cast<uint8_t*>(end));
}

int video_parse(mpeg2dec_s* dec) {
  switch (mpeg2_parse(dec)) {
    case STATE_BUFFER: return VIDEO_NEED_DATA;
    case STATE_SEQUENCE: return VIDEO_SEQUENCE;
    case STATE_SEQUENCE_REPEATED:
    case STATE_SEQUENCE_MODIFIED: return VIDEO_SEQUENCE_REPEATED;
    case STATE_GOP: return VIDEO_GOP;
    case STATE_PICTURE: return VIDEO_PICTURE;
    case STATE_SLICE_1ST: return VIDEO_SLICE_1ST;
    case STATE_PICTURE_2ND: return VIDEO_PICTURE_2ND;
    case STATE_SLICE: return VIDEO_SLICE;
    case STATE_END:
    case STATE_INVALID_END: return VIDEO_END;
    default: return VIDEO_INVALID;
  }
}

video_info video_get_info(mpeg2dec_s* dec) {
  const mpeg2_info_t* info = mpeg2_info(dec);
  video_info out;
  if (info->sequence) {
    out.width = static_cast<int>(info->sequence->width);
    out.height = static_cast<int>(info->sequence->height);
    out.frame_period = info->sequence->frame_period;
  }
  out.current = frame_of(info->current_fbuf);
  out.has_display = info->display_fbuf != nullptr;
  out.display = frame_of(info->display_fbuf);
  if (const mpeg2_picture_t* p = info->display_picture) {
    out.display_coding_type = static_cast<int>(p->flags & 3);
    out.display_tagged = (p->flags & PIC_FLAG_TAGS) != 0;
    out.display_pts = p->tag;
    out.display_fields = static_cast<int>(p->nb_fields);
  }
  out.has_discard = info->discard_fbuf != nullptr;
  out.discard = frame_of(info->discard_fbuf);
  return out;
}

void video_pts(mpeg2dec_s* dec, uint32_t pts) { mpeg2_tag_picture(dec, pts, 0); }

void video_convert(mpeg2dec_s* dec, convert_setup_fn setup) {
  mpeg2_convert(dec, adapted_convert, reinterpret_cast<void*>(setup));
}

void video_custom_fbuf(mpeg2dec_s* dec, int custom) { mpeg2_custom_fbuf(dec, custom); }

void video_set_buf(mpeg2dec_s* dec, uint8_t* buf[3], void* id) { mpeg2_set_buf(dec, buf, id); }
