// Decoder objects and the numbered instances: frame facts, stream set-up
// and the decoding of one frame through the layer chosen for the stream.
#include "mpa_header.h"
#include "mpa_state.h"
#include "mpa_synth.h"

#include <new>

using namespace mpa_detail;

mpa_decoder* mpa_decoder_create() { return new (std::nothrow) mpa_decoder{}; }

void mpa_decoder_destroy(mpa_decoder* dec) { delete dec; }

void mpa_set_min_frame_bytes(mpa_decoder& dec, int bytes) { dec.min_frame_bytes = bytes; }

int mpa_header_parse(const unsigned char* frame, mpa_frame_facts* out) { return parse_header(frame, out) ? 1 : 0; }

int mpa_frame_bytes(const mpa_frame_facts& f) {
  if (f.tag_frame_size) return f.tag_frame_size;
  return f.padding ? f.long_frame_size : f.short_frame_size;
}

int mpa_header_bitrate(const mpa_frame_facts& header) { return header_bitrate(header); }

int mpa_header_samplerate(const mpa_frame_facts& header) { return header_samplerate(header); }

mpa_decode_request mpa_request_for_frame(const mpa_frame_facts& facts, const unsigned char* frame, int available,
                                         int16_t* pcm) {
  mpa_decode_request r{};
  r.header = facts;
  r.bit_rate = facts.bit_rate;
  r.frame = frame;
  r.available = available;
  r.frame_size = facts.padding ? facts.long_frame_size : facts.short_frame_size;
  r.pcm = pcm;
  r.pcm_bytes = facts.pcm_bytes;
  return r;
}

void mpa_tables_init(mpa_decoder& dec) {
  // The tables themselves are shared and read-only; a new stream only
  // forgets the decoder chosen for the previous one.
  dec.layer = 0;
}

int mpa_frame_info(mpa_decoder& dec, const unsigned char* frame, int available, mpa_frame_facts* out, int remember) {
  if (available < 4 || available < dec.min_frame_bytes) return 0;
  mpa_frame_facts f;
  if (!frame_facts(frame, available, &f)) return 0;
  *out = f;
  if (remember) {
    dec.remembered_rate = f.sample_rate;
    dec.remembered_pcm_bytes = f.pcm_bytes;
  }
  return 1;
}

int mpa_decode_init(mpa_decoder& dec, const unsigned char* frame, int available) {
  mpa_frame_facts f;
  dec.layer = 0;
  if (!mpa_frame_info(dec, frame, available, &f, 0)) return 0;
  if (f.layer == 2 && !layer2_has_table(f)) return 0;
  synth_reset(dec.synth[0]);
  synth_reset(dec.synth[1]);
  if (f.layer == 3)
    layer3_init(dec, f);
  else
    layer12_init(dec, f);
  dec.layer = f.layer;
  dec.version = f.version;
  dec.sample_rate = f.sample_rate;
  dec.channels = f.channels;
  return 1;
}

bool mpa_frame_matches_stream(const mpa_decoder& dec, const mpa_frame_facts& f) {
  return dec.layer != 0 && f.layer == dec.layer && f.version == dec.version && f.sample_rate == dec.sample_rate &&
         f.channels == dec.channels;
}

int mpa_decode_frame(mpa_decoder& dec, mpa_decode_request* req) {
  if (req->frame_size <= 4 || req->available < 4) return 0;
  mpa_frame_facts h;
  if (!parse_header(req->frame, &h)) return 0;
  h.sample_rate = header_samplerate(h);
  h.channels = h.mode == 3 ? 1 : 2;
  // A frame of another layer, rate or channel count would not fit the
  // decoder's state and PCM buffer.
  if (!mpa_frame_matches_stream(dec, h)) return 0;
  const int size = frame_size_with_padding(h, dec.remembered_rate);
  if (req->frame_size < size || req->available < size) return 0;
  switch (dec.layer) {
    case 1: layer1_decode_frame(dec, h, req->frame, size, req->pcm); break;
    case 2:
      if (!layer2_has_table(h)) return 0;
      layer2_decode_frame(dec, h, req->frame, size, req->pcm);
      break;
    default: layer3_decode_frame(dec, h, req->frame, size, req->pcm); break;
  }
  req->frame_size = size;
  req->pcm_bytes = dec.remembered_pcm_bytes;
  return 1;
}

// The numbered instances. Hosts that link this core into a shared library
// keep its symbols hidden, so every library has its own table.
mpa_decoder& mpa_instance(int inst) {
  static mpa_decoder* const instances = [] {
    static mpa_decoder all[MPA_INSTANCES];
    for (mpa_decoder& d : all) d.min_frame_bytes = MPA_MIN_FRAME_BYTES;
    return all;
  }();
  return instances[inst];
}

void mpa_tables_init(int inst) { mpa_tables_init(mpa_instance(inst)); }

int mpa_frame_info(int inst, const unsigned char* frame, int available, mpa_frame_facts* out, int remember) {
  return mpa_frame_info(mpa_instance(inst), frame, available, out, remember);
}

int mpa_decode_init(int inst, const unsigned char* frame, int available) {
  return mpa_decode_init(mpa_instance(inst), frame, available);
}

int mpa_decode_frame(int inst, mpa_decode_request* request) { return mpa_decode_frame(mpa_instance(inst), request); }
