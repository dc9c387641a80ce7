// The FLV output: the 9-byte header, one video tag per picture (Sorenson
// H.263 or screen video), the MP3 sound's audio tags in the same chain,
// the last tag's size at the end and the metadata written into the final
// file.
#include "engine/flv_output.h"

#include "engine/audio_sink.h"
#include "engine/coder_thread.h"
#include "engine/flv_metadata.h"
#include "engine/flv_tags.h"
#include "engine/output_writer.h"
#include "engine/screen_video.h"
#include "engine/video_coders.h"
#include "picture/rgbimage.h"
#include "project/codec_binding.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

class flv_output final : public output_type_writer {
public:
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  void write_sound(Coutputwriter& job, std::FILE* stream, const unsigned char* data, int n, int) override;
  // An output closed without its end drops the pictures it held.
  void close_encoders() override {
    coder_.wait();
    waiting_ = 0;
    for (ahead_picture& a : ahead_) a.sound_after.clear();
    sorenson_.close();
  }
  int finish(Coutputwriter& job, const std::string& final_name) override;

private:
  // The sound tags that come while a picture is encoded, written after its tag.
  struct sound_block {
    std::FILE* stream;
    std::vector<unsigned char> data;
  };
  // A picture given to the coder thread: a copy, as the render fits the
  // next picture into its own meanwhile; its time, what came out, and the
  // sound that came after it.
  struct ahead_picture {
    std::optional<Crgbimage> picture;
    int time = 0;
    bool key = false;
    coded_picture coded;
    bool failed = false;  // no memory for the encoder's output
    std::vector<sound_block> sound_after;
    std::uint64_t job = 0;
  };
  // Pictures encoded ahead of the render: a few, so that a picture slow
  // to encode does not hold the render up, nor a quick one the encoder.
  static constexpr int AHEAD = 3;

  void write_h263(Coutputwriter& job, const picture_job& picture);
  void write_screen(Coutputwriter& job, const picture_job& picture);
  // Waits for the oldest picture on the coder thread and writes its tag,
  // then the sound tags that came after it: the tags in the order they came.
  void settle_oldest(Coutputwriter& job);
  void settle(Coutputwriter& job) {
    while (waiting_ > 0) settle_oldest(job);
  }

  flv_tag_chain tags_;
  sorenson_coder sorenson_;
  ahead_picture ahead_[AHEAD];
  int oldest_ = 0, waiting_ = 0;  // the ring of pictures given and not yet written
  coder_thread coder_;  // last: joined before what its jobs use goes
};

int flv_output::open(Coutputwriter& job, const char* path, int source) {
  if (codec_load_sh263en() < 0) return -2;
  if (!job.open_work_file(path, source, "打开生成FLASH视频文件出错")) return -1;
  job.round_size_to_8();
  job.block_sizes();
  const unsigned char header[9] = {'F', 'L', 'V', 1, static_cast<unsigned char>(job.settings().has_sound() ? 5 : 1),
                                   0,   0,   0,   9};
  job.put(header, sizeof header);
  if (job.picture_path() == 0 && job.enc_width > 0 && job.enc_height > 0) sorenson_.open(job.enc_width, job.enc_height);
  return 0;
}

void flv_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  if (job.picture_path() == 0)
    write_h263(job, picture);
  else
    write_screen(job, picture);
}

void flv_output::write_sound(Coutputwriter& job, std::FILE* stream, const unsigned char* data, int n, int) {
  if (waiting_ == 0) {
    tags_.put_sound(stream, data, n, job.settings().out_rate, job.settings().out_channels);
    return;
  }
  try {
    ahead_[(oldest_ + waiting_ - 1) % AHEAD].sound_after.push_back(
        {stream, std::vector<unsigned char>(data, data + n)});
  } catch (const std::bad_alloc&) { g_output_write_error = 1; }
}

void flv_output::write_h263(Coutputwriter& job, const picture_job& picture) {
  if (waiting_ == AHEAD) settle_oldest(job);
  ahead_picture& a = ahead_[(oldest_ + waiting_) % AHEAD];
  // The pictures given before count as written: an encoder gives every picture its bytes.
  a.key = job.key_picture(waiting_);
  a.time = picture.time;
  a.failed = false;
  try {
    if (a.picture)
      *a.picture = picture.picture;
    else
      a.picture.emplace(picture.picture);
    a.job = coder_.run([this, &a] {
      try {
        a.coded = sorenson_.encode(*a.picture, a.key);
      } catch (const std::bad_alloc&) {
        a.coded = coded_picture{};
        a.failed = true;
      }
    });
  } catch (const std::bad_alloc&) {
    g_output_write_error = 1;
    return;
  }
  ++waiting_;
}

void flv_output::settle_oldest(Coutputwriter& job) {
  ahead_picture& a = ahead_[oldest_];
  coder_.wait_for(a.job);
  oldest_ = (oldest_ + 1) % AHEAD;
  --waiting_;
  if (a.failed) g_output_write_error = 1;
  const coded_picture c = std::move(a.coded);
  a.coded = coded_picture{};
  if (c.n > 0) {
    unsigned char head[16];
    tags_.video_head(head, c.n + 1, a.time);
    head[15] = c.key ? 0x12 : 0x22;
    job.put(head, 16);
    job.put(c.bytes.get(), c.n);
    tags_.tag_written(c.n + 12);
    ++job.frames_out;
  }
  for (const sound_block& b : a.sound_after)
    tags_.put_sound(b.stream, b.data.data(), static_cast<int>(b.data.size()), job.settings().out_rate,
                    job.settings().out_channels);
  a.sound_after.clear();
}

void flv_output::write_screen(Coutputwriter& job, const picture_job& picture) {
  settle(job);
  // The frame type is the header's 4-bit field: 1 key (every block
  // present), 2 inter. Other values are chosen by the key picture spacing.
  int type = picture.screen_frame_type;
  if (type != SCREEN_KEY_FRAME && type != SCREEN_INTER_FRAME)
    type = job.key_picture() ? SCREEN_KEY_FRAME : SCREEN_INTER_FRAME;
  const int width = job.enc_width, height = job.enc_height;
  const std::vector<unsigned char> rows = bottom_up_rows(picture.picture);
  const int stride = picture.picture.stride;
  const int blocks = ((width + job.sv_block_width - 1) / job.sv_block_width) *
                     ((height + job.sv_block_height - 1) / job.sv_block_height);
  // Room for incompressible blocks: zlib's own overhead and the 2-byte sizes.
  const std::size_t capacity = static_cast<std::size_t>(stride) * height * 2 + 64 * blocks + 64;
  const auto coded = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  const int n = screenvideo_encode(rows.data(), stride, width, height, job.sv_block_width, job.sv_block_height, type,
                                   coded.get());
  if (n <= 0 || !job.out_file) return;
  unsigned char head[15];
  tags_.video_head(head, n, picture.time);
  job.put(head, 15);
  job.put(coded.get(), n);
  tags_.tag_written(n + 11);
  ++job.frames_out;
}

int flv_output::finish(Coutputwriter& job, const std::string& final_name) {
  settle(job);
  // Every tag is written after the size of the one before it; the last
  // tag's own size closes the file, or readers lose that tag.
  if (job.out_file) {
    const auto size = static_cast<std::uint32_t>(tags_.prev_tag_size());
    const unsigned char tail[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    job.put(tail, 4);
  }
  close_encoders();
  codec_free_sh263en();
  if (!close_output_stream(job.out_file)) g_output_write_error = 1;
  if (g_output_write_error) return -1;
  if (final_name == job.work_name) return 0;
  if (flv_inject_metadata(job.work_name.c_str(), final_name.c_str()) != 0) {
    // The work file is the only complete copy: it stays, and the broken
    // final file goes.
    remove_output(final_name);
    return OUTPUT_WORK_KEPT;
  }
  remove_output(job.work_name);
  return 0;
}

}  // namespace

std::unique_ptr<output_type_writer> make_flv_output(int) { return std::make_unique<flv_output>(); }
