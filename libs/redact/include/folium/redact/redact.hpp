#pragma once
// Applying redaction marks, and finding and removing a document's hidden information.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/redact/error.hpp"

namespace folium_redact {

// Removes what the redaction marks of the pages (none: every page) cover and the marks
// with it. Not built yet: refuses with "applying redactions is not built yet".
std::expected<void, RedactError> apply(folium_cos::document::Document& store,
                                       const std::optional<std::vector<std::size_t>>& pages);

namespace sanitize {

// The nine kinds of hidden information, numbered 0 to 8.
enum class Hidden : std::uint8_t {
  Metadata,
  Attachments,
  Scripts,
  Links,
  Comments,
  FormFields,
  HiddenLayers,
  HiddenText,
  OverlappingObjects,
};

// One kind of hidden information found, with how many items of it.
struct Finding {
  Hidden kind = Hidden::Metadata;
  std::size_t count = 0;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// The hidden information the document holds, by kind. Not built yet: refuses with
// "finding hidden information is not built yet".
std::expected<std::vector<Finding>, RedactError> scan(const folium_cos::document::Document& store);

// Removes the listed kinds of hidden information; gives what it removed. Not built yet:
// refuses with "removing hidden information is not built yet".
std::expected<std::vector<Finding>, RedactError> remove_hidden(
    folium_cos::document::Document& store, const std::vector<Hidden>& kinds);

}  // namespace sanitize

}  // namespace folium_redact
