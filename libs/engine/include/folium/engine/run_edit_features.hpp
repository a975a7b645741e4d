#pragma once
// The operations of feature libraries that carrying out an edit still calls through an
// entry: the steps the session does part of the work for (placing stamps and pictures,
// checking image indices, choosing how a data file is read). Each entry gives its library's
// own error, kept whole up to the screens. Until a library lands, its entries refuse with
// its typed "{operation} is not built yet" error; tests install fakes. Every other
// edit type's family source calls its library directly (the `run` functions beside
// `run_edit`).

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

namespace edits {
struct AddStamp;  // the stamp's name and author, read by `add_image_stamp`
}  // namespace edits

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
  // ---- Pages ----
  std::function<std::expected<int, folium_organize::OrganizeError>(const Store&, std::size_t page)>
      page_rotation;
  // Gives the renamed fields (old name, new name).
  std::function<std::expected<std::vector<std::pair<std::string, std::string>>,
                              folium_organize::OrganizeError>(
      Store&, const Store& source, const Pages& pages, std::size_t at, bool keep_names)>
      import_pages;

  // ---- Pictures ----
  std::function<std::expected<std::vector<PageImage>, folium_edit::EditError>(const Store&,
                                                                              std::size_t page)>
      page_images;
  // The encoded file of an image XObject.
  std::function<std::expected<folium_create::extract::ExportedFile, folium_create::CreateError>(
      const Store&, folium_cos::object::ObjRef)>
      image_file;
  // An image XObject made from an image file, with its size in points.
  std::function<std::expected<PlacedXObject, folium_create::CreateError>(
      Store&, const std::string& name, const Buffer& bytes)>
      image_xobject;
  // Adds an image stamp; gives the new annotation's index on the page.
  std::function<std::expected<std::size_t, folium_annot::AnnotError>(
      Store&, std::size_t page, const Rect& rect, const PlacedXObject&, const edits::AddStamp&,
      const folium_annot::Meta&)>
      add_image_stamp;
  std::function<std::expected<void, folium_annot::AnnotError>(Store&, std::size_t page,
                                                               std::size_t index, int rotation)>
      orient_image_stamp;
  // Adds a picture item of this program at `rect` on the page.
  std::function<std::expected<void, folium_edit::EditError>(Store&, std::size_t page,
                                                            const Rect& rect, const PlacedXObject&)>
      add_picture;

  // ---- Fields ----
  // Whether the field is a push button of an XFA form whose click imports an icon.
  std::function<bool(const Store&, const std::string& name)> xfa_icon_button;
  // Writes a picture into the XFA data of the field; gives whether it changed anything
  // and its warnings (the datasets reference in the context is updated).
  std::function<std::expected<std::pair<bool, std::vector<std::string>>, folium_xfa::XfaError>(
      Store&, const std::string& name, const Buffer& bytes, const std::string& media_type,
      EditCtx&)>
      write_xfa_picture;

  // ---- Outline and tags ----
  std::function<std::expected<std::vector<Heading>, folium_a11y::A11yError>(const Store&)> headings;
  // A new first top-level bookmark "Untitled" holding one bookmark per heading, nested by
  // level.
  std::function<std::expected<void, folium_organize::outline::OutlineError>(
      Store&, const std::vector<Heading>&)>
      add_bookmark_tree;
  std::function<std::expected<void, folium_a11y::A11yError>(
      Store&, folium_cos::object::ObjRef element, const std::optional<std::string>& text)>
      set_alt;
  std::function<std::expected<void, folium_a11y::A11yError>(Store&,
                                                            folium_cos::object::ObjRef element)>
      mark_decorative;

  // ---- Text blocks ----
  // The paper and ink colours sampled under an invisible text block, when there are any.
  std::function<std::optional<std::pair<Color, Color>>(const Store&, std::size_t page,
                                                       std::size_t block)>
      sample_block_colours;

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
