// The decoder's entry: memory needs, initialisation, header loading,
// post-processing and output settings, and the per-frame decode.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "mpeg4_postproc.h"
#include "mpeg4_state.h"

namespace m4v {

// Rounds the size up to whole macroblocks and adds the margins on both sides. For 180 x 100 the
// coded size is 192 x 112, the luma plane 256 x 176 and each chroma plane 128 x 88, margins
// included.
picture_layout layout_for(int width, int height) {
  picture_layout l{};
  l.coded_w = (width + 15) & ~15;
  l.coded_h = (height + 15) & ~15;
  l.luma_pitch = l.coded_w + 2 * LUMA_MARGIN;
  l.luma_rows = l.coded_h + 2 * LUMA_MARGIN;
  l.chroma_pitch = l.coded_w / 2 + 2 * CHROMA_MARGIN;
  l.chroma_rows = l.coded_h / 2 + 2 * CHROMA_MARGIN;
  return l;
}

// The planes lie back to back in the block as Y, Cb, Cr, each with its own margins. The origins
// point past the top and left margins, so negative offsets within a margin stay inside the block.
picture picture_in(std::uint8_t* block, const picture_layout& l) {
  picture p{};
  p.y = {block + LUMA_MARGIN * l.luma_pitch + LUMA_MARGIN, l.luma_pitch};
  std::uint8_t* cb = block + l.luma_pitch * l.luma_rows;
  std::uint8_t* cr = cb + l.chroma_pitch * l.chroma_rows;
  p.cb = {cb + CHROMA_MARGIN * l.chroma_pitch + CHROMA_MARGIN, l.chroma_pitch};
  p.cr = {cr + CHROMA_MARGIN * l.chroma_pitch + CHROMA_MARGIN, l.chroma_pitch};
  return p;
}

// Luma 16 with chroma 128 is black in video-range YCbCr. The margins are filled too, so prediction
// from outside the picture also reads black.
void clear_picture(std::uint8_t* block, const picture_layout& l) {
  const std::size_t luma = static_cast<std::size_t>(l.luma_pitch) * l.luma_rows;
  std::memset(block, 16, luma);
  std::memset(block + luma, 128, static_cast<std::size_t>(2 * l.chroma_pitch * l.chroma_rows));
}

namespace {

// One decoder per process: the blocks handed over at initialisation.
struct decoder_blocks {
  std::uint8_t* picture[2] = {};
  std::uint8_t* pp = nullptr;
  decoder_state* state = nullptr;
  decoder_tables* tables = nullptr;
};
// The blocks belong to the caller and are never freed here. A null state pointer means that no
// decoder is initialised.
decoder_blocks g_blocks;
// Survives release and later initialisations, unlike the state block.
bool g_initialised_once = false;

// Even sizes make the half-size chroma planes come out whole.
bool size_supported(int w, int h) {
  return w >= 16 && h >= 16 && w <= MPEG4DEC_MAX_WIDTH && h <= MPEG4DEC_MAX_HEIGHT && w % 2 == 0 && h % 2 == 0;
}

// Counts come from the size given at initialisation, not from the header record: a width of 180
// gives 195 / 16 = 12 columns. Whoever overwrites the record must call this again, since it holds
// copies of the counts.
void derive_counts(decoder_state& st) {
  mpeg4_header_rec& h = st.hdr;
  h.frame_count = 0;
  // Partial macroblocks at the right and bottom edges are coded too.
  h.mb_cols = (st.width + 15) / 16;
  h.mb_rows = (st.height + 15) / 16;
  h.mb_count = h.mb_cols * h.mb_rows;
  st.mb_cols = h.mb_cols;
  st.mb_rows = h.mb_rows;
}

// The sizes are in the order in which init() takes the blocks: two pictures, the post-processing
// picture, state, tables, stream.
int memory_needs(const mpeg4dec_param& p, mpeg4dec_memory_needs& out) {
  const picture_layout l = layout_for(p.width, p.height);
  // The documented block sizes: ((h + 64) x (w + 64) + ((w / 2) + 64) x ((h / 2) + 64) x 2),
  // taken over whole macroblocks, hold the layout with room to spare.
  out.size[0] = static_cast<std::uint32_t>((l.coded_h + 64) * (l.coded_w + 64) +
                                           ((l.coded_w >> 1) + 64) * ((l.coded_h >> 1) + 64) * 2);
  out.size[1] = out.size[0];
  // The post-processing picture has no margins and uses the true size: 180 x 100 needs 18000 + 2 *
  // 4500 = 27000 bytes.
  out.size[2] = static_cast<std::uint32_t>(p.width * p.height + ((p.width * p.height) >> 2) * 2);
  out.size[3] = MPEG4DEC_STATE_BYTES;
  out.size[4] = MPEG4DEC_TABLES_BYTES;
  out.size[5] = MPEG4DEC_STREAM_BYTES;
  return MPEG4DEC_OK;
}

// A format outside the range leaves the current one in force and reports no error.
void set_output(decoder_state& st, int format) {
  if (format >= MPEG4DEC_FORMAT_YUY2 && format <= MPEG4DEC_FORMAT_RGB565_TOPDOWN) st.output_format = format;
}

// Both checks come before any global changes, so a refused call leaves an earlier decoder usable.
// All six blocks must be given, though the last one is not kept.
int init(const mpeg4dec_param& p) {
  for (int i = 0; i < 6; ++i)
    if (!p.blocks[i]) return MPEG4DEC_BAD_ARGUMENT;
  if (!size_supported(p.width, p.height)) return MPEG4DEC_UNSUPPORTED;
  g_blocks.picture[0] = static_cast<std::uint8_t*>(p.blocks[0]);
  g_blocks.picture[1] = static_cast<std::uint8_t*>(p.blocks[1]);
  g_blocks.pp = static_cast<std::uint8_t*>(p.blocks[2]);
  g_blocks.state = static_cast<decoder_state*>(p.blocks[3]);
  g_blocks.tables = static_cast<decoder_tables*>(p.blocks[4]);

  decoder_state& st = *g_blocks.state;
  std::memset(&st, 0, sizeof st);
  st.width = p.width;
  st.height = p.height;
  mpeg4_header_rec& h = st.hdr;
  h.video_object_layer_width = p.width;
  h.video_object_layer_height = p.height;
  h.video_object_layer_verid = 1;
  h.quant_precision = 5;
  h.bits_per_pixel = 8;
  h.complexity_estimation_disable = 1;
  h.resync_marker_disable = 1;
  // Only the first initialisation in the process sets this; later ones leave the zero from the
  // memset.
  if (!g_initialised_once) h.vop_time_increment_resolution = 15;
  g_initialised_once = true;
  derive_counts(st);
  default_tables(*g_blocks.tables);
  // The DC predictors start at DC_DEFAULT, borders included, and so cannot rely on the zeros of
  // the memset.
  std::fill(std::begin(st.dc_luma), std::end(st.dc_luma), DC_DEFAULT);
  for (auto& plane_dc : st.dc_chroma) std::fill(std::begin(plane_dc), std::end(plane_dc), DC_DEFAULT);
  // Until the first I-VOP, P-VOPs predict from a black picture.
  const picture_layout l = layout_for(p.width, p.height);
  clear_picture(g_blocks.picture[0], l);
  clear_picture(g_blocks.picture[1], l);
  // The first coded picture goes into block 1 and refers to block 0.
  st.current = 1;
  set_output(st, p.output_format);
  return MPEG4DEC_OK;
}

// Parses the headers, decodes into the current block, renders on request and then swaps the
// blocks. A frame refused before decoding neither swaps them nor counts, but its headers have
// already been parsed into the state.
int decode(const mpeg4dec_frame& f, void* out) {
  if (!g_blocks.state || f.length < 0 || (!f.bitstream && f.length > 0)) return MPEG4DEC_BAD_ARGUMENT;
  decoder_state& st = *g_blocks.state;
  bit_reader br(static_cast<const std::uint8_t*>(f.bitstream), static_cast<std::size_t>(f.length));
  int result = parse_headers(br, st, g_blocks.tables);
  if (result != MPEG4DEC_OK) return result;
  // Types 0 and 1 are I- and P-VOPs; B- and S-VOPs are refused.
  if (st.vol_unsupported || st.hdr.vop_coding_type > 1) return MPEG4DEC_UNSUPPORTED;

  const picture_layout l = layout_for(st.width, st.height);
  const picture cur = picture_in(g_blocks.picture[st.current], l);
  const picture ref = picture_in(g_blocks.picture[1 - st.current], l);
  if (!st.hdr.vop_coded) {
    // No macroblocks: the picture repeats the reference.
    if (f.render && f.picture) render_picture(ref, st, g_blocks.pp, f.picture, f.stride);
  } else {
    result = decode_vop(br, st, *g_blocks.tables, cur, ref);
    // Must come before the next frame uses this picture as its reference, because motion vectors
    // may point into the margins. It also runs, like the rendering and the swap, when decode_vop
    // reports an error, which is returned at the end.
    extend_borders(cur, st);
    if (f.render && f.picture) render_picture(cur, st, g_blocks.pp, f.picture, f.stride);
    st.current = 1 - st.current;
  }
  ++st.hdr.frame_count;
  // Copied after the increment, so the caller's record counts this frame.
  if (out) std::memcpy(out, &st.hdr, sizeof st.hdr);
  return result;
}

}  // namespace

// rkdivx_gethdr's probe: the headers of one frame into a record of its own.
int probe_headers(const void* bytes, int len, mpeg4_header_rec& rec) {
  // Kept between calls, with only the record and the size set anew, and shared, so two threads
  // must not probe at once.
  static decoder_state probe{};
  probe.hdr = rec;
  probe.width = rec.video_object_layer_width;
  probe.height = rec.video_object_layer_height;
  bit_reader br(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(std::max(len, 0)));
  // The probe has no tables block, hence the null. rec changes only on success.
  if (parse_headers(br, probe, nullptr) != MPEG4DEC_OK) return -1;
  rec = probe.hdr;
  return 0;
}

}  // namespace m4v

using namespace m4v;

extern "C" int mpeg4dec_entry(int handle, unsigned op, void* in, void* out) {
  if (handle == 0) return MPEG4DEC_BAD_ARGUMENT;
  switch (op) {
    case MPEG4DEC_OP_LOAD_HEADER:
      if (!in || !g_blocks.state) return MPEG4DEC_BAD_ARGUMENT;
      std::memcpy(&g_blocks.state->hdr, in, sizeof(mpeg4_header_rec));
      // Replaces the counts that came with the record by those of the initialised size. A record
      // for another picture size is accepted here but marked, and decode() checks the mark after
      // parsing.
      derive_counts(*g_blocks.state);
      g_blocks.state->vol_unsupported = g_blocks.state->hdr.video_object_layer_width != g_blocks.state->width ||
                                        g_blocks.state->hdr.video_object_layer_height != g_blocks.state->height;
      return MPEG4DEC_OK;
    case MPEG4DEC_OP_LOAD_TABLES:
      if (!in || !g_blocks.tables) return MPEG4DEC_BAD_ARGUMENT;
      std::memcpy(g_blocks.tables, in, sizeof(decoder_tables));
      return MPEG4DEC_OK;
    case MPEG4DEC_OP_MEMORY_NEEDS:
      if (!in || !out) return MPEG4DEC_BAD_ARGUMENT;
      return memory_needs(*static_cast<const mpeg4dec_param*>(in), *static_cast<mpeg4dec_memory_needs*>(out));
    case MPEG4DEC_OP_INIT:
      if (!in) return MPEG4DEC_BAD_ARGUMENT;
      return init(*static_cast<const mpeg4dec_param*>(in));
    // Only forgets the pointers. Until the next initialisation, calls that need the state or the
    // tables return MPEG4DEC_BAD_ARGUMENT.
    case MPEG4DEC_OP_RELEASE: g_blocks = decoder_blocks{}; return MPEG4DEC_OK;
    case MPEG4DEC_OP_SET_POSTPROC: {
      if (!in || !g_blocks.state) return MPEG4DEC_BAD_ARGUMENT;
      // As unsigned, a negative level becomes a huge number, so the one comparison rejects both
      // ends.
      const unsigned level = static_cast<unsigned>(static_cast<const mpeg4dec_postproc*>(in)->level);
      if (level > 100) return MPEG4DEC_BAD_ARGUMENT;
      g_blocks.state->pp_filters = filters_for_level(static_cast<int>(level));
      return MPEG4DEC_OK;
    }
    case MPEG4DEC_OP_SET_OUTPUT:
      if (!in || !g_blocks.state) return MPEG4DEC_BAD_ARGUMENT;
      set_output(*g_blocks.state, static_cast<const mpeg4dec_param*>(in)->output_format);
      return MPEG4DEC_OK;
    // Any other operation code decodes a frame.
    default:
      if (!in) return MPEG4DEC_BAD_ARGUMENT;
      return decode(*static_cast<const mpeg4dec_frame*>(in), out);
  }
}
