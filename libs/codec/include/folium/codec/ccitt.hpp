#pragma once
// Fax pictures (ITU-T T.4 one- and two-dimensional, T.6) decoded in memory, the way a PDF
// stream's CCITTFaxDecode parameters describe them. A decoder of our own: bounded by the
// caller's limits before any row is made, every code read checked against the data's end.

#include "folium/codec/codec.hpp"

namespace folium_codec {

// The stream's parameters, with their defaults.
struct CcittParams {
  int k = 0;  // < 0 two-dimensional only (T.6), 0 one-dimensional, > 0 mixed (T.4 2-D)
  bool end_of_line = false;
  bool byte_align = false;
  std::uint32_t columns = 1728;
  std::uint32_t rows = 0;  // 0: as many as the caller's `rows` below
  bool end_of_block = true;
  bool black_is_1 = false;
};

// The rows, one bit a pixel, the leftmost pixel in the most significant bit, each row
// starting on a byte. A black pixel is 1 when `black_is_1`, else 0. `rows` is the picture's
// height, used when the parameters give none. Data that ends, or reaches its end-of-block
// mark, before every row was read is Truncated; a code that is none of the standard's is
// Corrupt.
std::expected<std::vector<std::uint8_t>, CodecError> decode_ccitt(std::span<const std::uint8_t> data,
                                                                  const CcittParams& params,
                                                                  std::uint32_t rows,
                                                                  const Limits& limits);

}  // namespace folium_codec
