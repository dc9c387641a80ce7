// The built-in MPEG-4 Part 2 (Simple Profile) video decoder: one entry with
// an operation code, in the manner of a codec driver. The caller asks for the
// memory needs, allocates the six blocks and hands them over at
// initialisation; the decoder itself allocates nothing.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// The 288-byte header record: the syntax elements of the last VOL, GOV and
// VOP headers and of the last macroblock. It crosses the library boundary
// (rkdivx_gethdr / rkdivx_sethdr), so its layout is fixed: 72 int32 fields.
struct mpeg4_header_rec {
  std::int32_t video_object_layer_id;
  std::int32_t random_accessible_vol;
  std::int32_t video_object_type_indication;
  std::int32_t is_object_layer_identifier;
  std::int32_t video_object_layer_verid;
  std::int32_t video_object_layer_priority;
  std::int32_t aspect_ratio_info;
  std::int32_t vol_control_parameters;
  std::int32_t chroma_format;
  std::int32_t low_delay;
  std::int32_t vbv_parameters;
  std::int32_t first_half_bit_rate;
  std::int32_t latter_half_bit_rate;
  std::int32_t first_half_vbv_buffer_size;
  std::int32_t latter_half_vbv_buffer_size;
  std::int32_t first_half_vbv_occupancy;
  std::int32_t latter_half_vbv_occupancy;
  std::int32_t video_object_layer_shape;
  std::int32_t vop_time_increment_resolution;
  std::int32_t fixed_vop_rate;
  std::int32_t fixed_vop_time_increment;
  std::int32_t video_object_layer_width;
  std::int32_t video_object_layer_height;
  std::int32_t interlaced;
  std::int32_t obmc_disable;
  std::int32_t sprite_enable;
  std::int32_t not_8_bit;
  std::int32_t quant_precision;
  std::int32_t bits_per_pixel;
  std::int32_t quant_type;
  std::int32_t load_intra_quant_mat;
  std::int32_t load_nonintra_quant_mat;
  std::int32_t quarter_sample;
  std::int32_t complexity_estimation_disable;
  std::int32_t resync_marker_disable;
  std::int32_t data_partitioned;
  std::int32_t reversible_vlc;
  std::int32_t scalability;
  std::int32_t time_code;
  std::int32_t closed_gov;
  std::int32_t broken_link;
  std::int32_t vop_coding_type;
  std::int32_t modulo_time_base;
  std::int32_t vop_time_increment;
  std::int32_t vop_coded;
  std::int32_t vop_rounding_type;
  std::int32_t vop_horizontal_mc_spatial_ref;
  std::int32_t vop_vertical_mc_spatial_ref;
  std::int32_t change_conv_ratio_disable;
  std::int32_t vop_constant_alpha;
  std::int32_t vop_constant_alpha_value;
  std::int32_t intra_dc_vlc_thr;
  std::int32_t vop_quant;
  std::int32_t vop_fcode_forward;
  std::int32_t vop_shape_coding_type;
  std::int32_t not_coded;
  std::int32_t mcbpc;
  std::int32_t derived_mb_type;
  std::int32_t cbpc;
  std::int32_t ac_pred_flag;
  std::int32_t cbpy;
  std::int32_t dquant;
  std::int32_t cbp;
  std::int32_t mb_count;
  std::int32_t mb_cols;
  std::int32_t mb_rows;
  std::int32_t frame_count;
  std::int32_t mb_index;
  std::int32_t mb_x;
  std::int32_t mb_y;
  std::int32_t dc_scaler;
  std::int32_t ac_rescaled;
};
static_assert(sizeof(mpeg4_header_rec) == 288);

enum MPEG4DEC_OP : unsigned {
  MPEG4DEC_OP_DECODE = 0,
  MPEG4DEC_OP_LOAD_HEADER = 88,
  MPEG4DEC_OP_LOAD_TABLES = 89,
  MPEG4DEC_OP_MEMORY_NEEDS = 0x4000,
  MPEG4DEC_OP_INIT = 0x8000,
  MPEG4DEC_OP_RELEASE = 0x10000,
  MPEG4DEC_OP_SET_POSTPROC = 0x20000,
  MPEG4DEC_OP_SET_OUTPUT = 0x40000,
};

enum MPEG4DEC_FORMAT : int {
  MPEG4DEC_FORMAT_YUY2 = 1,
  MPEG4DEC_FORMAT_UYVY = 2,
  MPEG4DEC_FORMAT_PLANAR = 3,  // luma, then Cr, then Cb
  MPEG4DEC_FORMAT_RGB32 = 4,
  MPEG4DEC_FORMAT_RGB24 = 5,
  MPEG4DEC_FORMAT_RGB555 = 6,
  MPEG4DEC_FORMAT_RGB565 = 7,
  MPEG4DEC_FORMAT_RGB32_TOPDOWN = 8,
  MPEG4DEC_FORMAT_RGB24_TOPDOWN = 9,
  MPEG4DEC_FORMAT_RGB555_TOPDOWN = 10,
  MPEG4DEC_FORMAT_RGB565_TOPDOWN = 11,
};

// Results of mpeg4dec_entry.
constexpr int MPEG4DEC_OK = 0;
constexpr int MPEG4DEC_BAD_ARGUMENT = 2;  // handle 0, post-processing level above 100
constexpr int MPEG4DEC_NO_VOP = 3;        // no VOP start code in the frame
constexpr int MPEG4DEC_CORRUPT = 4;       // the frame ended inside its macroblocks, or held an invalid code
constexpr int MPEG4DEC_UNSUPPORTED =
    5;  // a tool outside Simple Profile (B-VOP, shape, interlace...), or a size the stores cannot hold

struct mpeg4dec_param {
  std::int32_t width;
  std::int32_t height;
  std::int32_t output_format;
  std::int32_t time_increment;
  void* blocks[6];  // reference picture, current picture, post-processing picture, state, tables, stream
};

struct mpeg4dec_memory_needs {
  std::uint32_t size[6];
};

struct mpeg4dec_frame {
  void* picture;
  const void* bitstream;
  std::int32_t length;
  std::int32_t render;
  std::int32_t stride;
};

struct mpeg4dec_postproc {
  std::int32_t level;
};

// Pictures are refused beyond these (the per-macroblock stores are fixed).
constexpr int MPEG4DEC_MAX_WIDTH = 720;
constexpr int MPEG4DEC_MAX_HEIGHT = 576;
constexpr std::uint32_t MPEG4DEC_STATE_BYTES = 703488;
constexpr std::uint32_t MPEG4DEC_TABLES_BYTES = 11332;
constexpr std::uint32_t MPEG4DEC_STREAM_BYTES = 2216;

// Linked into zarvm4v and its tests; not an export of the library.
extern "C" int mpeg4dec_entry(int handle, unsigned op, void* in, void* out);
