// zirezo: zlib's compress and uncompress under their own names. The names
// are zlib's too, so these call the other zlib entries (compress2,
// uncompress2): calling compress here would call this function again.
#include "codecs/codec_api.h"
#include "platform/wintypes.h"

#include <zlib.h>

#include <type_traits>

ZARV_EXPORT int compress(unsigned char* out, unsigned long* out_len, const unsigned char* in, unsigned long in_len) {
  if (!out || !out_len || (!in && in_len > 0)) return Z_STREAM_ERROR;
  uLongf len = *out_len;
  const int result = compress2(out, &len, in, in_len, Z_DEFAULT_COMPRESSION);
  *out_len = len;
  return result;
}

ZARV_EXPORT int uncompress(unsigned char* out, unsigned long* out_len, const unsigned char* in, unsigned long in_len) {
  if (!out || !out_len || (!in && in_len > 0)) return Z_STREAM_ERROR;
  uLongf len = *out_len;
  uLong taken = in_len;
  const int result = uncompress2(out, &len, in, &taken);
  *out_len = len;
  return result;
}

static_assert(std::is_same_v<decltype(&compress), zirezo_compress_fn>);
static_assert(std::is_same_v<decltype(&uncompress), zirezo_uncompress_fn>);
