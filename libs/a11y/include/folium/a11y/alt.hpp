#pragma once
// The figures of a document's structure and their alternate texts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"

namespace folium_a11y::alt {

// One figure element: its object number, its page when known and its alternate text.
struct Figure {
  std::uint32_t element = 0;
  std::optional<std::size_t> page;
  std::optional<std::string> alt;
  friend bool operator==(const Figure&, const Figure&) = default;
};

// The figure elements in tree order. Not built yet: refuses with "listing figures is not
// built yet".
std::expected<std::vector<Figure>, A11yError> figures(const folium_cos::document::Document& store);

// Sets (or with no text removes) the figure's alternate text. Not built yet: refuses
// with "Setting alternate text is not built yet".
std::expected<void, A11yError> set_alt(folium_cos::document::Document& store,
                                       folium_cos::object::ObjRef element,
                                       const std::optional<std::string>& text);

// Marks the figure as decorative (an artifact). Not built yet: refuses with "Marking
// decorative content is not built yet".
std::expected<void, A11yError> mark_decorative(folium_cos::document::Document& store,
                                               folium_cos::object::ObjRef element);

}  // namespace folium_a11y::alt
