/*
 * Builds PDF streams from encoded or plain bytes and turns their data back into plain bytes. Each
 * decoding call reads /Filter and /DecodeParms afresh into a chain of stages, so a change to the
 * dictionary takes effect at the next call. With no stage to run, the data is returned as it is
 * held; otherwise it goes through the tolerant or the strict decoder. Output is bounded by
 * MAX_DECODED even when the caller asks for more, and filter errors come back as CosError.
 */
#include <algorithm>

#include "folium/cos/object.hpp"

namespace folium_cos::object {
namespace {

using namespace folium_filters;

std::size_t capped(std::size_t limit) { return std::min(limit, MAX_DECODED); }

CosError decode_error(const folium_filters::FilterError& e) {
  return CosError::decode(e.message());
}

std::int64_t param(const Dict& d, std::string_view key, std::int64_t fallback) {
  return d.integer(key).value_or(fallback);
}

Params params_from(const Dict* d) {
  Params p;
  // Without parameters the defaults of Params stand; below, a key that yields no integer likewise
  // keeps its default.
  if (d == nullptr || d->empty()) return p;
  p.predictor = param(*d, "Predictor", p.predictor);
  p.colors = param(*d, "Colors", p.colors);
  p.bits_per_component = param(*d, "BitsPerComponent", p.bits_per_component);
  p.columns = param(*d, "Columns", p.columns);
  p.early_change = param(*d, "EarlyChange", p.early_change);
  return p;
}

}  // namespace

Stream Stream::from_raw(Dict d, std::vector<std::uint8_t> encoded) {
  Stream s;
  s.dict = std::move(d);
  s.data = bytes::Bytes::from_vec(std::move(encoded));
  return s;
}

Stream Stream::flate(Dict d, std::span<const std::uint8_t> plain) {
  // The new filter replaces whatever the dictionary named, and the old parameters must go with it,
  // or they would be applied to data they do not describe. /Length is left alone here because
  // put_stream writes the actual size.
  d.set("Filter", Object::name("FlateDecode"));
  d.remove("DecodeParms");
  Stream s;
  s.dict = std::move(d);
  s.data = bytes::Bytes::from_vec(folium_filters::encode_flate(plain));
  return s;
}

Stream Stream::flate(Dict d, std::string_view plain) {
  return flate(std::move(d),
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                             plain.size()));
}

// The names and parameter pointers gathered here point into dict, so they serve only while it
// stays unchanged. A single name and an array of names end up in the same list.
Chain Stream::filters() const {
  std::vector<std::string_view> names;
  if (const Object* f = dict.get("Filter")) {
    if (auto n = f->as_name()) {
      names.push_back(*n);
    } else if (const Array* a = f->as_array()) {
      for (const Object& e : *a)
        if (auto n = e.as_name()) names.push_back(*n);
    }
  }
  // One entry per position; nullptr where the position holds no dictionary.
  std::vector<const Dict*> parms;
  if (const Object* p = dict.get("DecodeParms")) {
    if (const Dict* d = p->as_dict()) {
      parms.push_back(d);
    } else if (const Array* a = p->as_array()) {
      for (const Object& e : *a) {
        if (const Dict* d = e.as_dict())
          parms.push_back(d);
        else if (const Stream* s = e.as_stream())
          parms.push_back(&s->dict);
        else
          parms.push_back(nullptr);
      }
    }
  }
  Chain chain;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Decryption happens before decoding, so a Crypt entry is no stage here; it still
    // holds its place in the parameter list.
    if (names[i] == "Crypt") continue;
    // Pairs by position in the full list: for the filters Crypt and FlateDecode, the second
    // parameter entry belongs to FlateDecode although it is the first stage. A list that is too
    // short gives defaults.
    const Dict* d = i < parms.size() ? parms[i] : nullptr;
    chain.emplace_back(Filter::from_name(names[i]), params_from(d));
  }
  return chain;
}

std::expected<std::vector<std::uint8_t>, CosError> Stream::raw_within(std::size_t limit) const {
  limit = capped(limit);
  // Checked before copying, so data over the limit costs no allocation.
  if (data.size() > limit)
    return std::unexpected(decode_error(folium_filters::FilterError::limit_exceeded(limit)));
  return data.to_vec();
}

std::expected<std::vector<std::uint8_t>, CosError> Stream::decoded() const {
  return decoded_within(MAX_DECODED);
}

std::expected<std::vector<std::uint8_t>, CosError> Stream::decoded_within(std::size_t limit) const {
  limit = capped(limit);
  const Chain chain = filters();
  // Also the path for a stream whose only filter is Crypt, since that adds no stage.
  if (chain.empty()) return raw_within(limit);
  auto r = folium_filters::decode_tolerant(chain, data.slice(), limit);
  if (!r) return std::unexpected(decode_error(r.error()));
  return std::move(r->bytes);
}

std::expected<std::vector<std::uint8_t>, CosError> Stream::decoded_strict() const {
  const Chain chain = filters();
  if (chain.empty()) return raw_within(MAX_DECODED);
  auto r = folium_filters::decode(chain, data.slice(), MAX_DECODED);
  if (!r) return std::unexpected(decode_error(r.error()));
  return std::move(*r);
}

std::expected<std::vector<std::uint8_t>, CosError> Stream::decoded_first_filter_strict(
    std::size_t limit) const {
  limit = capped(limit);
  Chain chain = filters();
  if (chain.empty()) return raw_within(limit);
  // Drops the later stages, so the result is still in the encoding of the second filter, if there
  // is one.
  chain.resize(1);
  auto r = folium_filters::decode(chain, data.slice(), limit);
  if (!r) return std::unexpected(decode_error(r.error()));
  return std::move(*r);
}

}  // namespace folium_cos::object
