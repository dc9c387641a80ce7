// The driver table and the drivers that draw nothing on a screen: the null
// family, the picture-file family and the memory driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display_driver.h"
#include "dx_drivers.h"
#include "memory_driver.h"

namespace {

// ---- null family ----------------------------------------------------------

int null_setup(display_driver_rec*, const display_setup_args&, display_setup_result_rec* result) {
  result->converter = nullptr;
  return 0;
}

// Pictures are decoded in full and then dropped here, without a look at the planes.
void null_show(display_driver_rec*, uint8_t* const*, void*) {}

// A converter that asks for no output buffers and writes nothing: the
// decoder still decodes every slice.
void nullslice_start(void*, uint8_t* const*, int) {}
void nullslice_copy(void*, uint8_t* const*, unsigned) {}
void nullslice_setup(int, int, uint32_t, void*, convert_desc* desc) {
  desc->id_size = 0;
  desc->buf_size[0] = desc->buf_size[1] = desc->buf_size[2] = 0;
  // Both slots need a function even though nothing is written: the start operation is called later
  // without a null check.
  desc->start = nullslice_start;
  desc->copy = nullslice_copy;
}

int nullslice_driver_setup(display_driver_rec*, const display_setup_args&, display_setup_result_rec* result) {
  result->converter = nullslice_setup;
  return 0;
}

// The depth is a template argument because setup_sequence is a plain function pointer with no room
// for one, so each depth gets its own function.
template <int Bits>
int nullrgb_setup(display_driver_rec*, const display_setup_args&, display_setup_result_rec* result) {
  result->converter = yuv2rgb_select(RGB_ORDER_RGB, Bits);
  return 0;
}

// The slots not set here stay null and are not called. A driver with data of its own adds the data
// and a close_driver afterwards, as pgm_open_kind does.
display_driver_rec* open_with(int (*setup)(display_driver_rec*, const display_setup_args&, display_setup_result_rec*),
                              void (*show)(display_driver_rec*, uint8_t* const*, void*)) {
  auto* d = new display_driver_rec();
  d->setup_sequence = setup;
  d->show_picture = show;
  return d;
}

display_driver_rec* null_open() { return open_with(null_setup, null_show); }
display_driver_rec* nullslice_open() { return open_with(nullslice_driver_setup, null_show); }
display_driver_rec* nullrgb16_open() { return open_with(nullrgb_setup<16>, null_show); }
display_driver_rec* nullrgb32_open() { return open_with(nullrgb_setup<32>, null_show); }

// ---- picture files: one grey picture of width x height x 3 / 2 ------------

enum PGM_KIND { PGM_FILE, PGM_PIPE, PGM_MD5 };

// Made by pgm_open_kind, owned by the driver record through its data pointer and freed in
// pgm_close.
struct pgm_data {
  PGM_KIND kind;
  int width = 0, height = 0, counter = 0;
  std::string header;
};

// Runs again for a new sequence: size and header are replaced, but the counter goes on, so later
// pictures do not overwrite earlier files.
int pgm_setup(display_driver_rec* self, const display_setup_args& args, display_setup_result_rec* result) {
  auto* p = static_cast<pgm_data*>(self->data);
  p->width = args.width;
  p->height = args.height;
  char header[64];
  // The grey picture is half as high again as the video, to hold the chroma below the luma: 720 x
  // 576 gives the header size 720 x 864.
  std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", args.width, args.height * 3 / 2);
  p->header = header;
  result->converter = nullptr;
  return 0;
}

void pgm_write(const pgm_data& p, uint8_t* const buf[3], FILE* out) {
  std::fwrite(p.header.data(), 1, p.header.size(), out);
  for (int y = 0; y < p.height; ++y) std::fwrite(buf[0] + static_cast<size_t>(y) * p.width, 1, p.width, out);
  const int cw = p.width / 2;
  // Each output row holds a U row on the left and a V row on the right: at width 720 that is 360 +
  // 360 bytes, a full grey row.
  for (int y = 0; y < p.height / 2; ++y) {
    std::fwrite(buf[1] + static_cast<size_t>(y) * cw, 1, cw, out);
    std::fwrite(buf[2] + static_cast<size_t>(y) * cw, 1, cw, out);
  }
}

void pgm_show(display_driver_rec* self, uint8_t* const buf[3], void*) {
  auto* p = static_cast<pgm_data*>(self->data);
  if (!frame_has_planes(buf)) return;
  if (p->kind == PGM_PIPE) {
    // Pictures follow each other on standard output, each with its own header; the counter is not
    // used.
    pgm_write(*p, buf, stdout);
    return;
  }
  char file[32];
  // The number is used up before the file is opened, so a picture that can't be written leaves a
  // gap in the numbering.
  std::snprintf(file, sizeof file, "%d.pgm", p->counter++);
  const std::string name = file;
  FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return;
  pgm_write(*p, buf, out);
  // Must come before md5sum runs: closing flushes the buffered bytes that the other process is to
  // read.
  std::fclose(out);
  if (p->kind == PGM_MD5) {
    const std::string command = "md5sum -b " + name;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "md5sum failed on %s\n", name.c_str());
    std::remove(name.c_str());
  }
}

void pgm_close(display_driver_rec* self, const char*) { delete static_cast<pgm_data*>(self->data); }

display_driver_rec* pgm_open_kind(PGM_KIND kind) {
  auto* d = open_with(pgm_setup, pgm_show);
  d->close_driver = pgm_close;
  d->data = new pgm_data{kind, 0, 0, 0, {}};
  return d;
}

display_driver_rec* pgm_open() { return pgm_open_kind(PGM_FILE); }
display_driver_rec* pgmpipe_open() { return pgm_open_kind(PGM_PIPE); }
display_driver_rec* md5_open() { return pgm_open_kind(PGM_MD5); }

// Holds a copy of the name, so the caller's string need not outlive display_driver_choose.
std::string g_chosen = "dxrgb";

}  // namespace

// display_driver_find stops at the null row, so a new driver goes above it.
const display_driver_entry DISPLAY_DRIVER_TABLE[] = {
    {"dxrgb", dxrgb_open},
    {"dx", dx_open},
    {"null", null_open},
    {"nullslice", nullslice_open},
    {"nullrgb16", nullrgb16_open},
    {"nullrgb32", nullrgb32_open},
    {"pgm", pgm_open},
    {"pgmpipe", pgmpipe_open},
    {"md5", md5_open},
    {"memory", memory_driver_open},
    {nullptr, nullptr},
};

// The match is exact, case included. display_driver_choose accepts any name, so an unknown one
// shows only here, as a null result.
const display_driver_entry* display_driver_find(const char* name) {
  for (const display_driver_entry* e = DISPLAY_DRIVER_TABLE; e->name; ++e)
    if (std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

const char* display_driver_chosen() { return g_chosen.c_str(); }
void display_driver_choose(const char* name) { g_chosen = name; }
