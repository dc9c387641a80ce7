/*
 * Connects libjpeg to a file, a memory copy or a caller's buffer through the library's source and
 * destination callbacks. The attach functions allocate a manager in the library object's permanent
 * pool and fill in its callbacks; the library then calls these whenever its 4096-byte step buffer
 * runs empty or full. Sources never suspend: once the data is used up, they keep supplying
 * end-of-image markers. The destination collects output in its step buffer and copies it to the
 * caller's memory one step at a time.
 */
#include "jpeg/jpeg_managers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t STEP = 4096;

struct file_source {
  // Must stay the first member: the library holds a pointer to this part, and the callbacks cast
  // it back to the whole struct. The other two managers follow the same rule.
  jpeg_source_mgr pub;
  FILE* file;
  JOCTET buffer[STEP];
};

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  std::size_t n = std::fread(src->buffer, 1, STEP, src->file);
  // A short read still counts as data; only a read of nothing ends the input.
  if (n == 0) {
    // Ends the data with an end-of-image marker, as the library expects.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

// Passes over count bytes, refilling the buffer through Fill as often as it
// runs out on the way.
template <boolean (*Fill)(j_decompress_ptr)>
void skip_input(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  // With 1000 bytes buffered, a skip of 5000 uses those up, refills with 4096 and passes over
  // 4000, leaving 96. Past the end each refill brings the 2 marker bytes, so the loop still
  // finishes.
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    Fill(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void source_term(j_decompress_ptr) {}

struct memory_source {
  jpeg_source_mgr pub;
  const JOCTET* copy;
  std::size_t size;
  std::size_t position;
  // Tells empty input, which is an error, from data that has run out, which is only a warning.
  bool at_start;
  JOCTET buffer[STEP];
};

boolean memory_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<memory_source*>(cinfo->src);
  std::size_t n = std::min(STEP, src->size - src->position);
  if (n == 0) {
    // ERREXIT does not return; the error handler leaves the call.
    if (src->at_start) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    std::memcpy(src->buffer, src->copy + src->position, n);
    src->position += n;
  }
  src->at_start = false;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

struct memory_destination {
  jpeg_destination_mgr pub;
  JOCTET* buffer;
  int capacity;
  int written;
  JOCTET step[STEP];
};

// The library calls this when compression starts, so another run with the same object writes from
// the start of the buffer again.
void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<memory_destination*>(cinfo->dest);
  d->written = 0;
  d->pub.next_output_byte = d->step;
  d->pub.free_in_buffer = STEP;
}

// Moves n bytes of the step buffer into the caller's memory.
void dest_move(j_compress_ptr cinfo, std::size_t n) {
  auto* d = reinterpret_cast<memory_destination*>(cinfo->dest);
  // Checked before the copy, so a step that does not fit leaves the caller's memory untouched. The
  // sum is made in long long so that it cannot overflow an int.
  if (static_cast<long long>(d->written) + static_cast<long long>(n) > d->capacity) ERREXIT(cinfo, JERR_FILE_WRITE);
  std::memcpy(d->buffer + d->written, d->step, n);
  d->written += static_cast<int>(n);
}

boolean dest_empty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<memory_destination*>(cinfo->dest);
  // The library expects the whole buffer to be written here, whatever free_in_buffer says at this
  // moment.
  dest_move(cinfo, STEP);
  d->pub.next_output_byte = d->step;
  d->pub.free_in_buffer = STEP;
  return TRUE;
}

void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<memory_destination*>(cinfo->dest);
  // Moves the partly filled last step: with 3996 bytes free, 100 go out. The byte count is
  // complete only after this, once jpeg_finish_compress has run.
  dest_move(cinfo, STEP - d->pub.free_in_buffer);
}

}  // namespace

void jpeg_file_source(j_decompress_ptr cinfo, FILE* file) {
  // A manager that is already attached is reused, so the same object can be given another file
  // without growing the pool.
  if (!cinfo->src)
    cinfo->src = static_cast<jpeg_source_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(file_source)));
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  src->file = file;
  src->pub.init_source = source_init;
  src->pub.fill_input_buffer = source_fill;
  src->pub.skip_input_data = skip_input<source_fill>;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = source_term;
  // An empty buffer makes the library call fill_input_buffer for its first byte.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
}

void jpeg_memory_source(j_decompress_ptr cinfo, const void* data, int size, int width, int height) {
  auto* pool = reinterpret_cast<j_common_ptr>(cinfo);
  if (!cinfo->src)
    cinfo->src =
        static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(pool, JPOOL_PERMANENT, sizeof(memory_source)));
  auto* src = reinterpret_cast<memory_source*>(cinfo->src);
  // A zero or negative size counts as empty, and data is then not touched. The error is raised at
  // the first fill, not here.
  const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
  // The copy lives in the decompressor's own pool: destroying it frees the copy.
  auto* copy = bytes > 0 ? static_cast<JOCTET*>((*cinfo->mem->alloc_large)(pool, JPOOL_PERMANENT, bytes)) : nullptr;
  if (bytes > 0) std::memcpy(copy, data, bytes);
  src->copy = copy;
  src->size = bytes;
  src->position = 0;
  src->at_start = true;
  src->pub.init_source = source_init;
  src->pub.fill_input_buffer = memory_fill;
  src->pub.skip_input_data = skip_input<memory_fill>;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = source_term;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  // jpeg_read_header replaces this size with the one in the picture's own header.
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
}

void jpeg_memory_destination(j_compress_ptr cinfo, void* buffer, int capacity, int width, int height) {
  if (!cinfo->dest)
    cinfo->dest = static_cast<jpeg_destination_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(memory_destination)));
  auto* d = reinterpret_cast<memory_destination*>(cinfo->dest);
  d->buffer = static_cast<JOCTET*>(buffer);
  d->capacity = capacity;
  d->written = 0;
  d->pub.init_destination = dest_init;
  d->pub.empty_output_buffer = dest_empty;
  d->pub.term_destination = dest_term;
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
}

int jpeg_memory_destination_bytes(j_compress_ptr cinfo) {
  // Returns 0 when no destination is attached. The manager lives in the compressor's pool, so ask
  // before the compressor is destroyed.
  return cinfo->dest ? reinterpret_cast<memory_destination*>(cinfo->dest)->written : 0;
}
