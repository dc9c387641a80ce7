// The video frame writer: converts each output picture to what the
// encoder of the output type takes, encodes it and writes it into the
// container opened by the openers.
#include "engine/audio_sink.h"
#include "engine/avi_writer.h"
#include "engine/h263_frontend.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "engine/screen_video.h"
#include "yuv/yuv_convert.h"
#include "effects/gif_writer.h"
#include "effects/octree_quantizer.h"
#include "effects/palette_bitmap.h"
#include "picture/rgbimage.h"
#include "picture_convert.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <xvid.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

void put_be(unsigned char* p, std::uint32_t v, int bytes) {
  // Writes the low bytes of v, the most significant first: 0x012345 in 3 bytes becomes 01 23 45.
  // Higher bits are dropped.
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

// The 16-byte head of an FLV video tag: the previous tag's size, type 9,
// the data size and the timestamp.
void flv_video_head(unsigned char* head, int data_size, int time) {
  // The clear also sets the stream id in bytes 12 to 14, which FLV wants zero. Byte 15 is already
  // the first byte of the tag's data, which the caller fills or leaves unwritten.
  std::memset(head, 0, 16);
  put_be(head, static_cast<std::uint32_t>(g_flv_prev_tag_size), 4);
  head[4] = 9;
  put_be(head + 5, static_cast<std::uint32_t>(data_size), 3);
  // FLV stores the low 24 bits of the time first and the top 8 bits after them: 0x01000001 is
  // written as 00 00 01, then 01.
  put_be(head + 8, static_cast<std::uint32_t>(time) & 0xFFFFFF, 3);
  head[11] = static_cast<unsigned char>(static_cast<std::uint32_t>(time) >> 24);
}

}  // namespace

void Coutputwriter::put(const void* data, std::size_t n) {
  // A failure is not returned: it raises the global flag that write_video_frame looks at once the
  // output's writer has run.
  if (!out_file || std::fwrite(data, 1, n, out_file) != n) g_output_write_error = 1;
  swf_length += static_cast<int>(n);
}

// The first test also keeps a rate of 0 out of the modulo. With a rate of 12, pictures 0, 12 and
// 24 are key. The count is of frames_out, so an H.263 picture for which the encoder gave nothing
// does not use up its turn: the next one gets the same choice.
bool Coutputwriter::key_picture() const { return g_keyframe_rate <= 1 || frames_out % g_keyframe_rate == 0; }

// Makes the picture ready for the encoder of the job's picture path.
void Coutputwriter::prepare_picture(const Crgbimage& picture, int stride, std::vector<unsigned char>& work) {
  const unsigned char* pixels = picture.data.data();
  // The three YUV cases fill member planes and leave work empty, so the writers paired with them
  // must read those planes and not job.work.
  switch (pictures_->prep) {
    case PREP_BOTTOM_UP_ROWS:
      // Row 0 of work receives the picture's last row, as a bottom-up bitmap stores it.
      work.resize(static_cast<std::size_t>(stride) * enc_height);
      for (int y = 0; y < enc_height; ++y)
        std::memcpy(work.data() + static_cast<std::size_t>(y) * stride, picture.row(enc_height - 1 - y), stride);
      break;
    // Sorenson H.263 takes V before U; the plain H.263 encoder Cb before Cr.
    case PREP_SORENSON_YUV:
      rgb24_to_yuv420_int(enc_width, enc_height, pixels, yuv_frame.data(), 1, picture.stride);
      break;
    case PREP_H263_YUV: rgb24_to_yuv420_int(enc_width, enc_height, pixels, yuv_frame.data(), 0, picture.stride); break;
    case PREP_MPEG_I420: rgb24_to_i420(enc_width, enc_height, pixels, mpeg_yuv.data(), 1); break;
    case PREP_COPY: work.assign(pixels, pixels + static_cast<std::size_t>(stride) * enc_height); break;
  }
}

int Coutputwriter::write_video_frame(const Crgbimage& picture, int time, int screen_frame_type, std::FILE* stream,
                                     double source_rate) {
  // Without an opened output there is nothing to write the picture into.
  if (!pictures_ || !pictures_->write) return -1;
  // The conversions below read enc_width x enc_height pixels from the picture, so one of another
  // size must be turned away before them.
  if (picture.width != enc_width || picture.height != enc_height || enc_width <= 0 || enc_height <= 0) return -1;
  // Rows are padded to a multiple of 4 bytes: a width of 322 needs 966 bytes and gets 968.
  const int stride = (3 * enc_width + 3) & ~3;
  std::vector<unsigned char> work;
  prepare_picture(picture, stride, work);
  // Counted before the writer runs, so write_mpeg_picture sees 1 for the first picture.
  ++frames_in;
  const std::uint8_t errors_before = g_output_write_error;
  // The flag is lowered so that the result tells about this picture alone. The earlier value is
  // merged back afterwards, so an error from a previous picture is not lost for whoever reads the
  // flag at the end.
  g_output_write_error = 0;
  (this->*pictures_->write)({work.data(), stride, time, screen_frame_type, stream, source_rate});
  const bool failed = g_output_write_error != 0;
  g_output_write_error = errors_before | g_output_write_error;
  return failed ? -1 : 0;
}

// Sorenson H.263 (FLV and SWF): the encoder writes at most a padded 24-bit
// picture's bytes.
Coutputwriter::coded_picture Coutputwriter::encode_sorenson() {
  coded_picture c;
  // The choice depends on frames_out, so it has to be made before the caller counts this picture.
  c.key = key_picture();
  c.capacity = static_cast<std::size_t>((3 * enc_width + 3) & ~3) * enc_height;
  c.bytes = std::make_unique_for_overwrite<unsigned char[]>(c.capacity);
  c.n = sh263en_binding.sh263en_frame(yuv_frame.data(), c.key ? 1 : 0, c.bytes.get());
  return c;
}

void Coutputwriter::write_flv_h263(const picture_job& job) {
  const coded_picture c = encode_sorenson();
  // With nothing coded no tag is written, and the previous tag's size and the picture count stay
  // as they were.
  if (c.n <= 0) return;
  unsigned char head[16];
  flv_video_head(head, c.n + 1, job.time);
  // The high half is the frame type, 1 key or 2 inter; the low half is codec 2, Sorenson H.263.
  // This byte is part of the tag's data, hence the n + 1 above.
  head[15] = c.key ? 0x12 : 0x22;
  put(head, 16);
  put(c.bytes.get(), c.n);
  // The 11-byte tag header, the type byte and the coded bytes, without the 4 bytes of the size
  // field itself. For 1000 coded bytes the data size is 1001 and this is 1012.
  g_flv_prev_tag_size = c.n + 12;
  ++frames_out;
}

void Coutputwriter::write_flv_screen(const picture_job& job) {
  // The frame type is the header's 4-bit field: 1 key (every block
  // present), 2 inter. Other values are chosen by the key picture spacing.
  int type = job.screen_frame_type;
  if (type != SCREEN_KEY_FRAME && type != SCREEN_INTER_FRAME)
    type = key_picture() ? SCREEN_KEY_FRAME : SCREEN_INTER_FRAME;
  // Partial blocks at the right and bottom edges count as whole ones: with blocks 64 wide, a width
  // of 320 has 5 columns and 330 has 6.
  const int blocks =
      ((enc_width + sv_block_width - 1) / sv_block_width) * ((enc_height + sv_block_height - 1) / sv_block_height);
  // Room for incompressible blocks: zlib's own overhead and the 2-byte sizes.
  const std::size_t capacity = static_cast<std::size_t>(job.stride) * enc_height * 2 + 64 * blocks + 64;
  const auto coded = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  const int n = screenvideo_encode(job.work, job.stride, enc_width, enc_height, sv_block_width, sv_block_height, type,
                                   coded.get());
  if (n <= 0 || !out_file) return;
  unsigned char head[16];
  flv_video_head(head, n, job.time);
  // Only 15 bytes of the head go out: the screen encoder was given the frame type and its output
  // already starts with the type byte. So n is the full data size, and the tag's size below adds
  // 11 instead of 12.
  put(head, 15);
  put(coded.get(), n);
  g_flv_prev_tag_size = n + 11;
  ++frames_out;
}

// ---- AVI, MP4 and 3GP: the encoders, then the container of each ---------------

Coutputwriter::coded_picture Coutputwriter::encode_h263() {
  coded_picture c;
  c.key = key_picture();
  const std::size_t luma = static_cast<std::size_t>(enc_width) * enc_height;
  // The encoder reads one byte a sample.
  const auto planes = std::make_unique_for_overwrite<unsigned char[]>(luma * 3 / 2);
  // prepare_picture has left this picture's planes in yuv_frame as one int a sample.
  codecs::pack_int_samples(yuv_frame.data(), planes.get(), luma * 3 / 2);
  c.capacity = luma * 3;
  c.bytes = std::make_unique_for_overwrite<unsigned char[]>(c.capacity);
  c.n = h263_encode(planes.get(), c.key ? 1 : 0, c.bytes.get());
  return c;
}

Coutputwriter::coded_picture Coutputwriter::encode_xvid(const picture_job& job) {
  coded_picture c;
  // Half the padded 24-bit picture plus a fixed reserve that keeps small pictures from getting too
  // little: 320 x 240 gives 230400 / 2 + 4096 = 119296 bytes. The same figure is passed on as the
  // length of the bitstream buffer.
  c.capacity = static_cast<std::size_t>(job.stride) * enc_height / 2 + 4096;
  c.bytes = std::make_unique_for_overwrite<unsigned char[]>(c.capacity);
  xvid_enc_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.vop_flags = 0;
  frame.motion = 0x3C53;
  frame.input.csp = XVID_CSP_BGR;
  frame.input.plane[0] = const_cast<unsigned char*>(job.work);
  frame.input.stride[0] = job.stride;
  frame.type = XVID_TYPE_AUTO;
  frame.quant = 0;
  frame.bitstream = c.bytes.get();
  frame.length = static_cast<int>(c.capacity);
  xvid_enc_stats_t stats{};
  stats.version = XVID_VERSION;
  c.n = xvidcore_binding.xvid_encore(xvid_handle, XVID_ENC_ENCODE, &frame, &stats);
  // The type was left to the encoder, so the key flag comes from what it reports having coded, not
  // from key_picture.
  c.key = stats.type == XVID_TYPE_IVOP;
  return c;
}

// avi_stream: the encoder's AVI form of the stream, else the MP4 form.
Coutputwriter::coded_picture Coutputwriter::encode_h264(const picture_job& job, bool avi_stream) {
  coded_picture c;
  const int picture_bytes = job.stride * enc_height;
  c.capacity = static_cast<std::size_t>(picture_bytes) / 2 + 4096;
  c.bytes = std::make_unique_for_overwrite<unsigned char[]>(c.capacity);
  int key = 0;
  auto& x = zarvx264encode_binding;
  c.n = avi_stream ? x.zarv264encode_encodeavi(job.work, picture_bytes, c.bytes.get(), &key)
                   : x.zarv264encode_encode(job.work, picture_bytes, c.bytes.get(), &key);
  c.key = key > 0;
  return c;
}

void Coutputwriter::put_avi_video(const coded_picture& c) {
  if (!g_avi_out || AVI_put_video_chunk(g_avi_out, c.bytes.get(), c.n, c.key) != 0) g_output_write_error = 1;
}

// The H.264 track is added once the encoder has given its parameter sets.
void Coutputwriter::add_h264_parameter_sets() {
  auto& x = zarvx264encode_binding;
  auto& m = zarvmp4encode_binding;
  // Each set has its own done flag, so one the encoder cannot give yet is asked for again with the
  // next picture. The PPS is fetched first to be at hand when the SPS arrives and the track is
  // added.
  if (!h264_pps_done) {
    h264_pps_len = x.zarv264encode_getpps(h264_pps);
    if (h264_pps_len > 0) h264_pps_done = 1;
  }
  if (h264_sps_done) return;
  h264_sps_len = x.zarv264encode_getsps(h264_sps);
  if (h264_sps_len <= 0) return;
  h264_sps_done = 1;
  int a = 0, b = 0, c = 0;
  // The three values are handed on in reverse, c first; keep that order when touching either call.
  x.zarv264encode_getx264(&a, &b, &c);
  m.mp4_add264(enc_width, enc_height, c, b, a);
  if (h264_pps_done) m.mp4_add264pps(h264_pps, h264_pps_len);
  m.mp4_add264sps(h264_sps, h264_sps_len);
}

// H.263 counts its pictures for the key picture spacing; the MPEG-4 and
// H.264 encoders place key pictures themselves.
void Coutputwriter::write_avi_h263(const picture_job&) {
  const coded_picture c = encode_h263();
  if (c.n <= 0) return;
  put_avi_video(c);
  ++frames_out;
}

void Coutputwriter::write_mp4_h263(const picture_job& job) {
  const coded_picture c = encode_h263();
  if (c.n <= 0) return;
  zarvmp4encode_binding.mp4en_video(1, c.bytes.get(), c.n, job.time, 0);
  ++frames_out;
}

void Coutputwriter::write_avi_xvid(const picture_job& job) {
  const coded_picture c = encode_xvid(job);
  if (c.n > 0) put_avi_video(c);
}

void Coutputwriter::write_mp4_xvid(const picture_job& job) {
  const coded_picture c = encode_xvid(job);
  if (c.n > 0) zarvmp4encode_binding.mp4en_video(c.key ? 2 : 3, c.bytes.get(), c.n, job.time, 0);
}

void Coutputwriter::write_avi_h264(const picture_job& job) {
  const coded_picture c = encode_h264(job, true);
  if (c.n > 0) put_avi_video(c);
}

void Coutputwriter::write_mp4_h264(const picture_job& job) {
  const coded_picture c = encode_h264(job, false);
  if (c.n <= 0) return;
  // This has to stand between the two calls: the encoder is asked for its parameter sets after it
  // has coded a picture, and the track must exist before the first picture is put into it.
  add_h264_parameter_sets();
  // Milliseconds become ticks of a 90 kHz clock: 40 is stored as 3600.
  zarvmp4encode_binding.mp4en_video(c.key ? 2 : 3, c.bytes.get(), c.n, job.time * 90, 0);
}

void Coutputwriter::write_mpeg_picture(const picture_job& job) {
  const double source_rate = job.source_rate;
  std::FILE* stream = job.stream;
  const std::size_t capacity = static_cast<std::size_t>(((3 * enc_width + 3) & ~3)) * enc_height * 2;
  const auto coded = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  // Codes the planes now in mpeg_yuv, so calling it again repeats the same picture. No bytes from
  // the encoder is not an error, and the picture is counted all the same.
  auto code_once = [&] {
    int a = 0, b = 0;
    const int n = mpeg12_encode_binding.mpeg_encode2(mpeg_yuv.data(), mpeg_yuv_size, coded.get(),
                                                     static_cast<int>(capacity), &a, &b);
    if (n > 0 && (!stream || std::fwrite(coded.get(), 1, n, stream) != static_cast<std::size_t>(n)))
      g_output_write_error = 1;
    ++frames_out;
  };
  // Without a source rate there is nothing to adapt, and each picture is coded once.
  if (source_rate <= 0) {
    code_once();
    return;
  }
  if (fps_group > 0 && frames_in % fps_group == 0) fps_count = 0;
  // A faster source loses the first fps_step pictures of a group. With fps_group 5 and fps_step 1,
  // pictures 1, 5 and 10 are dropped and the others coded, because the count returns to 0 at 5 and
  // 10.
  if (source_rate > out_frame_rate) {
    if (fps_count < fps_step)
      ++fps_count;
    else
      code_once();
    return;
  }
  code_once();
  // A slower source has the first fps_step pictures of a group repeated. With fps_group 5,
  // fps_step 2 and fps_repeat 1, pictures 5 and 6 are coded twice and 7 to 9 once, so five become
  // seven. Equal rates come here too and add nothing when fps_step is 0.
  if (fps_count < fps_step) {
    for (int i = 0; i < fps_repeat; ++i) code_once();
    ++fps_count;
  }
}

void Coutputwriter::write_gif_pending(int delay_ms) {
  // The delay must be set before the frame is written, since it goes out with it. A write failure
  // is then read from the stream's own error state.
  gif_set_delay(0, delay_ms);
  gif_write_frame(out_file, 0);
  if (std::ferror(out_file)) g_output_write_error = 1;
  g_gif_last_ms += delay_ms;
  gif_last_delay = delay_ms;
  gif_pending = false;
}

void Coutputwriter::write_gif_frame(const picture_job& job) {
  // Here the key spacing thins the pictures out: with a rate of 5 only pictures 0, 5 and 10 enter
  // the GIF. The count at the end therefore rises for skipped pictures too, or the spacing would
  // never move on.
  if (key_picture()) {
    Cpalettebitmap bitmap;
    if (bitmap.create_from_bits(enc_width, enc_height, 24, job.work, static_cast<unsigned>(job.stride) * enc_height)) {
      Coctreequantizer quantizer(256, 7);
      // The quantizer must see the bitmap while it still has 24 bits; decrease_bpp then turns the
      // pixels into indexes into the table made from them.
      quantizer.process_image(bitmap.dib());
      RGBQUAD table[256] = {};
      quantizer.set_color_table(table);
      if (bitmap.decrease_bpp(8, true, table, 256)) {
        unsigned char triples[768];
        for (int i = 0; i < 256; ++i) {
          // RGBQUAD holds blue first, while a GIF colour table is red, green, blue.
          triples[3 * i] = table[i].rgbRed;
          triples[3 * i + 1] = table[i].rgbGreen;
          triples[3 * i + 2] = table[i].rgbBlue;
        }
        std::vector<unsigned char> indexes(static_cast<std::size_t>(enc_width) * enc_height);
        // The bitmap's rows are info.stride bytes apart; the GIF frame takes them packed,
        // enc_width bytes each.
        for (int y = 0; y < enc_height; ++y)
          std::memcpy(indexes.data() + static_cast<std::size_t>(y) * enc_width,
                      bitmap.bits() + static_cast<std::size_t>(y) * bitmap.info.stride, enc_width);
        // A GIF delay is how long its own frame shows: the frame waiting
        // is written now that the time to this one is known.
        if (gif_pending) write_gif_pending(job.time);
        // Slot 0 is reused, so the waiting frame has to be written before this one replaces it.
        // The new frame reaches the file only through a later write_gif_pending.
        gif_set_frame(0, enc_width, enc_height, 0, indexes.data(), triples);
        gif_pending = true;
      }
    }
  }
  ++frames_out;
}
