#include "memory_driver.h"

#include <cstring>

namespace {

int g_rgb_bits = 0;
std::vector<memory_picture> g_pictures;
int g_setups = 0;

// Frame buffers of the RGB variant, owned by the driver.
struct memory_data {
  int width = 0, height = 0, bytes = 0;
  std::vector<std::vector<uint8_t>> buffers;
  int shown = 0;
};

int memory_setup(display_driver_rec* self, const display_setup_args& args, display_setup_result_rec* result) {
  auto* m = static_cast<memory_data*>(self->data);
  m->width = args.width;
  m->height = args.height;
  m->shown = 0;
  ++g_setups;
  result->converter = g_rgb_bits ? yuv2rgb_select(RGB_ORDER_RGB, g_rgb_bits) : nullptr;
  m->bytes = result->converter ? (g_rgb_bits + 7) / 8 : 0;
  self->rgb_bytes = m->bytes;
  // The decoder takes new buffers for the new sequence and forgets the old
  // ones, which are freed here (a stream that changes its picture size over
  // and over keeps one set).
  m->buffers.clear();
  return 0;
}

// Only a buffer of the current set-up is read: the decoder may name a
// buffer of an earlier sequence for display, freed by now.
bool memory_owns(const memory_data& m, const uint8_t* buf) {
  for (const std::vector<uint8_t>& b : m.buffers)
    if (b.data() == buf) return true;
  return false;
}

void memory_create_buffer(display_driver_rec* self, uint8_t* buf[3], void** id) {
  auto* m = static_cast<memory_data*>(self->data);
  m->buffers.emplace_back(static_cast<size_t>(m->width) * m->height * m->bytes);
  buf[0] = m->buffers.back().data();
  buf[1] = buf[2] = nullptr;
  *id = buf[0];
}

void memory_show(display_driver_rec* self, uint8_t* const buf[3], void*) {
  auto* m = static_cast<memory_data*>(self->data);
  if (m->bytes ? !memory_owns(*m, buf[0]) : !frame_has_planes(buf)) return;
  ++m->shown;
  memory_picture pic;
  pic.width = m->width;
  pic.height = m->height;
  if (m->bytes) {
    pic.planes[0].assign(buf[0], buf[0] + static_cast<size_t>(m->width) * m->height * m->bytes);
  } else {
    const size_t luma = static_cast<size_t>(m->width) * m->height;
    pic.planes[0].assign(buf[0], buf[0] + luma);
    pic.planes[1].assign(buf[1], buf[1] + luma / 4);
    pic.planes[2].assign(buf[2], buf[2] + luma / 4);
  }
  g_pictures.push_back(std::move(pic));
}

void memory_close(display_driver_rec* self, const char*) { delete static_cast<memory_data*>(self->data); }

}  // namespace

void memory_driver_set_rgb_bits(int bits) { g_rgb_bits = bits; }
const std::vector<memory_picture>& memory_driver_pictures() { return g_pictures; }
int memory_driver_setups() { return g_setups; }

display_driver_rec* memory_driver_open() {
  g_pictures.clear();
  g_setups = 0;
  auto* d = new display_driver_rec();
  d->setup_sequence = memory_setup;
  d->show_picture = memory_show;
  d->close_driver = memory_close;
  d->data = new memory_data();
  if (g_rgb_bits) d->create_frame_buffer = memory_create_buffer;
  return d;
}
