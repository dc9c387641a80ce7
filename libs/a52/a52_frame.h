// Decoding of one AC-3 frame: sync information and bit stream information,
// then six audio blocks, each to 256 stereo samples of 16-bit PCM (the
// channels mixed down with this library's gains).
#pragma once

#include <cstdint>

#include "a52_bitalloc.h"
#include "a52_bitstream.h"
#include "a52_dither.h"

namespace a52 {

struct sync_info {
  int fscod = 0;
  int frmsizecod = 0;
  int frame_words = 0;  // 0 for a frame-size code outside the table
};

struct stream_info {
  int bsid = 0, bsmod = 0, acmod = 0, nfchans = 0;
  int cmixlev = 0, surmixlev = 0, dsurmod = 0, lfeon = 0;
};

// The audio-block record: side information and per-channel arrays. It
// starts blank for every frame; within a frame a block reuses what the
// previous block sent. Channels 0-4 are the full-bandwidth channels in the
// stream's order, then the coupling channel and the LFE channel.
constexpr int CPL = 5;
constexpr int LFE_CHANNEL = 6;

struct audio_block {
  int blksw[5] = {}, dithflag[5] = {};
  bool cplinu = false, phsflginu = false;
  bool chincpl[5] = {};
  int cplbegf = 0, cplendf = 0, cplstrtmant = 0, cplendmant = 0;
  int ncplsubnd = 0, ncplbnd = 0;
  std::uint8_t subband_band[18] = {};  // coupling band of each sub-band
  float cplco[5][18] = {};
  std::uint8_t phsflg[18] = {};
  int nrematbnd = 0;
  std::uint8_t rematflg[4] = {};
  int expstr[7] = {};
  int chbwcod[5] = {};
  int endmant[7] = {};
  bitalloc_params ba;
  bitalloc_channel alloc[7];
  int cplfleak = 0, cplsleak = 0;
  std::int8_t exp[7][256] = {};
  std::uint8_t bap[7][256] = {};
  // Channels whose allocation inputs changed in this block (all in the
  // first): only these are allocated again.
  bool realloc[7] = {true, true, true, true, true, true, true};
  // Bandwidth codes above 60 met by the parse, limited there and counted
  // as repairs by the next check.
  int bandwidth_repairs = 0;
};

class frame_decoder {
public:
  frame_decoder();

  // A new stream: no overlap from an earlier one, the dither from its seed.
  void reset();

  // Blank records, then the sync word (at any bit) and the headers; false
  // when the data holds no sync word.
  bool start_frame(bit_reader& bits);
  const sync_info& sync() const { return sync_; }
  const stream_info& stream() const { return bsi_; }

  // Decodes block blk (0..5) into 256 interleaved stereo pairs. Returns
  // false when a check stops the frame (the block is not output).
  bool decode_block(bit_reader& bits, std::int16_t* stereo);
  // Repairs and faults of the last check.
  int guard_count() const { return guard_count_; }

  // Skips to the frame's end and reads its CRC word; returns the count of
  // one more check.
  int end_frame(bit_reader& bits);

private:
  void read_bsi(bit_reader& bits);
  void parse_block(bit_reader& bits);
  void parse_coupling(bit_reader& bits);
  void parse_exponents(bit_reader& bits);
  void parse_allocation(bit_reader& bits);
  void allocate();
  void read_mantissas(bit_reader& bits);
  void decouple();
  void rematrix();
  void transform();
  void downmix(std::int16_t* stereo) const;
  bool check_guard();

  sync_info sync_;
  stream_info bsi_;
  audio_block blk_;
  dither_source dither_;
  int exponent_errors_ = 0;
  int guard_count_ = 0;
  // The coefficients of the block: the full-bandwidth channels, then LFE;
  // the coupling channel's apart until the channels are decoupled.
  alignas(16) float coeff_[6][256] = {};
  float coupling_[256] = {};
  alignas(16) float samples_[6][256] = {};
  alignas(16) float delay_[6][256] = {};
};

}  // namespace a52
