// The SWF output: the file header with its opening tags, one H.263 video
// frame or one JPEG picture per frame, the MP3 sound stream blocks, and the
// header patch at the end.
#include "engine/swf_output.h"

#include "engine/audio_sink.h"
#include "engine/bit_writer.h"
#include "engine/output_writer.h"
#include "engine/video_coders.h"
#include "effects/jpeg_helpers.h"
#include "picture/rgbimage.h"
#include "project/codec_binding.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds an SWF file around a run of coded pictures: open writes the signature and opening tags,
// write_picture adds one frame's tags with the sound queued by then, and finish drains leftover
// sound and fills in the sizes and counts unknown at the start. Picture path 0 codes Sorenson
// H.263 into one video stream; otherwise each picture becomes a JPEG bitmap with its own shape.
// Sound comes from the global ring g_swf_sound_queue, and bit-packed records use the global bit
// writer, whose buffer write_header sets up first. Tags start with a little-endian word, code * 64
// + length, where 63 means a 32-bit length follows.
constexpr int BITS_BUFFER_BYTES = 4096;
constexpr unsigned char SHOW_FRAME[2] = {0x40, 0x00};

// SWF's two-bit sound rate code. A rate outside the three listed falls to 0, the code for 5.5 kHz.
int rate_code(int rate) { return rate == 44100 ? 3 : rate == 22050 ? 2 : rate == 11025 ? 1 : 0; }

void le16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A RECT in twips, 20 to a pixel: 5 bits giving the field width, then xmin, xmax, ymin and ymax in
// 22 bits each. That is 93 bits, padded to 12 bytes whatever the picture size, and finish_file's
// fixed offset 22 rests on it. For 320 x 240 the maxima are 6400 and 4800.
void put_rect(int width, int height) {
  bits_put(22, 5);
  bits_put(0, 22);
  bits_put(static_cast<std::uint32_t>(width * 20), 22);
  bits_put(0, 22);
  bits_put(static_cast<std::uint32_t>(height * 20), 22);
  bits_flush();
}

class swf_output final : public output_type_writer {
public:
  ~swf_output() override { release_bits(); }
  int open(Coutputwriter& job, const char* path, int source) override;
  void write_picture(Coutputwriter& job, const picture_job& picture) override;
  void close_encoders() override { sorenson_.close(); }
  int finish(Coutputwriter& job, const std::string& final_name) override;

private:
  // Writes to the file, counted in length_.
  void put(Coutputwriter& job, const void* data, std::size_t n) {
    // Bytes given straight to job.put, as the signature is, stay out of length_; finish_file adds
    // those 8 back when it seeks.
    job.put(data, n);
    length_ += static_cast<int>(n);
  }
  void write_header(Coutputwriter& job);
  void write_sound_block(Coutputwriter& job);
  void write_h263(Coutputwriter& job, const picture_job& picture);
  void write_jpeg(Coutputwriter& job, const picture_job& picture);
  int encode_jpeg(const Coutputwriter& job, const unsigned char* pixels, int stride, unsigned char* out, int capacity);
  void finish_file(Coutputwriter& job);
  void release_bits();

  sorenson_coder sorenson_;
  // Non-empty from write_header until release_bits, which finish_file takes as the sign that there
  // is a header to patch.
  std::vector<unsigned char> bits_;  // the bit writer's buffer (header RECT and shape records)
  int length_ = 0;                   // bytes written after the first eight
  // Also numbers the next video frame, so it advances only when a picture's tags were written.
  int frames_ = 0;
  int numframes_pos_ = 0;  // offset of DefineVideoStream's NumFrames field
  // On the JPEG path the bitmap takes char_id_ and its shape char_id_ + 1; the H.263 path writes a
  // literal 1 for both character and depth.
  int char_id_ = 1, depth_ = 1;
  bool sound_started_ = false;
};

// Returns -2 when the H.263 encoder library does not load, which is required on the JPEG path too,
// and -1 when the work file cannot be opened. The size is rounded before the header is written,
// since the header and both coders take enc_width and enc_height from the job.
int swf_output::open(Coutputwriter& job, const char* path, int source) {
  if (codec_load_sh263en() < 0) return -2;
  if (!job.open_work_file(path, source, "打开生成FLASH SWF视频文件出错")) return -1;
  job.round_size_to_8();
  job.block_sizes();
  const bool jpeg = job.picture_path() == 1;
  // The signature is followed by the SWF version, 3 for JPEG pictures and 8 for H.263 video, and
  // by a zero file length that finish_file overwrites at offset 4.
  const unsigned char signature[8] = {'F', 'W', 'S', static_cast<unsigned char>(jpeg ? 3 : 8), 0, 0, 0, 0};
  job.put(signature, sizeof signature);
  if (jpeg) {
    if (job.enc_width > 1 && job.enc_height > 1) write_header(job);
  } else if (job.enc_width > 0 && job.enc_height > 0) {
    sorenson_.open(job.enc_width, job.enc_height);
    write_header(job);
  }
  return 0;
}

void swf_output::write_header(Coutputwriter& job) {
  const output_settings& s = job.settings();
  const int width = job.enc_width, height = job.enc_height;
  bits_.assign(BITS_BUFFER_BYTES, 0);
  g_bits_buffer = bits_.data();
  g_bits_pos = 0;
  bits_reset();
  put_rect(width, height);
  put(job, g_bits_buffer, g_bits_pos);
  // The header holds a whole frame rate: 29.97 becomes 29, and a missing rate becomes 15, which
  // also keeps the division for the sound head below from being by zero.
  const int rate = job.out_frame_rate > 0 ? static_cast<int>(job.out_frame_rate) : 15;
  // The rate is 8.8 fixed point with the fraction byte first, so 25 is written as 00 19. The last
  // two bytes are the frame count, patched at the end.
  const unsigned char timing[4] = {static_cast<unsigned char>(rate >> 8), static_cast<unsigned char>(rate & 0xFF), 0,
                                   0};
  put(job, timing, 4);
  const unsigned char background[5] = {0x43, 0x02, 0, 0, 255};
  put(job, background, 5);
  if (s.has_sound()) {
    const int code = rate_code(s.out_rate);
    const int stereo = s.out_channels > 1 ? 1 : 0;
    // SoundStreamHead, 6 bytes long: playback format, then stream format with 0x20 for MP3. 44100
    // Hz stereo gives 3 * 4 + 2 + 1 = 0x0F and 0x2F, the 2 meaning 16-bit samples. The next word
    // is the samples per frame, 44100 / 25 = 1764.
    unsigned char head[8] = {0x86, 0x04, static_cast<unsigned char>(code * 4 + 2 + stereo),
                             static_cast<unsigned char>(0x20 + code * 4 + 2 + stereo)};
    le16(head + 4, static_cast<unsigned>(s.audio_sample_rate / rate));
    put(job, head, 8);
  }
  frames_ = 0;
  if (job.picture_path() == 0) {
    // NumFrames follows the 2-byte tag word and the 2-byte character id. With sound, length_ is 12
    // + 4 + 5 + 8 = 29 here, so the field is at 33, file offset 41.
    numframes_pos_ = length_ + 4;
    unsigned char stream[12] = {0x0A, 0x0F, 1, 0, 0, 0};
    le16(stream + 6, static_cast<unsigned>(width));
    le16(stream + 8, static_cast<unsigned>(height));
    stream[10] = 0;
    stream[11] = 2;
    put(job, stream, 12);
  }
}

// Writes one SoundStreamBlock for the current frame, taking filled slots from the ring in order.
// With nothing queued it writes a block of zero samples.
void swf_output::write_sound_block(Coutputwriter& job) {
  const int sample_rate = job.settings().audio_sample_rate;
  const double fps = job.out_frame_rate;
  const int channels = job.settings().audio_channels > 0 ? job.settings().audio_channels : 1;
  const swf_sound_slot& first = g_swf_sound_queue[g_swf_queue_out];
  if (!first.filled) {
    static constexpr unsigned char empty[10] = {0xFF, 0x04, 4, 0, 0, 0, 0, 0, 0, 0};
    put(job, empty, sizeof empty);
    sound_started_ = true;
    return;
  }
  const int per_frame = fps > 0 ? static_cast<int>(sample_rate / fps) : 0;
  const int per_block = g_enc_samples / channels;
  // One block more than the whole ones a frame needs, so the sound does not fall behind: 1764
  // samples per frame over 1152 per block gives 1 + 1 = 2. The result is at least 1, so a filled
  // first slot is used up on each call.
  const int k = (per_block > 0 ? per_frame / per_block : 0) + 1;
  int taken = 0, block_bytes = 0, data_bytes = 0;
  for (int i = 0; i < k; ++i) {
    const swf_sound_slot& s = g_swf_sound_queue[(g_swf_queue_out + i) % SWF_QUEUE_SLOTS];
    if (!s.filled) break;
    ++taken;
    block_bytes += s.block_bytes;
    data_bytes += s.length;
  }
  int seek = 0;
  if (sound_started_ && fps > 0) {
    // How far the frame's start lies past the first queued sample, in samples per channel. At
    // frame 10 and 25 fps the frame starts at 17640; a running_count of 69120 stereo bytes is
    // 17280 samples, so seek is 360.
    seek = static_cast<int>(static_cast<long long>(frames_) * sample_rate / fps) - first.running_count / (2 * channels);
    if (seek < 0) seek = 0;
  }
  sound_started_ = true;
  unsigned char head[10] = {0xFF, 0x04};
  // The tag length covers the sample count and seek words, 4 bytes, besides the MP3 data.
  le32(head + 2, static_cast<std::uint32_t>(data_bytes + 4));
  le16(head + 6, static_cast<unsigned>(block_bytes / (2 * channels)));
  le16(head + 8, static_cast<unsigned>(seek));
  put(job, head, sizeof head);
  for (int i = 0; i < taken; ++i) {
    swf_sound_slot& s = g_swf_sound_queue[g_swf_queue_out];
    put(job, s.data, s.length);
    // The slot is given back only after its data has been written.
    s.filled = 0;
    g_swf_queue_out = (g_swf_queue_out + 1) % SWF_QUEUE_SLOTS;
  }
}

void swf_output::write_picture(Coutputwriter& job, const picture_job& picture) {
  if (job.picture_path() == 0)
    write_h263(job, picture);
  else
    write_jpeg(job, picture);
}

void swf_output::write_h263(Coutputwriter& job, const picture_job& picture) {
  // An encode that yields no bytes adds no video tags and leaves frames_ alone, so the frame
  // numbers stay consecutive; the sound block and ShowFrame still go out.
  const coded_picture c = sorenson_.encode(picture.picture, job.key_picture());
  const int n = c.n;
  if (n > 0) {
    if (frames_ == 0) {
      // The first picture places video character 1 at depth 1. Later ones, below, move that same
      // object and set its ratio to the frame number, which selects the video frame to show.
      static constexpr unsigned char place[8] = {0x86, 0x06, 0x06, 1, 0, 1, 0, 0};
      put(job, place, sizeof place);
    } else {
      unsigned char place[9] = {0x87, 0x06, 0x11, 1, 0, 0, 0, 0x00, 0x7F};
      le16(place + 5, static_cast<unsigned>(frames_));
      put(job, place, sizeof place);
    }
    unsigned char frame[10] = {0x7F, 0x0F};
    le32(frame + 2, static_cast<std::uint32_t>(n + 4));
    le16(frame + 6, 1);
    le16(frame + 8, static_cast<unsigned>(frames_));
    put(job, frame, sizeof frame);
    put(job, c.bytes.get(), n);
    ++frames_;
    ++job.frames_out;
  }
  write_sound_block(job);
  put(job, SHOW_FRAME, 2);
}

int swf_output::encode_jpeg(const Coutputwriter& job, const unsigned char* pixels, int stride, unsigned char* out,
                            int capacity) {
  const int width = job.enc_width, height = job.enc_height;
  std::unique_ptr<char[]> packed(img_buf_pack_rows(reinterpret_cast<const char*>(pixels), width, stride, height));
  if (!packed) return -3;
  // The rows arrive bottom-up with blue first; the JPEG encoder is given them top-down with red
  // first.
  img_buf_flip_rows(packed.get(), static_cast<unsigned>(width) * 3, height);
  img_buf_swap_rb(packed.get(), width, height);
  return jpeg_encode_mem(out, capacity, reinterpret_cast<const unsigned char*>(packed.get()), width, height, true, 75);
}

void swf_output::write_jpeg(Coutputwriter& job, const picture_job& picture) {
  const int width = job.enc_width, height = job.enc_height;
  const int capacity = width * height * 3 + 4096;
  std::vector<unsigned char> jpeg(capacity);
  const std::vector<unsigned char> rows = bottom_up_rows(picture.picture);
  const int j = encode_jpeg(job, rows.data(), picture.picture.stride, jpeg.data(), capacity);
  // A result of 10 or less, including encode_jpeg's -3, counts as no picture: its tags and its
  // ShowFrame are skipped, and sound written meanwhile belongs to the next frame shown.
  if (j > 10) {
    unsigned char bits_head[12] = {0x7F, 0x05};
    // Six bytes precede the JPEG data: the character id and the end-of-image and start-of-image
    // markers FF D9 FF D8.
    le32(bits_head + 2, static_cast<std::uint32_t>(j + 6));
    le16(bits_head + 6, static_cast<unsigned>(char_id_));
    bits_head[8] = 0xFF, bits_head[9] = 0xD9, bits_head[10] = 0xFF, bits_head[11] = 0xD8;
    put(job, bits_head, sizeof bits_head);
    put(job, jpeg.data(), j);

    // DefineShape: a rectangle of the picture's size filled with the bitmap.
    g_bits_pos = 0;
    bits_reset();
    bits_put(0xBF, 8), bits_put(0x00, 8);
    bits_put(0, 32);  // length, patched below
    const unsigned shape_id = static_cast<unsigned>(char_id_ + 1);
    bits_put(shape_id & 0xFF, 8), bits_put(shape_id >> 8, 8);
    put_rect(width, height);
    bits_put(1, 8);
    bits_put(0x41, 8);
    bits_put(static_cast<unsigned>(char_id_) & 0xFF, 8), bits_put(static_cast<unsigned>(char_id_) >> 8, 8);
    // The bitmap matrix scales by 0x140000, which is 20.0 in 16.16 fixed point, so one bitmap
    // pixel covers 20 twips.
    bits_put(1, 1), bits_put(22, 5), bits_put(0x140000, 22), bits_put(0x140000, 22);
    bits_put(0, 1), bits_put(0, 5);
    bits_flush();
    bits_put(0, 8);
    bits_put(0x10, 8);
    // A style change record that selects fill style 1 for the edges that follow.
    bits_put(0, 1), bits_put(0x04, 5), bits_put(1, 1);
    const std::int32_t w = width * 20, h = height * 20;
    // Each edge is a vertical flag and a distance: right, down, left, up, back to the start.
    const std::int32_t deltas[4][2] = {{0, w}, {1, h}, {0, -w}, {1, -h}};
    for (const auto& d : deltas) {
      // A straight axis-aligned edge; the 15 means 15 + 2 = 17 bits for the distance. A negative
      // one is masked to two's complement: -6400 becomes 124672.
      bits_put(1, 1), bits_put(1, 1), bits_put(15, 4), bits_put(0, 1);
      bits_put(static_cast<std::uint32_t>(d[0]), 1);
      bits_put(static_cast<std::uint32_t>(d[1]) & 0x1FFFF, 17);
    }
    bits_put(0, 6);
    bits_flush();
    // The length leaves out the 2-byte tag word and the 4-byte length itself.
    le32(g_bits_buffer + 2, static_cast<std::uint32_t>(g_bits_pos - 6));
    put(job, g_bits_buffer, g_bits_pos);

    unsigned char place[7] = {0x85, 0x06, 0x02};
    le16(place + 3, static_cast<unsigned>(depth_));
    le16(place + 5, shape_id);
    put(job, place, sizeof place);
  }
  // The sound announced in the header goes with the pictures too.
  if (job.settings().has_sound()) write_sound_block(job);
  if (j > 10) {
    put(job, SHOW_FRAME, 2);
    // Removing the shape after its frame was shown frees the depth for the next picture.
    unsigned char remove[4] = {0x02, 0x07};
    le16(remove + 2, static_cast<unsigned>(depth_));
    put(job, remove, sizeof remove);
    char_id_ += 2;
    ++frames_;
  }
}

void swf_output::finish_file(Coutputwriter& job) {
  std::FILE* f = job.out_file;
  // Sound still queued after the last picture (the encoder's tail) goes
  // into frames of its own, so that it is played too.
  int sound_frames = 0;
  while (job.settings().has_sound() && g_swf_sound_queue[g_swf_queue_out].filled) {
    write_sound_block(job);
    put(job, SHOW_FRAME, 2);
    ++sound_frames;
  }
  static constexpr unsigned char end[2] = {0, 0};
  put(job, end, 2);
  if (std::fflush(f) != 0) g_output_write_error = 1;
  // Taken while the position is still at the end, before the seeks below; it counts the whole
  // file, signature included.
  const long total = std::ftell(f);
  unsigned char field[4];
  le32(field, static_cast<std::uint32_t>(total));
  const bool header_known = !bits_.empty();
  if (std::fseek(f, 4, SEEK_SET) != 0 || std::fwrite(field, 1, 4, f) != 4) g_output_write_error = 1;
  if (header_known) {
    unsigned char count[2];
    // The header counts the sound-only frames too, while the video stream's NumFrames below counts
    // coded pictures alone.
    le16(count, static_cast<unsigned>(frames_ + sound_frames));
    if (std::fseek(f, 22, SEEK_SET) != 0 || std::fwrite(count, 1, 2, f) != 2) g_output_write_error = 1;
    le16(count, static_cast<unsigned>(frames_));
    if (job.picture_path() == 0 &&
        (std::fseek(f, 8 + numframes_pos_, SEEK_SET) != 0 || std::fwrite(count, 1, 2, f) != 2))
      g_output_write_error = 1;
  }
  release_bits();
}

void swf_output::release_bits() {
  // The global pointer is cleared only while it still refers to this object's buffer, so a buffer
  // set by other code stays. A second call, as from the destructor, does nothing.
  if (!bits_.empty() && g_bits_buffer == bits_.data()) g_bits_buffer = nullptr;
  bits_.clear();
}

// The header is patched before the stream is closed, and the encoder is closed before its library
// is freed. The result is 0 in every case; write failures are reported through
// g_output_write_error.
int swf_output::finish(Coutputwriter& job, const std::string&) {
  if (job.out_file) finish_file(job);
  close_encoders();
  codec_free_sh263en();
  if (!close_output_stream(job.out_file)) g_output_write_error = 1;
  return 0;
}

}  // namespace

// The argument is ignored; the writer asks the job for its picture path each time.
std::unique_ptr<output_type_writer> make_swf_output(int) { return std::make_unique<swf_output>(); }
