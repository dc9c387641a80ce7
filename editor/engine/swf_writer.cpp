// The SWF output: the file header with its opening tags, one H.263 video
// frame or one JPEG picture per frame, the MP3 sound stream blocks, and the
// header patch at the end.
#include "engine/audio_sink.h"
#include "engine/bit_writer.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "effects/jpeg_helpers.h"
#include "project/codec_binding.h"
#include "project/settings_file.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes the SWF parts of an output as Coutputwriter methods: write_swf_header comes first, then
// write_swf_h263 or write_swf_jpeg for each picture, each taking queued sound along, and
// finish_swf last to drain the sound and patch the counts. State is split between the writer's
// swf_ members and globals, among them the sound ring and the bit writer's buffer, which the
// header sets up and the JPEG path reuses. The tags are hand-built bytes whose first word is code
// * 64 + length, a length of 63 announcing a 32-bit one.
constexpr int BITS_BUFFER_BYTES = 4096;
// Owns the memory g_bits_buffer points to, so it must not be resized between the header and
// finish_swf.
std::vector<unsigned char> g_bits_storage;

// Rates other than these three get code 0, which SWF reads as 5.5 kHz.
int rate_code(int rate) { return rate == 44100 ? 3 : rate == 22050 ? 2 : rate == 11025 ? 1 : 0; }

void le16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Four 22-bit coordinates after a 5-bit width make 93 bits, flushed to 12 bytes for every picture
// size. With the 8-byte signature and the 2-byte rate, that puts the frame count at offset 22,
// where finish_swf patches it. Units are twips, so 640 pixels become 12800.
void put_rect(int width, int height) {
  bits_put(22, 5);
  bits_put(0, 22);
  bits_put(static_cast<std::uint32_t>(width * 20), 22);
  bits_put(0, 22);
  bits_put(static_cast<std::uint32_t>(height * 20), 22);
  bits_flush();
}

}  // namespace

void Coutputwriter::write_swf_header(int width, int height) {
  g_bits_storage.assign(BITS_BUFFER_BYTES, 0);
  g_bits_buffer = g_bits_storage.data();
  g_bits_pos = 0;
  bits_reset();
  put_rect(width, height);
  put(g_bits_buffer, g_bits_pos);
  // The fraction of the rate is dropped and an unset rate becomes 15, so the divisor below is not
  // zero for rates of 1 and up.
  const int rate = out_frame_rate > 0 ? static_cast<int>(out_frame_rate) : 15;
  // Fraction byte first, then the whole rate: 15 gives 00 0F. The two zeros hold the place of the
  // frame count.
  const unsigned char timing[4] = {static_cast<unsigned char>(rate >> 8), static_cast<unsigned char>(rate & 0xFF), 0,
                                   0};
  put(timing, 4);
  const unsigned char background[5] = {0x43, 0x02, 0, 0, 255};
  put(background, 5);
  if (output_has_sound()) {
    const int code = rate_code(g_out_rate);
    const int stereo = g_out_channels > 1 ? 1 : 0;
    // Both format bytes carry rate code, 16-bit flag and stereo flag; the second adds 0x20 for
    // MP3. 22050 Hz mono gives 2 * 4 + 2 = 0x0A and 0x2A. The word after them is samples per
    // frame, 22050 / 15 = 1470.
    unsigned char head[8] = {0x86, 0x04, static_cast<unsigned char>(code * 4 + 2 + stereo),
                             static_cast<unsigned char>(0x20 + code * 4 + 2 + stereo)};
    le16(head + 4, static_cast<unsigned>(g_audio_sample_rate / rate));
    put(head, 8);
  }
  swf_frames = 0;
  if (g_swf_mode == 0) {
    // Skips the tag word and character id to reach NumFrames. finish_swf adds 8 to this, so
    // swf_length has to count from just after the 8-byte signature.
    swf_numframes_pos = swf_length + 4;
    unsigned char stream[12] = {0x0A, 0x0F, 1, 0, 0, 0};
    le16(stream + 6, static_cast<unsigned>(width));
    le16(stream + 8, static_cast<unsigned>(height));
    stream[10] = 0;
    stream[11] = 2;
    put(stream, 12);
  }
}

// Moves the sound due for one frame from the ring into a single SoundStreamBlock, or writes a
// block with zero samples when the next slot is not filled.
void Coutputwriter::write_swf_sound_block() {
  const int channels = g_audio_channels > 0 ? g_audio_channels : 1;
  const swf_sound_slot& first = g_swf_sound_queue[g_swf_queue_out];
  if (!first.filled) {
    static constexpr unsigned char empty[10] = {0xFF, 0x04, 4, 0, 0, 0, 0, 0, 0, 0};
    put(empty, sizeof empty);
    g_swf_sound_started = 1;
    return;
  }
  const int per_frame = out_frame_rate > 0 ? static_cast<int>(g_audio_sample_rate / out_frame_rate) : 0;
  const int per_block = g_enc_samples / channels;
  // Rounds up by one block: at 15 fps, 44100 Hz gives 2940 samples per frame, and with 1152 per
  // block k is 2 + 1 = 3. Fewer are taken if the ring runs out first.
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
  if (g_swf_sound_started && out_frame_rate > 0) {
    // The frame's start time in samples less the queue head's position, where running_count is in
    // bytes of 16-bit samples. A head already past the frame's start would give a negative value,
    // which becomes 0.
    seek = static_cast<int>(static_cast<long long>(swf_frames) * g_audio_sample_rate / out_frame_rate) -
           first.running_count / (2 * channels);
    if (seek < 0) seek = 0;
  }
  g_swf_sound_started = 1;
  unsigned char head[10] = {0xFF, 0x04};
  le32(head + 2, static_cast<std::uint32_t>(data_bytes + 4));
  // Bytes of 16-bit PCM become samples per channel: 4608 stereo bytes are 1152.
  le16(head + 6, static_cast<unsigned>(block_bytes / (2 * channels)));
  le16(head + 8, static_cast<unsigned>(seek));
  put(head, sizeof head);
  for (int i = 0; i < taken; ++i) {
    swf_sound_slot& s = g_swf_sound_queue[g_swf_queue_out];
    put(s.data, s.length);
    s.filled = 0;
    g_swf_queue_out = (g_swf_queue_out + 1) % SWF_QUEUE_SLOTS;
  }
}

void Coutputwriter::write_swf_h263(const picture_job&) {
  const coded_picture c = encode_sorenson();
  const int n = c.n;
  // Without coded bytes the frame holds just sound and ShowFrame, and swf_frames keeps its value
  // for the next picture.
  if (n > 0) {
    if (swf_frames == 0) {
      static constexpr unsigned char place[8] = {0x86, 0x06, 0x06, 1, 0, 1, 0, 0};
      put(place, sizeof place);
    } else {
      // A move of the object already at depth 1; its ratio word carries the frame number, matching
      // the number in the video frame tag below.
      unsigned char place[9] = {0x87, 0x06, 0x11, 1, 0, 0, 0, 0x00, 0x7F};
      le16(place + 5, static_cast<unsigned>(swf_frames));
      put(place, sizeof place);
    }
    unsigned char frame[10] = {0x7F, 0x0F};
    le32(frame + 2, static_cast<std::uint32_t>(n + 4));
    le16(frame + 6, 1);
    le16(frame + 8, static_cast<unsigned>(swf_frames));
    put(frame, sizeof frame);
    put(c.bytes.get(), n);
    ++swf_frames;
    ++frames_out;
  }
  write_swf_sound_block();
  static constexpr unsigned char show[2] = {0x40, 0x00};
  put(show, 2);
}

// Packs the rows to width * 3 bytes, turns them upside down and swaps red and blue before encoding
// at quality 75. Returns -3 when the packed copy could not be made.
int Coutputwriter::encode_jpeg_frame(const unsigned char* pixels, int stride, unsigned char* out, int capacity) {
  std::unique_ptr<char[]> packed(
      img_buf_pack_rows(reinterpret_cast<const char*>(pixels), enc_width, stride, enc_height));
  if (!packed) return -3;
  img_buf_flip_rows(packed.get(), static_cast<unsigned>(enc_width) * 3, enc_height);
  img_buf_swap_rb(packed.get(), enc_width, enc_height);
  return jpeg_encode_mem(out, capacity, reinterpret_cast<const unsigned char*>(packed.get()), enc_width, enc_height,
                         true, 75);
}

void Coutputwriter::write_swf_jpeg(const picture_job& job) {
  // Raw picture size plus room for headers: 320 x 240 gives 230400 + 4096 = 234496 bytes.
  const int capacity = enc_width * enc_height * 3 + 4096;
  std::vector<unsigned char> jpeg(capacity);
  const int j = encode_jpeg_frame(job.work, job.stride, jpeg.data(), capacity);
  if (j > 10) {
    unsigned char bits_head[12] = {0x7F, 0x05};
    le32(bits_head + 2, static_cast<std::uint32_t>(j + 6));
    le16(bits_head + 6, static_cast<unsigned>(swf_char_id));
    bits_head[8] = 0xFF, bits_head[9] = 0xD9, bits_head[10] = 0xFF, bits_head[11] = 0xD8;
    put(bits_head, sizeof bits_head);
    put(jpeg.data(), j);

    // DefineShape: a rectangle of the picture's size filled with the bitmap.
    g_bits_pos = 0;
    bits_reset();
    bits_put(0xBF, 8), bits_put(0x00, 8);
    bits_put(0, 32);  // length, patched below
    const unsigned shape_id = static_cast<unsigned>(swf_char_id + 1);
    bits_put(shape_id & 0xFF, 8), bits_put(shape_id >> 8, 8);
    put_rect(enc_width, enc_height);
    bits_put(1, 8);
    bits_put(0x41, 8);
    bits_put(static_cast<unsigned>(swf_char_id) & 0xFF, 8), bits_put(static_cast<unsigned>(swf_char_id) >> 8, 8);
    // Scale 0x140000 is 20.0 in 16.16 fixed point, turning bitmap pixels into twips; no rotation
    // and no translation follow.
    bits_put(1, 1), bits_put(22, 5), bits_put(0x140000, 22), bits_put(0x140000, 22);
    bits_put(0, 1), bits_put(0, 5);
    bits_flush();
    bits_put(0, 8);
    bits_put(0x10, 8);
    bits_put(0, 1), bits_put(0x04, 5), bits_put(1, 1);
    const std::int32_t w = enc_width * 20, h = enc_height * 20;
    // Pairs of vertical flag and signed distance that trace the rectangle and end where they
    // began.
    const std::int32_t deltas[4][2] = {{0, w}, {1, h}, {0, -w}, {1, -h}};
    for (const auto& d : deltas) {
      bits_put(1, 1), bits_put(1, 1), bits_put(15, 4), bits_put(0, 1);
      bits_put(static_cast<std::uint32_t>(d[0]), 1);
      // Distances are 17-bit two's complement, so a side can reach 65535 twips, or 3276 whole
      // pixels.
      bits_put(static_cast<std::uint32_t>(d[1]) & 0x1FFFF, 17);
    }
    bits_put(0, 6);
    bits_flush();
    // Fills in the length reserved above, without the 6 bytes of tag word and length field.
    le32(g_bits_buffer + 2, static_cast<std::uint32_t>(g_bits_pos - 6));
    put(g_bits_buffer, g_bits_pos);

    unsigned char place[7] = {0x85, 0x06, 0x02};
    le16(place + 3, static_cast<unsigned>(swf_depth));
    le16(place + 5, shape_id);
    put(place, sizeof place);
  }
  // The sound announced in the header goes with the pictures too.
  if (output_has_sound()) write_swf_sound_block();
  if (j > 10) {
    static constexpr unsigned char show[2] = {0x40, 0x00};
    put(show, 2);
    unsigned char remove[4] = {0x02, 0x07};
    le16(remove + 2, static_cast<unsigned>(swf_depth));
    put(remove, sizeof remove);
    // Two ids are used per picture, bitmap and shape: 1 and 2, then 3 and 4.
    swf_char_id += 2;
    ++swf_frames;
  }
}

void Coutputwriter::finish_swf() {
  // Sound still queued after the last picture (the encoder's tail) goes
  // into frames of its own, so that it is played too.
  int sound_frames = 0;
  static constexpr unsigned char show[2] = {0x40, 0x00};
  // Each pass empties at least one slot, since a filled head slot is taken whatever the rate.
  while (output_has_sound() && g_swf_sound_queue[g_swf_queue_out].filled) {
    write_swf_sound_block();
    put(show, 2);
    ++sound_frames;
  }
  static constexpr unsigned char end[2] = {0, 0};
  put(end, 2);
  if (std::fflush(out_file) != 0) g_output_write_error = 1;
  // Read before the seeks move the position away from the file's end.
  const long total = std::ftell(out_file);
  unsigned char field[4];
  le32(field, static_cast<std::uint32_t>(total));
  // Must be read before the pointer is cleared below; a null one means no header was written, so
  // just the file length is patched.
  const bool header_known = g_bits_buffer != nullptr;
  if (std::fseek(out_file, 4, SEEK_SET) != 0 || std::fwrite(field, 1, 4, out_file) != 4) g_output_write_error = 1;
  if (header_known) {
    unsigned char count[2];
    // Sound-only frames count in the file header but not in the video stream's own count.
    le16(count, static_cast<unsigned>(swf_frames + sound_frames));
    if (std::fseek(out_file, 22, SEEK_SET) != 0 || std::fwrite(count, 1, 2, out_file) != 2) g_output_write_error = 1;
    le16(count, static_cast<unsigned>(swf_frames));
    if (g_swf_mode == 0 &&
        (std::fseek(out_file, 8 + swf_numframes_pos, SEEK_SET) != 0 || std::fwrite(count, 1, 2, out_file) != 2))
      g_output_write_error = 1;
  }
  g_bits_storage.clear();
  g_bits_buffer = nullptr;
}
