#pragma once
// What the session's steps of some edits hand between them: what becomes of a page image,
// the headings a bookmark tree is made from, and a push button's picture icon. Every library
// is called directly: each edit type's family source calls its own (the `run` functions
// beside `run_edit`), and the session's steps of some edits (placing stamps and pictures,
// checking image indices) call theirs; the libraries still to come (XFA forms, tagging)
// refuse with their typed "{operation} is not built yet" error, kept whole up to the screens;
// the tagging library's own refusals are kept whole the same way.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/a11y/headings.hpp"
#include "folium/create/extract.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/engine/page_image.hpp"
#include "folium/engine/run_edit_ctx.hpp"

namespace folium_engine {

// What becomes of one page image.
struct ImageChange {
  struct Place {
    std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};  // applied after the current placement
  };
  struct Replace {
    PlacedXObject picture;
  };
  struct Remove {};
  std::variant<Remove, Place, Replace> value;
};

// One heading of the document's structure.
using Heading = folium_a11y::headings::Heading;

// Makes the picture the icon of the push button `name`, measured in the image's pixels (a
// missing size counts as one pixel). The forms library's error is kept whole, so that the
// user reads its own kind of refusal.
std::expected<void, folium_forms::FormError> set_button_icon(Store& store, const std::string& name,
                                                             const PlacedXObject& picture);

}  // namespace folium_engine
