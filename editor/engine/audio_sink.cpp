/*
 * Carries blocks of 16-bit PCM to the wave output, to the encoder of the current output, or to
 * both. audio_sink_write cuts g_pcm_block into chunks, resamples them when source and output
 * formats differ, and hands them to the sound_path in g_sound, whose functions collect whole
 * encoder blocks, encode them and deliver the result. The sequence is audio_sink_attach,
 * audio_encoder_open, writes, audio_encoder_close, then audio_encoder_release;
 * audio_sink_set_source has to come before the writes it applies to, with the output rate and
 * channels already set. All state sits in globals, so there is one sound stream at a time.
 */
#include "engine/audio_sink.h"

#include "engine/flv_tags.h"
#include "engine/output_globals.h"
#include "engine/output_types.h"
#include "engine/output_writer.h"
#include "engine/wave_out.h"
#include "project/codec_binding.h"
#include "project/project_tables.h"
#include "project/settings_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Input of audio_sink_write, which reads the block and does not free it.
unsigned char* g_pcm_block = nullptr;
int g_pcm_block_len = 0;
std::uint8_t g_audio_to_waveout = 0;
std::uint8_t g_audio_to_encoder = 0;

Czarvpcmchange g_resampler;
// Also the switch for resampling: while it is null, chunks pass through unconverted.
unsigned char* g_resample_out = nullptr;
int g_resample_block = 0;

// g_enc_samples counts 16-bit values and g_enc_block_bytes is twice that. The carry buffer holds
// one block and keeps the PCM left over between two writes.
int g_enc_samples = 0;
int g_enc_block_bytes = 0;
unsigned char* g_enc_carry = nullptr;
int g_enc_carry_len = 0;
unsigned char* g_enc_out = nullptr;
int g_enc_out_cap = 0;

unsigned char g_amr_stage[AMR_STAGE_BYTES];
int g_amr_stage_len = 0;

swf_sound_slot g_swf_sound_queue[SWF_QUEUE_SLOTS];
// Both indexes start at slot 0. A slot's filled flag, not a comparison of the indexes, tells
// whether the next slot is free.
int g_swf_queue_in = 0, g_swf_queue_out = 0, g_swf_sound_bytes = 0;
int g_swf_slot_capacity = 0;

std::uint8_t g_output_write_error = 0;
void (*g_wave_out_write)(const unsigned char* pcm, int bytes) = wave_out_write;

namespace {

constexpr int SWF_SLOT_BYTES = 2000;

// Bytes that went into the resampler and came out of it, and the two
// formats' bytes per second: the resampler holds back its filter's
// latency, which the end of the render takes out again.
long long g_resampled_in = 0, g_resampled_out = 0;
long long g_source_bps = 0, g_output_bps = 0;
// Size of the buffer that receives the encoded AMR data of one stage; the encoder is given it as
// its limit.
constexpr int AMR_AREA = 2048;
constexpr int AMR_FRAME_BYTES = 320;  // 160 samples: the AMR frame

// A null stream counts as a failed write. Errors are only recorded in g_output_write_error, and
// the encoding goes on.
void write_stream(std::FILE* stream, const void* data, std::size_t n) {
  if (!stream || std::fwrite(data, 1, n, stream) != n) g_output_write_error = 1;
}

// The output whose container takes the sound blocks itself (FLV tags, AVI
// chunks), attached while it is open.
Coutputwriter* g_container = nullptr;
// The FLV tags of sound written without an FLV output open (the sink on
// its own): a chain of their own, started anew with each encoder.
flv_tag_chain g_sound_only_tags;

void queue_swf_block(const unsigned char* data, int n, int block_bytes) {
  swf_sound_slot& slot = g_swf_sound_queue[g_swf_queue_in];
  if (slot.filled || !slot.data || n > g_swf_slot_capacity) return;  // full queue: the block is dropped
  std::memcpy(slot.data, data, n);
  slot.length = n;
  slot.block_bytes = block_bytes;
  // deliver_mp3 has already added this block, so the count includes it, and it goes on growing for
  // blocks dropped on a full queue.
  slot.running_count = g_swf_sound_bytes;
  slot.filled = 1;
  g_swf_queue_in = (g_swf_queue_in + 1) % SWF_QUEUE_SLOTS;
}

// The sound path of the output being written.
const sound_path* g_sound = &SOUND_NONE;

// Hands one encoded MP3 block (counted: the PCM bytes it encodes) to the
// container of the output; output that is not whole MPEG audio frames is
// dropped.
void deliver_mp3(std::FILE* stream, const unsigned char* data, int n, int counted) {
  // Covers an encoder that has no output yet as well as the -1 of an unbound function. Such a
  // block adds nothing to the byte count.
  if (n <= 0) return;
  g_swf_sound_bytes += counted;
  // MPEG audio frames start with a sync word whose first byte is 0xFF.
  if (data[0] != 0xFF || !g_sound->deliver) return;
  g_sound->deliver(stream, data, n, counted);
}

// These outputs cannot take sound without their container, so a missing one is recorded as a write
// error.
void deliver_container(std::FILE* stream, const unsigned char* data, int n, int counted) {
  if (g_container)
    g_container->write_sound(stream, data, n, counted);
  else
    g_output_write_error = 1;
}

void deliver_flv_tag(std::FILE* stream, const unsigned char* data, int n, int counted) {
  if (g_container)
    deliver_container(stream, data, n, counted);
  else
    g_sound_only_tags.put_sound(stream, data, n, g_out_rate, g_out_channels);
}

void deliver_swf_queue(std::FILE*, const unsigned char* data, int n, int counted) { queue_swf_block(data, n, counted); }

void deliver_stream(std::FILE* stream, const unsigned char* data, int n, int) { write_stream(stream, data, n); }

// The MPEG audio block coder the MP3 paths run: MP3, or Layer II for the
// disc types. Both take one block and give whole frames.
struct mpa_coder {
  // Returns the number of bytes written to out; zero or less means there is nothing to deliver.
  int (*code)(const short* pcm, int samples, unsigned char* out);
  int (*end)(unsigned char* out);
  void (*release)();
};
// An empty code pointer means that no coder is open; mp3_path and close_mp3 then return at once.
mpa_coder g_mpa = {};

// Through the bindings as they stand at each call.
int mp3_code(const short* pcm, int samples, unsigned char* out) {
  const auto f = wave_enmp3_binding.wave_enmp3code;
  return f ? f(pcm, samples, out) : -1;
}
int mp3_end(unsigned char* out) {
  const auto f = wave_enmp3_binding.wave_enmp3end;
  return f ? f(out) : -1;
}
int mp2_code(const short* pcm, int samples, unsigned char* out) {
  const auto f = wave_enmp2_binding.wave_enmp2code;
  return f ? f(pcm, samples, out) : -1;
}
int mp2_end(unsigned char* out) {
  const auto f = wave_enmp2_binding.wave_enmp2end;
  return f ? f(out) : -1;
}

// Joins the carried bytes and the new chunk, encodes the whole blocks and carries the rest. With a
// block of 4608 bytes, 1000 carried and 8192 new bytes make 9192: one block is encoded and 4584
// bytes stay. Layer II uses it too, since g_mpa selects the coder.
void mp3_path(std::FILE* stream, const unsigned char* chunk, int len) {
  if (!g_mpa.code || !g_enc_carry) return;
  std::vector<unsigned char> joined(static_cast<std::size_t>(g_enc_carry_len) + len);
  std::memcpy(joined.data(), g_enc_carry, g_enc_carry_len);
  std::memcpy(joined.data() + g_enc_carry_len, chunk, len);
  std::size_t at = 0;
  for (; joined.size() - at >= static_cast<std::size_t>(g_enc_block_bytes); at += g_enc_block_bytes) {
    // The carry buffer doubles as the encoder's input; its old bytes are already in joined, so
    // overwriting them loses nothing.
    std::memcpy(g_enc_carry, joined.data() + at, g_enc_block_bytes);
    const int n = g_mpa.code(reinterpret_cast<const short*>(g_enc_carry), g_enc_samples, g_enc_out);
    deliver_mp3(stream, g_enc_out, n, g_enc_block_bytes);
  }
  g_enc_carry_len = static_cast<int>(joined.size() - at);
  std::memcpy(g_enc_carry, joined.data() + at, g_enc_carry_len);
}

void aac_encode_block(const unsigned char* block) {
  int duration = 0, frames = 0;
  const int n = zarvaac_encode_binding.aacbuf_encode(reinterpret_cast<const short*>(block), g_enc_block_bytes,
                                                     g_enc_out, g_enc_out_cap, &duration, &frames);
  // The encoder reports the duration of what it returned, and that value goes to the MP4 writer
  // with the data. With no output nothing is added.
  if (n > 0) zarvmp4encode_binding.mp4en_audio(1, g_enc_out, n, duration);
}

void aac_path(std::FILE*, const unsigned char* chunk, int len) {
  if (!zarvaac_encode_binding.aacbuf_encode || !g_enc_carry) return;
  std::vector<unsigned char> joined(static_cast<std::size_t>(g_enc_carry_len) + len);
  std::memcpy(joined.data(), g_enc_carry, g_enc_carry_len);
  std::memcpy(joined.data() + g_enc_carry_len, chunk, len);
  std::size_t at = 0;
  // Unlike mp3_path, a remainder of exactly one block is kept back rather than encoded, so after
  // any sound has arrived close_aac still has a last block. The carry buffer holds a full block,
  // so it fits.
  for (; joined.size() - at > static_cast<std::size_t>(g_enc_block_bytes); at += g_enc_block_bytes) {
    std::memcpy(g_enc_carry, joined.data() + at, g_enc_block_bytes);
    aac_encode_block(g_enc_carry);
  }
  g_enc_carry_len = static_cast<int>(joined.size() - at);
  std::memcpy(g_enc_carry, joined.data() + at, g_enc_carry_len);
}

// Encodes the first bytes of the stage and empties it. The duration is given in samples, two bytes
// each: 320 bytes count as 160.
void amr_encode_stage(int bytes) {
  unsigned char area[AMR_AREA];
  int frames = 0;
  const int n =
      zarvamr_encode_binding.amrbuf_encode(reinterpret_cast<const short*>(g_amr_stage), bytes, area, AMR_AREA, &frames);
  if (n > 0) zarvmp4encode_binding.mp4en_audio(1, area, n, bytes / 2);
  g_amr_stage_len = 0;
}

void amr_path(std::FILE*, const unsigned char* chunk, int len) {
  if (!zarvamr_encode_binding.amrbuf_encode) return;
  // A chunk that does not fill the stage is only appended. A sum of exactly AMR_STAGE_BYTES goes
  // on below and is encoded at once.
  if (g_amr_stage_len > 0 && g_amr_stage_len + len < AMR_STAGE_BYTES) {
    std::memcpy(g_amr_stage + g_amr_stage_len, chunk, len);
    g_amr_stage_len += len;
    return;
  }
  int at = 0;
  if (g_amr_stage_len > 0) {
    // The test above has made sure that the chunk holds at least this many bytes.
    at = AMR_STAGE_BYTES - g_amr_stage_len;
    std::memcpy(g_amr_stage + g_amr_stage_len, chunk, at);
    amr_encode_stage(AMR_STAGE_BYTES);
  }
  for (; len - at >= AMR_STAGE_BYTES; at += AMR_STAGE_BYTES) {
    std::memcpy(g_amr_stage, chunk + at, AMR_STAGE_BYTES);
    amr_encode_stage(AMR_STAGE_BYTES);
  }
  const int rest = len - at;
  if (rest > 0) std::memcpy(g_amr_stage, chunk + at, static_cast<std::size_t>(rest));
  // Set after the encoding, because amr_encode_stage resets the length to 0.
  g_amr_stage_len = rest > 0 ? rest : 0;
}

// With no encoder open g_sound points to SOUND_NONE, which ignores the chunk.
void to_encoder(std::FILE* stream, const unsigned char* chunk, int len) { g_sound->encode(stream, chunk, len); }

// chunk is the number of PCM bytes taken per step, work the starting size of the buffer they are
// converted in. work has to be at least chunk, since the raw chunk is copied there first.
struct chunking {
  int chunk, work;
};
// The tests run from the outside in: 0.4 gives 3072, exactly 0.5 gives 5120, and 1 to 2 give 8192.
// Each chunk size is a multiple of 4, so a 16-bit stereo frame is not split between chunks.
chunking chunking_for(double speed) {
  if (speed > 2) return {2000, 40000};
  if (speed < 0.5) return {3072, 49152};
  if (speed < 1) return {5120, 92160};
  return {8192, 184320};
}

// Returns the encoder staging and the sound queue to their empty state. It may run repeatedly,
// because the pointers are nulled after the delete. PCM still waiting in the carry or the AMR
// stage is lost, so the close has to come first.
void free_staging() {
  delete[] g_enc_carry;
  delete[] g_enc_out;
  g_enc_carry = g_enc_out = nullptr;
  g_enc_carry_len = g_enc_out_cap = g_enc_samples = g_enc_block_bytes = 0;
  g_amr_stage_len = 0;
  for (auto& slot : g_swf_sound_queue) {
    delete[] slot.data;
    slot = swf_sound_slot{};
  }
  g_swf_queue_in = g_swf_queue_out = g_swf_sound_bytes = 0;
}

// Overwrites the buffer pointers without freeing them, so free_staging has to run before;
// audio_encoder_open does that.
void alloc_staging(int samples, int out_capacity) {
  g_enc_samples = samples;
  g_enc_block_bytes = 2 * samples;
  g_enc_carry = new unsigned char[g_enc_block_bytes];
  g_enc_carry_len = 0;
  g_enc_out_cap = out_capacity;
  g_enc_out = new unsigned char[out_capacity];
}

int open_mp3(const output_type&) {
  if (codec_load_wave_enmp3() < 0) return -1;
  int samples = 0, capacity = 0, r;
  auto& e = wave_enmp3_binding;
  // 0 is constant bit rate, 1 variable, and any other value average bit rate. The encoder answers
  // with its block size in samples and the output space it needs.
  if (g_mp3_encode_type == 0)
    r = e.wave_enmp3init_new(&samples, &capacity, g_out_rate, g_mp3_cbr_rate, g_out_channels, 0);
  else if (g_mp3_encode_type == 1)
    r = e.wave_enmp3init_vbr(&samples, &capacity, g_out_rate, g_mp3_cbr_rate, g_out_channels, 0, g_mp3_vbr_quality,
                             g_mp3_vbr_min, g_mp3_vbr_max);
  else
    r = e.wave_enmp3init_abr(&samples, &capacity, g_out_rate, g_mp3_cbr_rate, g_out_channels, 0, g_mp3_abr_rate);
  if (r < 0 || samples <= 0 || capacity <= 0) return -1;
  alloc_staging(samples, capacity);
  // Set only after the encoder and its buffers are ready, since a non-empty g_mpa is what lets
  // mp3_path run.
  g_mpa = {mp3_code, mp3_end, codec_free_wave_enmp3};
  return 0;
}

// Layer II at the disc type's own rate and bit rate (its row's profile).
int open_mp2(const output_type& type) {
  // The profile is tested before the library is loaded, so a type without a Layer II bit rate
  // fails with nothing to undo.
  if (!type.mpeg || type.mpeg->sound_kbps <= 0 || codec_load_wave_enmp2() < 0) return -1;
  int samples = 0, capacity = 0;
  auto& e = wave_enmp2_binding;
  if (e.wave_enmp2init(&samples, &capacity, g_out_rate, type.mpeg->sound_kbps, g_out_channels) < 0 || samples <= 0 ||
      capacity <= 0) {
    codec_free_wave_enmp2();
    return -1;
  }
  alloc_staging(samples, capacity);
  g_mpa = {mp2_code, mp2_end, codec_free_wave_enmp2};
  return 0;
}

int open_mp3_swf_queue(const output_type& type) {
  // The encoder has to be open first, because the slot size depends on the output capacity it
  // reports.
  if (open_mp3(type) < 0) return -1;
  // A slot holds any block the encoder can give, not only 2000 bytes.
  g_swf_slot_capacity = std::max(SWF_SLOT_BYTES, g_enc_out_cap);
  for (auto& slot : g_swf_sound_queue) slot = swf_sound_slot{new unsigned char[g_swf_slot_capacity], 0, 0, 0, 0};
  return 0;
}

int open_aac(const output_type&) {
  if (codec_load_zarvaac_encode() < 0) return -1;
  unsigned char config[64];
  int config_len = 0;
  const int samples = zarvaac_encode_binding.aacbuf_init(g_out_rate, g_out_channels, g_aac_rate, 6, g_aac_type,
                                                         "zarvcutter", config, &config_len);
  if (samples <= 0) return -1;
  // The output buffer gets as many bytes as one PCM block: 2048 samples make 4096 bytes for each.
  alloc_staging(samples, 2 * samples);
  zarvmp4encode_binding.mp4en_addaudio(2, g_out_rate, g_out_channels, samples);
  if (config_len > 0) zarvmp4encode_binding.mp4en_setaudioinfo(config, config_len);
  return 0;
}

int open_amr(const output_type&) {
  if (codec_load_zarvamr_encode() < 0) return -1;
  static constexpr int mode_values[8] = {475, 515, 59, 67, 74, 795, 102, 122};
  void* handle = nullptr;
  // A mode index outside 0 to 7 falls back to 122, the same value as index 7.
  const int mode = g_amr_mode >= 0 && g_amr_mode < 8 ? mode_values[g_amr_mode] : 122;
  if (zarvamr_encode_binding.amrbuf_init(mode, &handle) < 0) return -1;
  g_amr_stage_len = 0;
  // The track is declared as 8000 Hz mono whatever the output settings say, so the PCM that
  // reaches amr_path has to be in that format.
  zarvmp4encode_binding.mp4en_addaudio(1, 8000, 1, 8);
  return 0;
}

}  // namespace

// Sends the whole of g_pcm_block through in chunks; encoder and wave output get the same converted
// bytes. The speed only selects the chunk sizes. The result is 0 even after a failed write, which
// shows in g_output_write_error.
int audio_sink_write(std::FILE* stream, double speed) {
  const chunking c = chunking_for(speed);
  std::vector<unsigned char> work(c.work);
  for (int offset = 0; offset < g_pcm_block_len; offset += c.chunk) {
    int len = std::min(c.chunk, g_pcm_block_len - offset);
    std::memcpy(work.data(), g_pcm_block + offset, len);
    if (g_resample_out) {
      const int n = g_resampler.pcm_change(work.data(), len, g_resample_out, 8 * g_resample_block, true);
      // Counted before the result is tested: the resampler has taken the input even when it gives
      // nothing back yet, and drain_resampler needs the true total.
      g_resampled_in += len;
      if (n <= 0) continue;
      g_resampled_out += n;
      // A chunk that grew past the work buffer enlarges it rather than
      // overrunning it.
      if (n > c.work) work.resize(n);
      std::memcpy(work.data(), g_resample_out, n);
      len = n;
    }
    if (g_audio_to_encoder == 1) to_encoder(stream, work.data(), len);
    if (g_audio_to_waveout == 1 && g_wave_out_write) g_wave_out_write(work.data(), len);
  }
  return 0;
}

// Sets up the conversion from the source format to the output format, or switches it off when the
// two match. The byte counts start again at 0, so sound still held for the previous source has to
// be drained before.
int audio_sink_set_source(int source_rate, int source_channels) {
  delete[] g_resample_out;
  g_resample_out = nullptr;
  g_resample_block = 0;
  g_resampled_in = g_resampled_out = 0;
  // Two bytes per sample: 44100 Hz stereo makes 176400 bytes per second.
  g_source_bps = static_cast<long long>(source_rate) * source_channels * 2;
  g_output_bps = static_cast<long long>(g_out_rate) * g_out_channels * 2;
  if (source_rate <= 0 || source_channels <= 0 || !output_has_sound()) return 0;
  if (source_rate == g_out_rate && source_channels == g_out_channels) return 0;
  // The ratio is output to source: from 22050 to 44100 Hz it is 2.
  g_resample_block = g_resampler.pcm_init(static_cast<double>(g_out_rate) / source_rate, 0, source_channels, 16);
  g_resampler.pcm_setch(g_out_channels);
  g_resampler.pcm_setbit(16);
  if (g_resample_block <= 0) return -1;
  // The same factor 8 is passed to pcm_change as the size of this buffer; the two have to change
  // together.
  g_resample_out = new unsigned char[8 * static_cast<std::size_t>(g_resample_block)];
  return 0;
}

// Drops what an earlier encoder left, picks the sound path and opens it. An output has to be
// attached before the call for its type to be used.
int audio_encoder_open() {
  free_staging();
  g_sound_only_tags = flv_tag_chain{};
  // The open output's row; without one (the sink on its own) g_output_mode's.
  const output_type* type = g_container && g_container->type() ? g_container->type() : output_type_of(g_output_mode);
  g_sound = type ? type->sound : &SOUND_NONE;
  // An output without sound succeeds with nothing opened. free_staging has nulled the carry
  // buffer, so the MP3 and AAC paths do nothing.
  if (!output_has_sound() || !type) return 0;
  return g_sound->open(*type);
}

void audio_sink_attach(Coutputwriter* output) { g_container = output; }

// Only the attached output can detach itself, so closing an earlier one does not cut off its
// successor.
void audio_sink_detach(const Coutputwriter* output) {
  if (g_container == output) g_container = nullptr;
}

namespace {

// Pushes silence through the resampler until the converted sound is as
// long as the sound that went in, and encodes that tail.
void drain_resampler(std::FILE* stream) {
  if (!g_resample_out || g_source_bps <= 0 || !g_audio_to_encoder) return;
  const int frame = g_out_channels * 2;
  // The expected output length less the actual one. 176400 bytes of 44100 Hz stereo should give
  // 44100 bytes at 22050 Hz mono; if 43000 came out, 1100 are missing.
  long long missing = g_resampled_in * g_output_bps / g_source_bps - g_resampled_out;
  // Rounds down to whole frames, so that the channels stay in step.
  missing -= missing % frame;
  std::vector<unsigned char> silence(8192, 0);
  // The limit of 64 rounds ends the loop when the resampler gives nothing back.
  for (int round = 0; missing > 0 && round < 64; ++round) {
    // The silence is not added to g_resampled_in, otherwise the target length would grow with each
    // round.
    const int n = g_resampler.pcm_change(silence.data(), static_cast<int>(silence.size()), g_resample_out,
                                         8 * g_resample_block, true);
    if (n <= 0) continue;
    // Cuts off whatever goes beyond the expected length.
    const int take = static_cast<int>(std::min<long long>(n, missing));
    g_resampled_out += take;
    missing -= take;
    std::vector<unsigned char> tail(g_resample_out, g_resample_out + take);
    to_encoder(stream, tail.data(), take);
  }
}

void close_amr(std::FILE*) {
  if (!zarvamr_encode_binding.amrbuf_encode) return;
  if (g_amr_stage_len > 0) {
    // Whole AMR frames only: the last one is filled with silence.
    const int bytes = (g_amr_stage_len + AMR_FRAME_BYTES - 1) / AMR_FRAME_BYTES * AMR_FRAME_BYTES;
    // 700 staged bytes round up to 960, so 260 zero bytes are added. AMR_STAGE_BYTES has to be a
    // multiple of 320 for the rounded length to stay inside the stage.
    std::memset(g_amr_stage + g_amr_stage_len, 0, bytes - g_amr_stage_len);
    amr_encode_stage(bytes);
  }
  zarvamr_encode_binding.amrbuf_close();
  codec_free_zarvamr_encode();
}

void close_aac(std::FILE*) {
  if (!g_enc_carry || !zarvaac_encode_binding.aacbuf_encode) return;
  if (g_enc_carry_len > 0) {
    // Fills the last block with silence to its full size; a carry that is already full gets no
    // padding.
    std::memset(g_enc_carry + g_enc_carry_len, 0, g_enc_block_bytes - g_enc_carry_len);
    aac_encode_block(g_enc_carry);
  }
  zarvaac_encode_binding.aacbuf_close();
  codec_free_zarvaac_encode();
}

void close_mp3(std::FILE* stream) {
  if (!g_enc_carry || !g_mpa.code) return;
  // The encoder takes a short last block as it is; then its delayed frames.
  if (g_enc_carry_len >= 2) {
    const int samples = g_enc_carry_len / 2;
    const int n = g_mpa.code(reinterpret_cast<const short*>(g_enc_carry), samples, g_enc_out);
    deliver_mp3(stream, g_enc_out, n, samples * 2);
  }
  const int n = g_mpa.end(g_enc_out);
  // Counted as 0, because the PCM behind these delayed frames was counted when it went in.
  deliver_mp3(stream, g_enc_out, n, 0);
  // Has to run before g_mpa is cleared, which is where the pointer is kept. After that a second
  // close does nothing.
  g_mpa.release();
  g_mpa = {};
}

}  // namespace

void audio_sink_drain(std::FILE* stream) {
  drain_resampler(stream);
  // With both counts at 0 a following audio_encoder_close finds nothing missing and adds no second
  // tail.
  g_resampled_in = g_resampled_out = 0;
}

void audio_encoder_close(std::FILE* stream) {
  // Has to come first, because the tail still passes through the encoder that the next call
  // closes.
  drain_resampler(stream);
  g_sound->close(stream);
}

// Frees the buffers without encoding what they hold, so it belongs after audio_encoder_close.
void audio_encoder_release() {
  free_staging();
  g_mpa = {};
  g_sound = &SOUND_NONE;
}

namespace {

// The functions of SOUND_NONE let callers go through g_sound without asking whether there is an
// encoder.
int open_nothing(const output_type&) { return 0; }
void encode_nothing(std::FILE*, const unsigned char*, int) {}
void close_nothing(std::FILE*) {}

}  // namespace

// The last entry is the delivery that deliver_mp3 calls. It is null for AAC and AMR, whose encode
// functions pass their data straight to the MP4 writer.
const sound_path SOUND_NONE = {open_nothing, encode_nothing, close_nothing, nullptr};
const sound_path SOUND_MP3_FLV_TAGS = {open_mp3, mp3_path, close_mp3, deliver_flv_tag};
const sound_path SOUND_MP3_AVI_CHUNKS = {open_mp3, mp3_path, close_mp3, deliver_container};
const sound_path SOUND_MP3_SWF_QUEUE = {open_mp3_swf_queue, mp3_path, close_mp3, deliver_swf_queue};
const sound_path SOUND_MP3_STREAM = {open_mp3, mp3_path, close_mp3, deliver_stream};
const sound_path SOUND_MP2_STREAM = {open_mp2, mp3_path, close_mp3, deliver_stream};
const sound_path SOUND_AAC_SAMPLES = {open_aac, aac_path, close_aac, nullptr};
const sound_path SOUND_AMR_SAMPLES = {open_amr, amr_path, close_amr, nullptr};
