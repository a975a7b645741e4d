// The filter chain: each stage decodes the previous stage's output under the same limit.

#include <folium/filters/filters.hpp>

#include "src/detail.hpp"

namespace folium_filters {
namespace detail {
namespace {

// Flate and LZW results, failures included, pass through the predictor; the other filters ignore
// `params`.
StageResult run_stage(const Stage& stage, ByteView data, std::size_t limit) {
  const auto& [filter, params] = stage;
  switch (filter.kind()) {
    case Filter::Kind::Flate:
      return with_predictor(flate::decode(data, limit), params, "FlateDecode");
    case Filter::Kind::Lzw:
      return with_predictor(lzw::decode(data, limit, params.early_change), params, "LZWDecode");
    case Filter::Kind::AsciiHex:
      return ascii_hex::decode(data, limit);
    case Filter::Kind::Ascii85:
      return ascii85::decode(data, limit);
    case Filter::Kind::RunLength:
      return runlength::decode(data, limit);
    default:
      return std::unexpected(Failure{{}, FilterError::unsupported(filter.full_name())});
  }
}

}  // namespace

std::expected<Decoded, FilterError> run(ChainView chain, ByteView data, std::size_t limit,
                                        bool strict) {
  // A chain with a filter we cannot decode is refused before any work is done.
  for (const Stage& stage : chain) {
    if (!stage.first.decodable()) {
      return std::unexpected(FilterError::unsupported(stage.first.full_name()));
    }
  }
  Decoded result;
  if (chain.empty()) {
    result.bytes.assign(data.begin(), data.end());
    return result;
  }
  ByteView input = data;
  for (const Stage& stage : chain) {
    StageResult out = run_stage(stage, input, limit);
    if (out) {
      result.bytes = std::move(*out);
    } else {
      Failure& failure = out.error();
      // Tolerant decoding goes on only after corrupt data: the bytes recovered so far feed the
      // next stage, and `damaged` stays set even if the later stages succeed. An exceeded limit or
      // an unsupported filter ends the chain in both modes.
      if (strict || failure.error.kind != FilterError::Kind::Corrupt) {
        return std::unexpected(std::move(failure.error));
      }
      result.damaged = true;
      result.bytes = std::move(failure.partial);
    }
    // From the second stage on, `input` views the buffer held by `result.bytes`. That buffer may
    // be replaced only once run_stage has returned, and the view must be renewed here before the
    // next stage reads it.
    input = result.bytes;
  }
  return result;
}

}  // namespace detail

// Strict decoding: a failure in any stage is returned as an error, and the bytes recovered before
// it are dropped.
std::expected<ByteVec, FilterError> decode(ChainView chain, ByteView data, std::size_t limit) {
  auto r = detail::run(chain, data, limit, true);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::move(r->bytes);
}

std::expected<Decoded, FilterError> decode_tolerant(ChainView chain, ByteView data,
                                                    std::size_t limit) {
  return detail::run(chain, data, limit, false);
}

}  // namespace folium_filters
