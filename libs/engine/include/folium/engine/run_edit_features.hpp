#pragma once
// The operations of the feature libraries still to come (XFA forms, tagging) that carrying
// out an edit calls through an entry, so that tests can put fakes in their place until the
// libraries land: until then each refuses with its typed "{operation} is not built yet"
// error, kept whole up to the screens. Every built library is called directly: each edit
// type's family source calls its own (the `run` functions beside `run_edit`), and the
// session's steps of some edits (placing stamps and pictures, checking image indices)
// call theirs.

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
struct Heading {
  std::string text;
  std::uint32_t level = 1;
  std::size_t page = 0;
};

// Makes the picture the icon of the push button `name`, measured in the image's pixels (a
// missing size counts as one pixel). The forms library's error is kept whole, so that the
// user reads its own kind of refusal.
std::expected<void, folium_forms::FormError> set_button_icon(Store& store, const std::string& name,
                                                             const PlacedXObject& picture);

struct EditFeatures {
  // ---- Fields ----
  // Whether the field is a push button of an XFA form whose click imports an icon.
  std::function<bool(const Store&, const std::string& name)> xfa_icon_button;
  // Writes a picture into the XFA data of the field; gives whether it changed anything
  // and its warnings (the datasets reference in the context is updated).
  std::function<std::expected<std::pair<bool, std::vector<std::string>>, folium_xfa::XfaError>(
      Store&, const std::string& name, const Buffer& bytes, const std::string& media_type,
      EditCtx&)>
      write_xfa_picture;

  // ---- Tags ----
  std::function<std::expected<std::vector<Heading>, folium_a11y::A11yError>(const Store&)> headings;
  std::function<std::expected<void, folium_a11y::A11yError>(
      Store&, folium_cos::object::ObjRef element, const std::optional<std::string>& text)>
      set_alt;
  std::function<std::expected<void, folium_a11y::A11yError>(Store&,
                                                            folium_cos::object::ObjRef element)>
      mark_decorative;

  // ---- Form data and XFA ----
  std::function<bool(const Store&)> has_xfa_packets;
  std::function<bool(const std::string& text)> is_xfa_data;
  // Imports XFA data into the datasets; gives the number of data nodes imported.
  std::function<std::expected<std::size_t, folium_xfa::XfaError>(Store&, const std::string& text,
                                                                 EditCtx&)>
      import_xfa_data;
  std::function<std::expected<void, folium_xfa::XfaError>(
      Store&, const folium_xfa::model::Template&, const std::string& path, const std::string& event,
      xfa::Host&)>
      on_event;
  // Writes the field values into the XFA datasets; gives its warnings.
  std::function<std::expected<std::vector<std::string>, folium_xfa::XfaError>(
      Store&, const folium_xfa::model::Template*, std::optional<folium_cos::object::ObjRef>&)>
      xfa_sync_datasets;
  std::function<std::unique_ptr<xfa::Runner>(Store&, const folium_xfa::model::Template&, xfa::Host&,
                                             std::chrono::steady_clock::time_point)>
      xfa_runner;

  // Every entry at its default.
  static EditFeatures defaults();
};

}  // namespace folium_engine
