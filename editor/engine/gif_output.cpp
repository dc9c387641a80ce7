// The animated GIF output: one palette frame for every key picture
// spacing's worth of pictures. A GIF delay is how long its own frame
// shows, so a frame waits in the writer until the next one gives its
// delay; the last one shows as long as the one before it.
#include "engine/gif_output.h"

#include "engine/audio_sink.h"
#include "engine/output_writer.h"
#include "effects/gif_writer.h"
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "picture/rgbimage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class gif_output final : public output_type_writer {
public:
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  int finish(Coutputwriter& job, const std::string& final_name) override;
  int shown_ms() const override { return shown_ms_; }

private:
  void write_pending(Coutputwriter& job, int delay_ms);

  bool pending_ = false;  // a frame waits for its delay
  int last_delay_ = 0;    // the delay of the frame written last
  int shown_ms_ = 0;      // the output time the frames written reach
};

int gif_output::open(Coutputwriter& job, const char* path, int source) {
  if (!job.open_work_file(path, source, "打开生成GIF视频文件出错")) return -1;
  job.block_sizes();
  if (job.enc_width > 0 && job.enc_height > 0) gif_open(job.enc_width, job.enc_height);
  gif_write_header(job.out_file);
  return 0;
}

void gif_output::write_pending(Coutputwriter& job, int delay_ms) {
  gif_set_delay(0, delay_ms);
  gif_write_frame(job.out_file, 0);
  if (std::ferror(job.out_file)) g_output_write_error = 1;
  shown_ms_ += delay_ms;
  last_delay_ = delay_ms;
  pending_ = false;
}

void gif_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  const int width = job.enc_width, height = job.enc_height;
  const Crgbimage& p = picture.picture;
  Cpalettebitmap bitmap;
  if (job.key_picture() &&
      bitmap.create_from_bits(width, height, 24, p.data.data(), static_cast<unsigned>(p.stride) * height)) {
    Coctreequantizer quantizer(256, 7);
    quantizer.process_image(bitmap.dib());
    RGBQUAD table[256] = {};
    quantizer.set_color_table(table);
    if (bitmap.decrease_bpp(8, true, table, 256)) {
      unsigned char triples[768];
      for (int i = 0; i < 256; ++i) {
        triples[3 * i] = table[i].rgbRed;
        triples[3 * i + 1] = table[i].rgbGreen;
        triples[3 * i + 2] = table[i].rgbBlue;
      }
      std::vector<unsigned char> indexes(static_cast<std::size_t>(width) * height);
      for (int y = 0; y < height; ++y)
        std::memcpy(indexes.data() + static_cast<std::size_t>(y) * width,
                    bitmap.bits() + static_cast<std::size_t>(y) * bitmap.info.stride, width);
      // The frame waiting is written now that the time to this one is known.
      if (pending_) write_pending(job, picture.time);
      gif_set_frame(0, width, height, 0, indexes.data(), triples);
      pending_ = true;
    }
  }
  ++job.frames_out;
}

int gif_output::finish(Coutputwriter& job, const std::string&) {
  // The last frame shows as long as the one before it (one key picture
  // spacing); a lone frame for that spacing at the output rate.
  if (pending_ && job.out_file) {
    const double fps = job.out_frame_rate > 0 ? job.out_frame_rate : 15.0;
    write_pending(job, last_delay_ > 0 ? last_delay_
                                       : static_cast<int>(1000.0 * std::max(job.settings().keyframe_rate, 1) / fps));
  }
  pending_ = false;
  if (job.out_file && std::fputc(0x3B, job.out_file) == EOF) g_output_write_error = 1;
  gif_close();
  if (!close_output_stream(job.out_file)) g_output_write_error = 1;
  return 0;
}

}  // namespace

std::unique_ptr<output_type_writer> make_gif_output(int) { return std::make_unique<gif_output>(); }
