// The decoder kit: a byte buffer in front of one decoder object. Frames are
// found by their headers; a header is believed when it follows the last
// frame decoded without a gap and continues its stream, or when the next
// frame's header confirms it, so that a stray 0xFF in garbage or in a tag
// is not taken for a frame.
#include "layer3/mpa_kit.h"

#include "layer3/mpa_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

struct mpa_handle {
  mpa_decoder* dec = nullptr;
  unsigned char in[MPA_KIT_INPUT_BYTES];
  int start = 0;            // first byte held
  int held = 0;             // bytes held from start on
  long long skipping = 0;   // bytes of an ID3v2 tag still to pass over
  bool ready = false;       // the decoder is set up for `stream`
  bool contiguous = false;  // nothing was passed over since the last frame
  mpa_frame_facts stream{};
  alignas(16) std::int16_t pcm[MPA_MAX_PCM_BYTES / 2];
};

namespace {

constexpr int ID3_HEADER_BYTES = 10;

bool same_stream(const mpa_frame_facts& a, const mpa_frame_facts& b) {
  return a.version == b.version && a.layer == b.layer && a.sample_rate == b.sample_rate && a.channels == b.channels;
}

// Whether the header behind a frame confirms it: the fields that stay the
// same from frame to frame of one stream all agree.
bool confirms(const mpa_frame_facts& f, const mpa_frame_facts& next) {
  return f.version == next.version && f.layer == next.layer && f.samplerate_index == next.samplerate_index &&
         f.mode == next.mode && f.crc_present == next.crc_present && f.copyright == next.copyright &&
         f.original == next.original && f.emphasis == next.emphasis;
}

// A Xing, Info or VBRI frame: it describes the file and carries no sound.
bool tag_frame(const mpa_frame_facts& f, const unsigned char* frame, int size) {
  if (f.tag_frame_size) return true;
  if (f.layer != 3) return false;
  const int side = f.version == 1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
  const int at = 4 + (f.crc_present ? 2 : 0) + side;
  return size >= at + 4 && std::memcmp(frame + at, "Info", 4) == 0;
}

void drop(mpa_handle& h, int bytes) {
  h.start += bytes;
  h.held -= bytes;
  if (h.held == 0) h.start = 0;
}

// Passes over `bytes` that are not a frame.
void pass_over(mpa_handle& h, int bytes) {
  drop(h, bytes);
  h.contiguous = false;
}

enum class verdict { frame, skip_byte, wait, passed };

// Passes over an ID3v2 tag at the front (its size is a 28-bit syncsafe
// number behind its 10-byte header); waits while its header is not whole.
verdict pass_id3(mpa_handle& h) {
  if (h.skipping > 0) {
    const int n = static_cast<int>(std::min<long long>(h.skipping, h.held));
    pass_over(h, n);
    h.skipping -= n;
    return verdict::passed;
  }
  const unsigned char* p = h.in + h.start;
  if (std::memcmp(p, "ID3", std::min(3, h.held)) != 0) return verdict::frame;
  if (h.held < ID3_HEADER_BYTES) return verdict::wait;
  if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return verdict::frame;
  h.skipping = ID3_HEADER_BYTES + ((long long)p[6] << 21 | p[7] << 14 | p[8] << 7 | p[9]) + ((p[5] & 0x10) ? 10 : 0);
  return pass_id3(h);
}

// Whether the bytes at the front start a frame to decode (or to pass over).
verdict judge(mpa_handle& h, mpa_frame_facts& f, int& size) {
  const unsigned char* p = h.in + h.start;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return verdict::skip_byte;
  if (!mpa_frame_info(*h.dec, p, h.held, &f, 0)) return verdict::skip_byte;
  size = mpa_frame_bytes(f);
  if (size <= 4 || size + 4 > MPA_KIT_INPUT_BYTES) return verdict::skip_byte;
  if (h.held < size) return verdict::wait;
  if (h.contiguous && h.ready && same_stream(f, h.stream)) return verdict::frame;
  if (h.held < size + 4) return verdict::wait;
  mpa_frame_facts next;
  if (!mpa_header_parse(p + size, &next)) return verdict::skip_byte;
  return confirms(f, next) ? verdict::frame : verdict::skip_byte;
}

}  // namespace

int mpa_open(mpa_handle** handle, int rate_option, int bits_option, int channel_option, int own_channels) {
  if (!handle) return MPA_KIT_BAD_HANDLE;
  *handle = nullptr;
  if (rate_option != 0 || bits_option != 0 || channel_option != 0 || own_channels != 1) return MPA_KIT_UNSUPPORTED;
  auto* h = new (std::nothrow) mpa_handle;
  if (!h) return MPA_KIT_NO_MEMORY;
  h->dec = mpa_decoder_create();
  if (!h->dec) {
    delete h;
    return MPA_KIT_NO_MEMORY;
  }
  mpa_tables_init(*h->dec);
  *handle = h;
  return 0;
}

int mpa_close(mpa_handle* handle) {
  if (!handle) return 0;
  mpa_decoder_destroy(handle->dec);
  delete handle;
  return 0;
}

int mpa_feed(mpa_handle* h, const unsigned char* bytes, int length, int* consumed) {
  if (consumed) *consumed = 0;
  if (!h || !consumed || length < 0 || (length > 0 && !bytes)) return MPA_KIT_BAD_HANDLE;
  if (h->start > 0 && h->start + h->held + length > MPA_KIT_INPUT_BYTES) {
    std::memmove(h->in, h->in + h->start, h->held);
    h->start = 0;
  }
  const int n = std::min(length, MPA_KIT_INPUT_BYTES - h->start - h->held);
  std::memcpy(h->in + h->start + h->held, bytes, n);
  h->held += n;
  *consumed = n;
  return 0;
}

int mpa_decode(mpa_handle* h, unsigned char* pcm, int capacity, int* produced) {
  if (produced) *produced = 0;
  if (!h || !produced || (capacity > 0 && !pcm)) return MPA_KIT_BAD_HANDLE;
  while (h->held > 0) {
    const verdict tag = pass_id3(*h);
    if (tag == verdict::passed) continue;
    if (tag == verdict::wait || h->held < 4) return MPA_KIT_NEED_MORE;
    mpa_frame_facts f;
    int size = 0;
    const verdict v = judge(*h, f, size);
    if (v == verdict::wait) return MPA_KIT_NEED_MORE;
    if (v == verdict::skip_byte) {
      pass_over(*h, 1);
      continue;
    }
    const unsigned char* frame = h->in + h->start;
    if (tag_frame(f, frame, size)) {
      pass_over(*h, size);
      continue;
    }
    if (!h->ready || !same_stream(f, h->stream)) {
      h->ready = mpa_decode_init(*h->dec, frame, size) != 0;
      if (!h->ready) {
        pass_over(*h, 1);
        continue;
      }
      h->stream = f;
    }
    if (capacity < f.pcm_bytes) return MPA_KIT_NO_ROOM;
    mpa_frame_info(*h->dec, frame, size, &f, 1);
    // A frame whose reservoir reaches back before the first frame held
    // writes no sound: it gives silence, not what the buffer held.
    std::memset(h->pcm, 0, sizeof h->pcm);
    mpa_decode_request request = mpa_request_for_frame(f, frame, size, h->pcm);
    if (!mpa_decode_frame(*h->dec, &request) || request.pcm_bytes > capacity) {
      pass_over(*h, size);
      continue;
    }
    h->contiguous = true;
    std::memcpy(pcm, h->pcm, request.pcm_bytes);
    drop(*h, request.frame_size);
    *produced = request.pcm_bytes;
    return 0;
  }
  return MPA_KIT_NEED_MORE;
}

int mpa_input_free(mpa_handle* h, int* bytes) {
  if (!h || !bytes) return MPA_KIT_BAD_HANDLE;
  *bytes = MPA_KIT_INPUT_BYTES - h->held;
  return 0;
}

int mpa_input_held(mpa_handle* h, int* bytes) {
  if (!h || !bytes) return MPA_KIT_BAD_HANDLE;
  *bytes = h->held;
  return 0;
}

int mpa_stream_format(mpa_handle* h, int* sample_rate, int* channels) {
  if (!h || !sample_rate || !channels) return MPA_KIT_BAD_HANDLE;
  *sample_rate = h->ready ? h->stream.sample_rate : 0;
  *channels = h->ready ? h->stream.channels : 0;
  return 0;
}
