#pragma once
// What the panels, dialogs and tools read from an open document, and the operations of
// feature libraries that answer them, whose result types are the libraries' own.
// `QueryFeatures` holds one function per question. A library that lands fills its
// entry; until then the defaults give the answers for a document without a store (empty
// lists, nothing, "the document can't be read"), except that the document information
// and the show-title preference are read here directly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/links.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/tags.hpp"
#include "folium/create/create.hpp"
#include "folium/edit/objects.hpp"
#include "folium/measure/measure.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/organize/view.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/redact/redact.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/organize/boxes.hpp"

namespace folium_engine {

using QueryStore = folium_cos::document::Document;
using InitialView = folium_organize::view::InitialView;

// A layout of one text page handed to the report writer.
struct TextPageSetup {
  std::string title;
  double width = 612;
  double height = 792;
  double font_size = 11;
};

struct QueryFeatures {
  using S = const QueryStore&;
  template <class T>
  using Fn = std::function<T>;

  // ---- Page organisation ----
  Fn<InitialView(S)> initial_view;
  Fn<std::optional<std::string>(S, const std::string& key)> info_value;
  Fn<bool(S)> displays_doc_title;
  Fn<std::vector<folium_organize::boxes::PageBoxes>(S)> page_boxes;
  // ---- Optimising and redaction ----
  Fn<std::vector<folium_optimize::audit::SpaceUse>(S, std::uint64_t file_length)> audit_space;
  Fn<std::vector<folium_redact::sanitize::Finding>(S)> hidden_info;
  // ---- Measuring ----
  Fn<std::expected<folium_measure::Listing, EditError>(S)> measurements;
  Fn<std::expected<folium_measure::snap::Geometry, EditError>(S, std::size_t page)>
      measurement_paths;
  using Points = std::vector<std::array<double, 2>>;
  Fn<std::expected<Points, EditError>(S, std::size_t page, const Points&)> measurement_to_user;
  Fn<std::expected<Points, EditError>(S, std::size_t page, const Points&)> measurement_to_view;
  Fn<std::expected<folium_measure::Scale, EditError>(S, std::size_t page, std::array<double, 2>,
                                                     const folium_measure::Scale&)>
      measurement_scale_or;
  // ---- Comments, editing, forms ----
  Fn<std::optional<folium_annot::Props>(S, std::size_t page, std::size_t index)> comment_props;
  Fn<std::expected<std::vector<folium_edit::objects::EditableObject>, EditError>(S, std::size_t)>
      editable_objects;
  Fn<std::optional<folium_forms::author::Look>(S, const folium_forms::Field&)> field_look;
  Fn<std::optional<folium_forms::author::CheckStyle>(S, const folium_forms::Field&)>
      field_check_style;
  Fn<folium_forms::actions::ActionList(S, const std::string& name)> field_actions;
  Fn<std::vector<std::pair<std::string, std::string>>(S)> document_scripts;
  // ---- Accessibility ----
  Fn<std::optional<folium_a11y::Report>(S, const folium_a11y::Options&)> accessibility_check;
  Fn<std::vector<folium_a11y::tags::TagInfo>(S)> tags;
  // The title the XMP packet keeps, for a document whose Info has none.
  Fn<std::optional<std::string>(S)> xmp_title;
  Fn<std::vector<folium_a11y::alt::Figure>(S)> figures;
  // ---- PDF/A ----
  Fn<std::vector<folium_preflight::Issue>(S, folium_preflight::Level)> pdfa_verify;
  Fn<folium_preflight::Declared(S)> pdfa_declared;
  // ---- Creation and links (used by the session) ----
  // A new store holding `text` laid out on pages; text escapes are kept as written.
  Fn<std::expected<QueryStore, folium_create::CreateError>(const std::string& text,
                                                           const TextPageSetup&)>
      from_text_escaped;
  // The web and mail addresses in a page's characters, in text order.
  Fn<std::vector<folium_annot::links::UrlMatch>(const std::u32string& text)> find_urls;

  // Every entry at its default.
  static QueryFeatures defaults();
  // The table the document queries use unless given another: the defaults.
  static const QueryFeatures& standard();
};

// A region of a page that looks different in two versions (new page's user space).
struct VisualDifference {
  std::size_t page = 0;
  std::array<double, 4> rect{};  // x0, y0, x1, y1
  friend bool operator==(const VisualDifference&, const VisualDifference&) = default;
};

// A web or mail address found in a page's text, with one rectangle per line it covers
// (left, bottom, right, top in user space).
struct FoundUrl {
  std::vector<std::array<double, 4>> rects;
  std::size_t page = 0;
  std::string address;
  friend bool operator==(const FoundUrl&, const FoundUrl&) = default;
};

// The web and mail addresses written in the document's text, where no link is yet, found
// with `queries.find_urls`.
std::vector<FoundUrl> find_urls(const Snapshot& doc, const QueryFeatures& queries);

}  // namespace folium_engine
