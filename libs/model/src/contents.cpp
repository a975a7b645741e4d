/*
 * Turns a page's /Contents into a list of entries and that list into one run of bytes.
 * `joined_content` resolves each entry from `content_parts` and decodes it through
 * `strictly_within` with what is left of the budget; the first failure ends the join and drops the
 * bytes gathered so far.
 */
#include "folium/model/contents.hpp"

namespace folium_model {

namespace {

using folium_cos::CosError;

// A stream decoded strictly within `limit` bytes: any stage's failure is the result.
std::expected<std::vector<std::uint8_t>, CosError> strictly_within(
    const folium_cos::object::Stream& stream, std::size_t limit) {
  const auto chain = stream.filters();
  if (chain.empty()) return stream.raw_within(limit);
  auto bytes = folium_filters::decode(chain, stream.data.slice(), limit);
  if (!bytes) return std::unexpected(CosError::decode(bytes.error().message()));
  return std::move(*bytes);
}

}  // namespace

using folium_cos::document::Document;
using folium_cos::object::Object;

std::vector<Object> content_parts(const Document& doc, const Object* contents) {
  if (contents == nullptr || contents->is_null()) return {};
  if (const auto* array = contents->as_array()) return *array;
  // Resolved only to look for an array: a reference to a single stream is returned below as the
  // reference itself.
  const auto resolved = doc.resolve(*contents);
  if (const auto* array = resolved->as_array()) return *array;
  return {*contents};
}

std::expected<std::vector<std::uint8_t>, CosError> joined_content(const Document& doc,
                                                                  const Object* contents,
                                                                  std::size_t budget) {
  std::vector<std::uint8_t> joined;
  for (const Object& part : content_parts(doc, contents)) {
    const auto held = doc.resolve(part);
    const auto* stream = held->as_stream();
    if (stream == nullptr) continue;
    // The line feed after the part counts against the page's budget too.
    if (joined.size() >= budget)
      return std::unexpected(
          CosError::decode(folium_filters::FilterError::limit_exceeded(budget).message()));
    // The check above keeps this from wrapping below zero. With a budget of 10 and 6 bytes joined,
    // the part may have 3, and its line feed fills the tenth.
    auto bytes = strictly_within(*stream, budget - joined.size() - 1);
    if (!bytes) return std::unexpected(bytes.error());
    joined.insert(joined.end(), bytes->begin(), bytes->end());
    joined.push_back('\n');
  }
  return joined;
}

}  // namespace folium_model
