// The VOL, GOV and VOP headers, read into the header record.
#include <algorithm>
#include <cstring>

#include "mpeg4_state.h"

namespace m4v {
namespace {

// Maps a position in the coded order to a row-by-row index in the 8x8 block: entry 2 is 8, the
// first column of the second row.
constexpr std::int32_t ZIGZAG_SCAN[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                          12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                          35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr std::int32_t ALTERNATE_HORIZONTAL_SCAN[64] = {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14,
                                                        13, 12, 19, 18, 24, 25, 32, 33, 26, 27, 20, 21, 22, 23, 28, 29,
                                                        30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37, 38, 39, 44, 45,
                                                        46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63};
constexpr std::int32_t ALTERNATE_VERTICAL_SCAN[64] = {0,  8,  16, 24, 1, 9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49,
                                                      41, 33, 26, 18, 3, 11, 4,  12, 19, 27, 34, 42, 50, 58, 35, 43,
                                                      51, 59, 20, 28, 5, 13, 6,  14, 21, 29, 36, 44, 52, 60, 37, 45,
                                                      53, 61, 22, 30, 7, 15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};
// Both default matrices are stored row by row, unlike matrices in the stream, which arrive in
// zigzag order.
constexpr std::int32_t DEFAULT_INTRA_MATRIX[64] = {8,  17, 18, 19, 21, 23, 25, 27, 17, 18, 19, 21, 23, 25, 27, 28,
                                                   20, 21, 22, 23, 24, 26, 28, 30, 21, 22, 23, 24, 26, 28, 30, 32,
                                                   22, 23, 24, 26, 28, 30, 32, 35, 23, 24, 26, 28, 30, 32, 35, 38,
                                                   25, 26, 28, 30, 32, 35, 38, 41, 27, 28, 30, 32, 35, 38, 41, 45};
constexpr std::int32_t DEFAULT_NONINTRA_MATRIX[64] = {16, 17, 18, 19, 20, 21, 22, 23, 17, 18, 19, 20, 21, 22, 23, 24,
                                                      18, 19, 20, 21, 22, 23, 24, 25, 19, 20, 21, 22, 23, 24, 26, 27,
                                                      20, 21, 22, 23, 25, 26, 27, 28, 21, 22, 23, 24, 26, 27, 28, 30,
                                                      22, 23, 24, 26, 27, 28, 30, 31, 23, 24, 25, 27, 28, 30, 31, 33};

// These sixteen codes each start a VOL; the low four bits are the layer id, so 0x123 is layer 3.
constexpr std::uint32_t VOL_FIRST = 0x120, vol_last = 0x12F;
constexpr std::uint32_t GOV_CODE = 0x1B3;
constexpr std::uint32_t VOP_CODE = 0x1B6;

// The smallest width that can hold 0 to resolution - 1, at least 1 and at most 16 bits. A
// resolution of 25 needs 5 bits and 30000 needs 15; resolutions of 0 and 1 both give 1.
int time_increment_bits(int resolution) {
  int bits = 1;
  while (bits < 16 && (1 << bits) < resolution) ++bits;
  return bits;
}

// Matrix values in zigzag order; a 0 ends the list and the rest repeat the
// last value given. Without a tables block the values are read and dropped.
void read_matrix(bit_reader& br, std::int32_t* matrix) {
  // For the bytes 8, 16, 0 the first position gets 8 and the other 63 get 16. A leading 0 leaves
  // the matrix as it was. After 64 values no terminator is read. Since reads past the end of the
  // frame give 0, a cut-off list also ends here.
  int last = 0;
  int k = 0;
  for (; k < 64; ++k) {
    const int v = static_cast<int>(br.get(8));
    if (v == 0) break;
    last = v;
    if (matrix) matrix[ZIGZAG_SCAN[k]] = v;
  }
  if (matrix && k > 0)
    for (; k < 64; ++k) matrix[ZIGZAG_SCAN[k]] = last;
}

// Reads on past unsupported tools and leaves the verdict in st.vol_unsupported instead of
// returning an error. Fields whose presence flag is off mostly keep the value of an earlier VOL,
// so a reader of the record must check the flag first.
void parse_vol(bit_reader& br, decoder_state& st, decoder_tables* tables) {
  mpeg4_header_rec& h = st.hdr;
  bool unsupported = false;
  h.random_accessible_vol = static_cast<int>(br.get(1));
  h.video_object_type_indication = static_cast<int>(br.get(8));
  h.is_object_layer_identifier = static_cast<int>(br.get(1));
  if (h.is_object_layer_identifier) {
    h.video_object_layer_verid = static_cast<int>(br.get(4));
    h.video_object_layer_priority = static_cast<int>(br.get(3));
  } else {
    // The version matters for parsing, not just for the record: with 1, sprite_enable takes one
    // bit and the quarter_sample, newpred and reduced-resolution flags are absent.
    h.video_object_layer_verid = 1;
    h.video_object_layer_priority = 1;
  }
  h.aspect_ratio_info = static_cast<int>(br.get(4));
  if (h.aspect_ratio_info == 15) br.skip(16);  // par_width, par_height
  h.vol_control_parameters = static_cast<int>(br.get(1));
  if (h.vol_control_parameters) {
    h.chroma_format = static_cast<int>(br.get(2));
    h.low_delay = static_cast<int>(br.get(1));
    h.vbv_parameters = static_cast<int>(br.get(1));
    if (h.vbv_parameters) {
      // The larger VBV values are split into halves with marker bits between them, which keeps
      // long runs of zeros from imitating a start code. The markers are skipped without a check.
      h.first_half_bit_rate = static_cast<int>(br.get(15));
      br.skip(1);
      h.latter_half_bit_rate = static_cast<int>(br.get(15));
      br.skip(1);
      h.first_half_vbv_buffer_size = static_cast<int>(br.get(15));
      br.skip(1);
      h.latter_half_vbv_buffer_size = static_cast<int>(br.get(3));
      h.first_half_vbv_occupancy = static_cast<int>(br.get(11));
      br.skip(1);
      h.latter_half_vbv_occupancy = static_cast<int>(br.get(15));
      br.skip(1);
    }
  }
  h.video_object_layer_shape = static_cast<int>(br.get(2));
  br.skip(1);
  // This value sets the width of the time increment here and in each later VOP header, so a VOP
  // can only be parsed correctly after its VOL.
  h.vop_time_increment_resolution = static_cast<int>(br.get(16));
  br.skip(1);
  h.fixed_vop_rate = static_cast<int>(br.get(1));
  if (h.fixed_vop_rate)
    h.fixed_vop_time_increment = static_cast<int>(br.get(time_increment_bits(h.vop_time_increment_resolution)));
  if (h.video_object_layer_shape != 0) unsupported = true;  // only rectangular VOLs
  // Shape 2 is binary only and carries none of the fields below. The size in the record then stays
  // what it was, and the check at the end still applies to it.
  if (h.video_object_layer_shape != 2) {
    if (h.video_object_layer_shape == 0) {
      br.skip(1);
      h.video_object_layer_width = static_cast<int>(br.get(13));
      br.skip(1);
      h.video_object_layer_height = static_cast<int>(br.get(13));
      br.skip(1);
    }
    h.interlaced = static_cast<int>(br.get(1));
    h.obmc_disable = static_cast<int>(br.get(1));
    h.sprite_enable = static_cast<int>(br.get(h.video_object_layer_verid == 1 ? 1 : 2));
    h.not_8_bit = static_cast<int>(br.get(1));
    if (h.not_8_bit) {
      h.quant_precision = static_cast<int>(br.get(4));
      h.bits_per_pixel = static_cast<int>(br.get(4));
    } else {
      // Without the flag the quantiser has 5 bits. parse_vop uses this number as the width of
      // vop_quant.
      h.quant_precision = 5;
      h.bits_per_pixel = 8;
    }
    h.quant_type = static_cast<int>(br.get(1));
    if (h.quant_type) {
      h.load_intra_quant_mat = static_cast<int>(br.get(1));
      // A matrix that is not sent leaves the table untouched, so it holds the defaults or what an
      // earlier VOL loaded.
      if (h.load_intra_quant_mat) read_matrix(br, tables ? tables->intra_matrix : nullptr);
      h.load_nonintra_quant_mat = static_cast<int>(br.get(1));
      if (h.load_nonintra_quant_mat) read_matrix(br, tables ? tables->nonintra_matrix : nullptr);
    }
    h.quarter_sample = h.video_object_layer_verid != 1 ? static_cast<int>(br.get(1)) : 0;
    h.complexity_estimation_disable = static_cast<int>(br.get(1));
    h.resync_marker_disable = static_cast<int>(br.get(1));
    h.data_partitioned = static_cast<int>(br.get(1));
    if (h.data_partitioned) br.skip(1);  // reversible_vlc
    if (h.video_object_layer_verid != 1) {
      if (br.get_bit()) {  // newpred_enable
        br.skip(3);
        unsupported = true;
      }
      if (br.get_bit()) unsupported = true;  // reduced_resolution_vop_enable
    }
    h.resync_marker_disable = 1;
    h.reversible_vlc = 0;
    h.scalability = static_cast<int>(br.get(1));
    // complexity_estimation_disable is tested inverted: 0 announces an estimation header that is
    // not parsed here, so the fields after it cannot be relied on and the VOL has to be refused.
    unsupported = unsupported || h.interlaced || h.sprite_enable || h.not_8_bit || h.quarter_sample ||
                  !h.complexity_estimation_disable || h.data_partitioned || h.scalability || h.quant_precision < 3 ||
                  h.quant_precision > 9;
  }
  // The stores and picture blocks were sized at initialisation.
  if (h.video_object_layer_width != st.width || h.video_object_layer_height != st.height) unsupported = true;
  // Set anew by each VOL, so a supported one lifts the refusal left by an earlier one.
  st.vol_unsupported = unsupported;
}

void parse_gov(bit_reader& br, mpeg4_header_rec& h) {
  // The time code stays packed as its 18 bits: hours, minutes, a marker bit and seconds.
  h.time_code = static_cast<int>(br.get(18));
  h.closed_gov = static_cast<int>(br.get(1));
  h.broken_link = static_cast<int>(br.get(1));
}

void parse_vop(bit_reader& br, mpeg4_header_rec& h) {
  h.vop_coding_type = static_cast<int>(br.get(2));
  // Whole seconds are coded as a run of ones closed by a zero, so 110 means two. They are added to
  // the running total in the record, which therefore grows from VOP to VOP.
  int seconds = 0;
  while (br.get_bit() && !br.overrun()) ++seconds;
  h.modulo_time_base += seconds;
  br.skip(1);
  h.vop_time_increment = static_cast<int>(br.get(time_increment_bits(h.vop_time_increment_resolution)));
  br.skip(1);
  h.vop_coded = static_cast<int>(br.get(1));
  // A VOP that is not coded ends here: its time fields are updated, but rounding, quantiser and
  // fcode keep the values of the VOP before it.
  if (!h.vop_coded) return;
  // Only P-VOPs (type 1) carry the rounding bit. Resetting it to 0 for the others keeps an old
  // value from carrying over.
  h.vop_rounding_type = h.vop_coding_type == 1 ? static_cast<int>(br.get(1)) : 0;
  h.intra_dc_vlc_thr = static_cast<int>(br.get(3));
  // The precision is still 0 if no VOL has set it in a zeroed record; 5 bits is then assumed,
  // since peek cannot handle a width of 0.
  h.vop_quant = static_cast<int>(br.get(h.quant_precision > 0 ? h.quant_precision : 5));
  // I-VOPs (type 0) have no motion vectors and so no fcode.
  if (h.vop_coding_type != 0) h.vop_fcode_forward = static_cast<int>(br.get(3));
}

}  // namespace

// Has to run before the first VOL is parsed, because a VOL without its own matrices leaves the
// tables alone. Calling it later also discards any matrices a stream has loaded.
void default_tables(decoder_tables& t) {
  std::memcpy(t.zigzag, ZIGZAG_SCAN, sizeof ZIGZAG_SCAN);
  std::memcpy(t.alternate_vertical, ALTERNATE_VERTICAL_SCAN, sizeof ALTERNATE_VERTICAL_SCAN);
  std::memcpy(t.alternate_horizontal, ALTERNATE_HORIZONTAL_SCAN, sizeof ALTERNATE_HORIZONTAL_SCAN);
  std::memcpy(t.intra_matrix, DEFAULT_INTRA_MATRIX, sizeof DEFAULT_INTRA_MATRIX);
  std::memcpy(t.nonintra_matrix, DEFAULT_NONINTRA_MATRIX, sizeof DEFAULT_NONINTRA_MATRIX);
}

int parse_headers(bit_reader& br, decoder_state& st, decoder_tables* tables) {
  // Walk the start codes: visual object sequence, user data and the like
  // are passed over; the VOL and GOV are read; the VOP ends the walk.
  for (;;) {
    // Start codes begin on byte boundaries, while a header may end anywhere: a position of 13 bits
    // moves up to 16. The search then goes byte by byte for the 00 00 01 prefix.
    br.align();
    while (br.bits_left() >= 32 && br.peek(24) != 1) br.skip(8);
    // Fewer than four bytes cannot hold a start code. A VOL or GOV read before this point has
    // already changed the state, even though no VOP was found.
    if (br.bits_left() < 32) return MPEG4DEC_NO_VOP;
    // The value includes the prefix, which is why the constants have the form 0x1B6 instead of the
    // single byte B6.
    const std::uint32_t code = br.get(32);
    if (code >= VOL_FIRST && code <= vol_last) {
      st.hdr.video_object_layer_id = static_cast<int>(code & 15);
      // An unsupported VOL does not stop the walk. The function can still return MPEG4DEC_OK, so
      // the caller must look at vol_unsupported too.
      parse_vol(br, st, tables);
    } else if (code == GOV_CODE) {
      parse_gov(br, st.hdr);
    } else if (code == VOP_CODE) {
      parse_vop(br, st.hdr);
      // On success the reader stands right behind the VOP header. A header that ran off the end
      // was partly filled with zero bits, so it is reported as no VOP.
      return br.overrun() ? MPEG4DEC_NO_VOP : MPEG4DEC_OK;
    }
  }
}

}  // namespace m4v
