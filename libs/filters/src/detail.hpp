#pragma once
// Helpers shared by the decoders; not part of the public interface.

#include <folium/filters/filters.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace folium_filters::detail {

using StageResult = std::expected<ByteVec, Failure>;

inline std::unexpected<Failure> corrupt(std::string_view filter, std::string detail,
                                        ByteVec partial = {}) {
  return std::unexpected(
      Failure{std::move(partial), FilterError::corrupt(std::string(filter), std::move(detail))});
}

inline std::unexpected<Failure> over_limit(std::size_t limit) {
  return std::unexpected(Failure{{}, FilterError::limit_exceeded(limit)});
}

// The byte as two lower-case hexadecimal digits, as the decoders' messages show it.
inline std::string hex_byte(std::uint8_t b) {
  static constexpr char digits[] = "0123456789abcdef";
  return std::string{digits[b >> 4], digits[b & 0x0F]};
}

inline bool is_pdf_whitespace(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

// Applies the stage's predictor to a stage result: a success becomes the predicted
// bytes (or the predictor's failure); a failure keeps its own error and carries the
// predicted partial output.
StageResult with_predictor(StageResult stage, const Params& params, std::string_view filter_name);

// The predictor over an owned buffer, so that TIFF prediction can work in place.
StageResult predict(const Params& params, ByteVec data, std::string_view filter_name);

// Both decodings of a chain.
std::expected<Decoded, FilterError> run(ChainView chain, ByteView data, std::size_t limit,
                                        bool strict);

}  // namespace folium_filters::detail
