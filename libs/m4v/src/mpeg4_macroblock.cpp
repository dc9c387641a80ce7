// The macroblock layer of I- and P-VOPs: modes, motion vectors, intra DC
// and AC prediction, coefficients, inverse quantisation, the inverse DCT
// and half-pel motion compensation.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mpeg4_idct.h"
#include "mpeg4_mc.h"
#include "mpeg4_state.h"
#include "mpeg4_vlc.h"

namespace m4v {
namespace {

constexpr int DQUANT_TABLE[4] = {-1, -2, 1, 2};
constexpr int CHROMA_ROUND[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
// Intra DC goes with the coefficients from this running quantiser on.
constexpr int INTRA_DC_THRESHOLD[8] = {32, 13, 15, 17, 19, 21, 23, 0};

enum mb_type { mb_inter = 0, mb_inter_q = 1, mb_inter4v = 2, mb_intra = 3, mb_intra_q = 4 };

int median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }
int sign_of(int v) { return (v > 0) - (v < 0); }
int clip_coefficient(int v) { return std::clamp(v, -2048, 2047); }
// level x scale, moved away from zero by offset.
int scaled_level(int level, int scale, int offset) { return level * scale + (level < 0 ? -offset : offset); }

int dc_scaler(int qp, bool luma) {
  if (qp < 5) return 8;
  if (luma) return qp < 9 ? 2 * qp : qp < 25 ? qp + 8 : 2 * qp - 16;
  return qp < 25 ? (qp + 13) / 2 : qp - 6;
}

// Half-pel prediction of one size x size block from a reference plane whose
// content is the picture extended by edge replication. Vectors that reach
// beyond the stored margins read through clamped coordinates.
template <int size>
void predict_block(std::uint8_t* dst, int dst_pitch, const plane& ref, int edge_w, int edge_h, int margin, int x, int y,
                   int vx, int vy, int rounding) {
  const int sx = x + (vx >> 1), sy = y + (vy >> 1);
  const int hx = vx & 1, hy = vy & 1;
  const std::uint8_t* src = ref.origin + sy * ref.pitch + sx;
  int pitch = ref.pitch;
  std::uint8_t emulated[17 * 17];
  if (sx < -margin || sy < -margin || sx + size + 1 > edge_w + margin || sy + size + 1 > edge_h + margin) {
    for (int j = 0; j <= size; ++j) {
      const int ry = std::clamp(sy + j, 0, edge_h - 1);
      for (int i = 0; i <= size; ++i)
        emulated[j * 17 + i] = ref.origin[ry * ref.pitch + std::clamp(sx + i, 0, edge_w - 1)];
    }
    src = emulated;
    pitch = 17;
  }
  predict_halfpel(dst, dst_pitch, src, pitch, size, hx, hy, rounding);
}

class vop_decoder {
public:
  vop_decoder(bit_reader& br, decoder_state& st, const decoder_tables& t, const picture& cur, const picture& ref)
      : br_(br), st_(st), h_(st.hdr), t_(t), cur_(cur), ref_(ref) {}

  int run() {
    const bool intra_vop = h_.vop_coding_type == 0;
    const int fcode = h_.vop_fcode_forward;
    if (!intra_vop && (fcode < 1 || fcode > 7)) return MPEG4DEC_CORRUPT;
    qp_ = std::clamp(h_.vop_quant, 1, 31);
    h_.vop_quant = qp_;
    h_.mb_index = h_.mb_x = h_.mb_y = 0;
    packet_start_ = 0;
    while (h_.mb_index < h_.mb_count) {
      if (h_.mb_index > 0 && at_resync_marker() && !video_packet_header()) return MPEG4DEC_CORRUPT;
      const bool advanced = intra_vop ? intra_vop_mb() : inter_vop_mb();
      if (error_ || br_.overrun()) return MPEG4DEC_CORRUPT;
      if (!advanced) continue;  // stuffing
      st_.qscale[h_.mb_y * MAX_MB_COLS + h_.mb_x] = static_cast<std::uint8_t>(qp_);
      ++h_.mb_index;
      if (++h_.mb_x == st_.mb_cols) {
        h_.mb_x = 0;
        ++h_.mb_y;
      }
    }
    return MPEG4DEC_OK;
  }

private:
  int blk_index(int n) const {
    const int bx = 2 * h_.mb_x + (n & 1), by = 2 * h_.mb_y + (n >> 1);
    return (by + 1) * BLK_STRIDE + bx + 1;
  }
  int mb_store_index() const { return (h_.mb_y + 1) * MBS_STRIDE + h_.mb_x + 1; }

  // ---- video packets ----------------------------------------------------
  int resync_marker_bits() const { return h_.vop_coding_type == 0 ? 17 : 16 + h_.vop_fcode_forward; }

  // Stuffing to the byte boundary (a 0 and then 1s, a whole 0x7F when
  // aligned) followed by a resync marker.
  bool at_resync_marker() const {
    bit_reader look = br_;
    const int stuffing = 8 - static_cast<int>(look.bit_pos() & 7);
    if (look.get(stuffing) != (1u << (stuffing - 1)) - 1) return false;
    return look.bits_left() >= static_cast<std::size_t>(resync_marker_bits()) && look.peek(resync_marker_bits()) == 1;
  }

  // A video packet restarts prediction at the macroblock it names.
  bool video_packet_header() {
    br_.skip(8 - static_cast<int>(br_.bit_pos() & 7) + resync_marker_bits());
    int number_bits = 1;
    while ((1 << number_bits) < h_.mb_count) ++number_bits;
    const int mb_number = static_cast<int>(br_.get(number_bits));
    if (mb_number < h_.mb_index || mb_number >= h_.mb_count) return false;
    qp_ = std::max(1, static_cast<int>(br_.get(h_.quant_precision)));
    h_.vop_quant = qp_;
    if (br_.get_bit()) {  // header extension: a copy of the VOP's timing and coding fields
      while (br_.get_bit() && !br_.overrun()) {}
      br_.skip(1);
      int bits = 1;
      while (bits < 16 && (1 << bits) < h_.vop_time_increment_resolution) ++bits;
      br_.skip(bits + 1);
      const int coding_type = static_cast<int>(br_.get(2));
      h_.intra_dc_vlc_thr = static_cast<int>(br_.get(3));
      if (coding_type != 0) br_.skip(3);
    }
    h_.mb_index = packet_start_ = mb_number;
    h_.mb_x = mb_number % st_.mb_cols;
    h_.mb_y = mb_number / st_.mb_cols;
    return !br_.overrun();
  }

  // Whether a neighbouring macroblock may serve as a predictor: inside the
  // picture and in the current video packet.
  bool available(int mx, int my) const {
    return mx >= 0 && my >= 0 && mx < st_.mb_cols && my * st_.mb_cols + mx >= packet_start_;
  }

  // Whether the macroblock at (mx, my), decoded earlier in this VOP, is
  // intra: the others offer no DC or AC prediction (their stores count as
  // reset), so inter macroblocks need not write the stores at all.
  bool intra_at(int mx, int my) const {
    const int mode = st_.mb_mode[(my + 1) * MBS_STRIDE + mx + 1];
    return mode == mb_intra || mode == mb_intra_q;
  }

  bool intra_vop_mb() {
    const int mcbpc = read_mcbpc_intra(br_);
    if (mcbpc == VLC_INVALID) return fail();
    if (mcbpc == MCBPC_STUFFING) return false;
    h_.not_coded = 0;
    return coded_mb(mcbpc);
  }

  bool inter_vop_mb() {
    h_.not_coded = static_cast<int>(br_.get(1));
    if (h_.not_coded) {
      skipped_mb();
      return true;
    }
    const int mcbpc = read_mcbpc_inter(br_);
    if (mcbpc == VLC_INVALID) return fail();
    if (mcbpc == MCBPC_STUFFING) return false;
    return coded_mb(mcbpc);
  }

  bool coded_mb(int mcbpc) {
    h_.mcbpc = mcbpc;
    h_.derived_mb_type = mcbpc & 7;
    h_.cbpc = (mcbpc >> 4) & 3;
    const int type = h_.derived_mb_type;
    const bool intra = type == mb_intra || type == mb_intra_q;
    st_.mb_mode[mb_store_index()] = static_cast<std::int8_t>(type);
    std::uint8_t& same = same_in_both_pictures();
    const bool was_same = same != 0;
    same = 0;
    if (intra) h_.ac_pred_flag = static_cast<int>(br_.get(1));
    int cbpy = read_cbpy(br_);
    if (cbpy == VLC_INVALID) return fail();
    if (!intra) cbpy = 15 - cbpy;
    h_.cbpy = cbpy;
    h_.cbp = h_.cbpc + 4 * cbpy;
    // The intra DC switch looks at the quantiser before this macroblock's change.
    use_dc_vlc_ = qp_ < INTRA_DC_THRESHOLD[h_.intra_dc_vlc_thr & 7];
    if (type == mb_inter_q || type == mb_intra_q) {
      h_.dquant = static_cast<int>(br_.get(2));
      qp_ = std::clamp(qp_ + DQUANT_TABLE[h_.dquant], 1, 31);
      h_.vop_quant = qp_;
    }
    if (intra) {
      set_mb_vectors(0, 0);
      intra_mb();
      return true;
    }
    if (type == mb_inter4v) {
      for (int n = 0; n < 4; ++n) read_vector(n, false);
    } else {
      read_vector(0, true);
    }
    if (error_) return false;
    const std::int16_t* v = st_.mv[blk_index(0)];
    if (type != mb_inter4v && v[0] == 0 && v[1] == 0 && h_.cbp == 0) {
      copy_macroblock(was_same);
      return true;
    }
    motion_compensate(type == mb_inter4v);
    for (int n = 0; n < 6; ++n)
      if (h_.cbp & (32 >> n)) inter_block(n);
    return true;
  }

  void skipped_mb() {
    st_.mb_mode[mb_store_index()] = -1;
    set_mb_vectors(0, 0);
    copy_macroblock(same_in_both_pictures() != 0);
  }

  // Whether the macroblock holds the same pixels in the current and the
  // reference picture: set where the last coded VOP copied it unchanged
  // from its reference (which is the current picture now), cleared by any
  // other reconstruction.
  std::uint8_t& same_in_both_pictures() const { return st_.mb_same[h_.mb_y * MAX_MB_COLS + h_.mb_x]; }

  // A macroblock predicted with a zero vector and no residual: a copy, or
  // nothing at all when both pictures already agree there (static
  // backgrounds).
  void copy_macroblock(bool already_same) {
    if (!already_same) motion_compensate(false);
    same_in_both_pictures() = 1;
  }

  bool fail() {
    error_ = true;
    return false;
  }

  // ---- motion vectors ---------------------------------------------------
  void set_mb_vectors(int vx, int vy) {
    for (int n = 0; n < 4; ++n) {
      st_.mv[blk_index(n)][0] = static_cast<std::int16_t>(vx);
      st_.mv[blk_index(n)][1] = static_cast<std::int16_t>(vy);
    }
  }

  // The predictor: median of the left, above and above-right candidates; a
  // candidate outside the picture or the video packet counts as 0, and when
  // only one candidate is left it is the predictor.
  void predict_vector(int n, int& px, int& py) const {
    static constexpr int right_offset[4] = {2, 1, 1, -1};
    const int bx = 2 * h_.mb_x + (n & 1), by = 2 * h_.mb_y + (n >> 1);
    const int cand_x[3] = {bx - 1, bx, bx + right_offset[n]};
    const int cand_y[3] = {by, by - 1, by - 1};
    int vx[3], vy[3], valid = 0, last_valid = 0;
    for (int k = 0; k < 3; ++k) {
      vx[k] = vy[k] = 0;
      if (!available(cand_x[k] >> 1, cand_y[k] >> 1)) continue;
      const std::int16_t* v = st_.mv[(cand_y[k] + 1) * BLK_STRIDE + cand_x[k] + 1];
      vx[k] = v[0];
      vy[k] = v[1];
      ++valid;
      last_valid = k;
    }
    if (valid == 1) {
      px = vx[last_valid];
      py = vy[last_valid];
      return;
    }
    px = median(vx[0], vx[1], vx[2]);
    py = median(vy[0], vy[1], vy[2]);
  }

  int read_component(int predictor) {
    const int fcode = h_.vop_fcode_forward;
    int code = 0;
    if (!read_mv_code(br_, code)) {
      error_ = true;
      return 0;
    }
    const int f = 1 << (fcode - 1);
    int diff = code;
    if (f > 1 && code != 0) {
      const int residual = static_cast<int>(br_.get(fcode - 1));
      diff = sign_of(code) * ((std::abs(code) - 1) * f + residual + 1);
    }
    int v = predictor + diff;
    if (v < -32 * f) v += 64 * f;
    if (v > 32 * f - 1) v -= 64 * f;
    return v;
  }

  void read_vector(int n, bool whole_mb) {
    int px = 0, py = 0;
    predict_vector(n, px, py);
    const int vx = read_component(px);
    const int vy = read_component(py);
    if (whole_mb) {
      set_mb_vectors(vx, vy);
    } else {
      st_.mv[blk_index(n)][0] = static_cast<std::int16_t>(vx);
      st_.mv[blk_index(n)][1] = static_cast<std::int16_t>(vy);
    }
  }

  void motion_compensate(bool four_vectors) {
    const int x = h_.mb_x * 16, y = h_.mb_y * 16;
    const int rounding = h_.vop_rounding_type;
    // Prediction reads the reference as if its whole macroblocks went on
    // forever by edge replication.
    const int w = st_.mb_cols * 16, hgt = st_.mb_rows * 16;
    std::uint8_t* luma = cur_.y.origin + y * cur_.y.pitch + x;
    int cvx, cvy;
    if (four_vectors) {
      int sx = 0, sy = 0;
      for (int n = 0; n < 4; ++n) {
        const std::int16_t* v = st_.mv[blk_index(n)];
        const int bx = (n & 1) * 8, by = (n >> 1) * 8;
        predict_block<8>(luma + by * cur_.y.pitch + bx, cur_.y.pitch, ref_.y, w, hgt, LUMA_MARGIN, x + bx, y + by, v[0],
                         v[1], rounding);
        sx += v[0];
        sy += v[1];
      }
      cvx = sign_of(sx) * (2 * (std::abs(sx) / 16) + CHROMA_ROUND[std::abs(sx) % 16]);
      cvy = sign_of(sy) * (2 * (std::abs(sy) / 16) + CHROMA_ROUND[std::abs(sy) % 16]);
    } else {
      const std::int16_t* v = st_.mv[blk_index(0)];
      predict_block<16>(luma, cur_.y.pitch, ref_.y, w, hgt, LUMA_MARGIN, x, y, v[0], v[1], rounding);
      cvx = (v[0] | (2 * ((v[0] & 3) != 0))) >> 1;
      cvy = (v[1] | (2 * ((v[1] & 3) != 0))) >> 1;
    }
    const int cx = x / 2, cy = y / 2;
    predict_block<8>(cur_.cb.origin + cy * cur_.cb.pitch + cx, cur_.cb.pitch, ref_.cb, w / 2, hgt / 2, CHROMA_MARGIN,
                     cx, cy, cvx, cvy, rounding);
    predict_block<8>(cur_.cr.origin + cy * cur_.cr.pitch + cx, cur_.cr.pitch, ref_.cr, w / 2, hgt / 2, CHROMA_MARGIN,
                     cx, cy, cvx, cvy, rounding);
  }

  // ---- coefficients -----------------------------------------------------
  // One block's coefficient events into sink; a bad code or a run past the
  // block's end marks the VOP corrupt (the events before it were taken).
  template <typename Sink>
  bool read_events(bool intra, int first, Sink&& sink) {
    if (read_block_events(br_, intra ? intra_tcoefs() : inter_tcoefs(), first, sink)) return true;
    error_ = true;
    return false;
  }

  std::uint8_t* block_origin(int n, int& pitch) const {
    if (n < 4) {
      pitch = cur_.y.pitch;
      return cur_.y.origin + (h_.mb_y * 16 + (n >> 1) * 8) * pitch + h_.mb_x * 16 + (n & 1) * 8;
    }
    const plane& p = n == 4 ? cur_.cb : cur_.cr;
    pitch = p.pitch;
    return p.origin + h_.mb_y * 8 * pitch + h_.mb_x * 8;
  }

  // Quantiser of the macroblock holding a neighbouring block; 0 outside.
  int neighbour_qp(int n, bool above) const {
    int mx = h_.mb_x, my = h_.mb_y;
    if (above && (n >= 4 || n < 2)) --my;
    if (!above && (n >= 4 || (n & 1) == 0)) --mx;
    if (mx < 0 || my < 0) return 0;
    if (mx == h_.mb_x && my == h_.mb_y) return qp_;
    return st_.qscale[my * MAX_MB_COLS + mx];
  }

  void intra_mb() {
    for (int n = 0; n < 6; ++n) intra_block(n, (h_.cbp & (32 >> n)) != 0);
  }

  void intra_block(int n, bool coded) {
    const bool luma = n < 4;
    const int scaler = dc_scaler(qp_, luma);
    h_.dc_scaler = scaler;
    // Quantised levels in raster order: only the first row and column (the
    // AC predictors) and the coded positions are ever read.
    int qf[64];
    for (int i = 0; i < 8; ++i) qf[i] = qf[8 * i] = 0;
    std::uint8_t coded_at[64];  // raster positions of the coded levels
    int coded_count = 0;
    int dc_diff = 0;
    if (use_dc_vlc_) {
      const int size = read_dc_size(br_, luma);
      if (size == VLC_INVALID) {
        error_ = true;
        return;
      }
      if (size > 0) {
        const int v = static_cast<int>(br_.get(size));
        dc_diff = (v >> (size - 1)) ? v : v - ((1 << size) - 1);
        if (size > 8) br_.skip(1);
      }
    }
    std::int16_t* dc;
    ac_store* ac;
    int stride;
    if (luma) {
      dc = &st_.dc_luma[blk_index(n)];
      ac = &st_.ac_luma[blk_index(n)];
      stride = BLK_STRIDE;
    } else {
      dc = &st_.dc_chroma[n - 4][mb_store_index()];
      ac = &st_.ac_chroma[n - 4][mb_store_index()];
      stride = MBS_STRIDE;
    }
    // Neighbour macroblocks: left, above-left, above.
    int nx[3], ny[3];
    if (luma) {
      const int bx = 2 * h_.mb_x + (n & 1), by = 2 * h_.mb_y + (n >> 1);
      nx[0] = (bx - 1) >> 1, ny[0] = by >> 1;
      nx[1] = (bx - 1) >> 1, ny[1] = (by - 1) >> 1;
      nx[2] = bx >> 1, ny[2] = (by - 1) >> 1;
    } else {
      nx[0] = h_.mb_x - 1, ny[0] = h_.mb_y;
      nx[1] = h_.mb_x - 1, ny[1] = h_.mb_y - 1;
      nx[2] = h_.mb_x, ny[2] = h_.mb_y - 1;
    }
    const bool has_left = available(nx[0], ny[0]), has_above = available(nx[2], ny[2]);
    const int a = has_left && intra_at(nx[0], ny[0]) ? dc[-1] : DC_DEFAULT;
    const int b = available(nx[1], ny[1]) && intra_at(nx[1], ny[1]) ? dc[-1 - stride] : DC_DEFAULT;
    const int c = has_above && intra_at(nx[2], ny[2]) ? dc[-stride] : DC_DEFAULT;
    const bool from_above = std::abs(a - b) < std::abs(b - c);
    const int predictor = from_above ? c : a;
    const bool ac_pred = h_.ac_pred_flag != 0;
    const std::int32_t* scan = ac_pred ? (from_above ? t_.alternate_horizontal : t_.alternate_vertical) : t_.zigzag;
    if (coded) {
      read_events(true, use_dc_vlc_ ? 1 : 0, [&](int position, int level) {
        const int i = scan[position];
        qf[i] = level;
        coded_at[coded_count++] = static_cast<std::uint8_t>(i);
      });
    }
    if (!use_dc_vlc_) dc_diff = qf[0];
    int dc_value = (dc_diff + (predictor + scaler / 2) / scaler) * scaler;
    dc_value = std::clamp(dc_value, 0, 2047);
    *dc = static_cast<std::int16_t>(dc_value);

    h_.ac_rescaled = 0;
    if (ac_pred) {
      const bool has_neighbour = from_above ? has_above : has_left;
      const int k = from_above ? 2 : 0;
      const ac_store& from = has_neighbour && intra_at(nx[k], ny[k]) ? (from_above ? ac[-stride] : ac[-1]) : ac_store{};
      const int nqp = has_neighbour ? neighbour_qp(n, from_above) : 0;
      const bool rescale = nqp != 0 && nqp != qp_;
      h_.ac_rescaled = rescale;
      for (int i = 0; i < 7; ++i) {
        int p = from_above ? from.row[i] : from.col[i];
        if (rescale) p = (p * nqp + sign_of(p) * (qp_ / 2)) / qp_;
        qf[from_above ? i + 1 : 8 * (i + 1)] += p;
      }
    }
    for (int i = 0; i < 7; ++i) {
      ac->row[i] = static_cast<std::int16_t>(std::clamp(qf[i + 1], -32768, 32767));
      ac->col[i] = static_cast<std::int16_t>(std::clamp(qf[8 * (i + 1)], -32768, 32767));
    }

    // Inverse quantisation visits the first row and column and the coded
    // positions elsewhere; every other coefficient is zero.
    alignas(16) std::int16_t block[64];
    clear_block(block);
    block[0] = static_cast<std::int16_t>(dc_value);
    int sum = dc_value;
    auto dequantise = [&](int i) {
      if (qf[i] == 0) return;
      const int f = intra_coefficient(qf[i], i);
      block[i] = static_cast<std::int16_t>(f);
      sum += f;
    };
    for (int i = 1; i < 8; ++i) {
      dequantise(i);
      dequantise(8 * i);
    }
    for (int k = 0; k < coded_count; ++k) {
      const int i = coded_at[k];
      if (i >= 8 && (i & 7) != 0) dequantise(i);
    }
    if (h_.quant_type && (sum & 1) == 0) block[63] ^= 1;
    int pitch;
    std::uint8_t* dst = block_origin(n, pitch);
    idct_put(block, dst, pitch);
  }

  // The quantiser's odd companion in the H.263 reconstruction.
  int odd_qp() const { return (qp_ & 1) ? qp_ : qp_ - 1; }

  // Inverse quantisation of a non-zero intra AC level at raster position i.
  int intra_coefficient(int level, int i) const {
    if (!h_.quant_type) return clip_coefficient(scaled_level(level, 2 * qp_, odd_qp()));
    const int f = (2 * std::abs(level) * t_.intra_matrix[i] * qp_) / 16;
    return clip_coefficient(level < 0 ? -f : f);
  }

  // Inter coefficients are dequantised as they are read: only the coded
  // ones cost anything. A bad code leaves the prediction as it is.
  void inter_block(int n) {
    alignas(16) std::int16_t block[64];
    clear_block(block);
    const std::int32_t* zigzag = t_.zigzag;
    if (h_.quant_type) {
      int sum = 0;
      const bool read = read_events(false, 0, [&](int position, int level) {
        const int pos = zigzag[position];
        const int f = ((2 * std::abs(level) + 1) * t_.nonintra_matrix[pos] * qp_) / 16;
        const int value = clip_coefficient(level < 0 ? -f : f);
        block[pos] = static_cast<std::int16_t>(value);
        sum += value;
      });
      if (!read) return;
      if ((sum & 1) == 0) block[63] ^= 1;  // mismatch control
    } else {
      const int scale = 2 * qp_, odd = odd_qp();
      const bool read = read_events(false, 0, [&](int position, int level) {
        block[zigzag[position]] = static_cast<std::int16_t>(clip_coefficient(scaled_level(level, scale, odd)));
      });
      if (!read) return;
    }
    int pitch;
    std::uint8_t* dst = block_origin(n, pitch);
    idct_add(block, dst, pitch);
  }

  bit_reader& br_;
  decoder_state& st_;
  mpeg4_header_rec& h_;
  const decoder_tables& t_;
  const picture& cur_;
  const picture& ref_;
  int qp_ = 1;
  int packet_start_ = 0;  // first macroblock of the current video packet
  bool use_dc_vlc_ = true;
  bool error_ = false;
};

// The margins repeat the outermost pixels of the coded picture (whole
// macroblocks); the corners take the corner pixels.
void extend_plane(const plane& p, int w, int h, int margin) {
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = p.origin + y * p.pitch;
    std::memset(row - margin, row[0], static_cast<std::size_t>(margin));
    std::memset(row + w, row[w - 1], static_cast<std::size_t>(margin));
  }
  const std::size_t row_bytes = static_cast<std::size_t>(margin + w + margin);
  const std::uint8_t* top = p.origin - margin;
  const std::uint8_t* bottom = p.origin + (h - 1) * p.pitch - margin;
  for (int y = -margin; y < 0; ++y) std::memcpy(p.origin + y * p.pitch - margin, top, row_bytes);
  for (int y = h; y < h + margin; ++y) std::memcpy(p.origin + y * p.pitch - margin, bottom, row_bytes);
}

}  // namespace

int decode_vop(bit_reader& br, decoder_state& st, const decoder_tables& t, const picture& cur, const picture& ref) {
  return vop_decoder(br, st, t, cur, ref).run();
}

void extend_borders(const picture& pic, const decoder_state& st) {
  extend_plane(pic.y, st.mb_cols * 16, st.mb_rows * 16, LUMA_MARGIN);
  extend_plane(pic.cb, st.mb_cols * 8, st.mb_rows * 8, CHROMA_MARGIN);
  extend_plane(pic.cr, st.mb_cols * 8, st.mb_rows * 8, CHROMA_MARGIN);
}

}  // namespace m4v
