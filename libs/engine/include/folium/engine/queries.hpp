#pragma once
// What the panels, dialogs and tools read from an open document, and the operations of
// feature libraries that answer them. For libraries not built yet the result types are
// plain stand-ins in the libraries' own namespaces, holding only what a panel shows, and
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
#include "folium/engine/foreign.hpp"
#include "folium/forms/actions.hpp"
#include "folium/forms/appearance.hpp"
#include "folium/forms/author.hpp"
#include "folium/organize/boxes.hpp"

namespace folium_optimize::audit {
// The bytes one category of content takes in the file.
struct SpaceUse {
  std::string category;
  std::uint64_t bytes = 0;
  friend bool operator==(const SpaceUse&, const SpaceUse&) = default;
};
}  // namespace folium_optimize::audit

namespace folium_redact::sanitize {
// One kind of hidden information found, with how many items of it.
struct Finding {
  Hidden kind = Hidden::Metadata;
  std::size_t count = 0;
  friend bool operator==(const Finding&, const Finding&) = default;
};
}  // namespace folium_redact::sanitize

namespace folium_measure {
// One measurement annotation of the document.
struct Measurement {
  std::uint32_t page = 0;
  std::string label;
  double value = 0;
  friend bool operator==(const Measurement&, const Measurement&) = default;
};
namespace snap {
// The points and segments of a page a measurement can snap to (user space).
struct Geometry {
  std::vector<std::array<double, 2>> points;
  std::vector<std::array<double, 4>> segments;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};
}  // namespace snap
}  // namespace folium_measure


namespace folium_edit::objects {
// One selectable object of a page: 0 an added item, 1 a text block, 2 an image.
struct EditableObject {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
  std::array<double, 4> rect{};
  friend bool operator==(const EditableObject&, const EditableObject&) = default;
};
}  // namespace folium_edit::objects


namespace folium_a11y {
// The accessibility rules, in the checker's numbering.
enum class Rule : std::uint8_t {
  AccessibilityPermissionFlag,
  ImageOnlyPdf,
  TaggedPdf,
  LogicalReadingOrder,
  PrimaryLanguage,
  Title,
  Bookmarks,
  ColorContrast,
  TaggedContent,
  TaggedAnnotations,
  TabOrder,
  CharacterEncoding,
  TaggedMultimedia,
  ScreenFlicker,
  Scripts,
  TimedResponses,
  NavigationLinks,
  TaggedFormFields,
  FieldDescriptions,
  FiguresAlternateText,
  NestedAlternateText,
  AssociatedWithContent,
  HidesAnnotation,
  OtherElementsAlternateText,
  Rows,
  ThAndTd,
  Headers,
  Regularity,
  Summary,
  ListItems,
  LblAndLBody,
  AppropriateNesting,
};
inline constexpr std::size_t RULE_COUNT = 32;
// The rule's name as messages show it, such as "Tagged PDF".
std::string_view rule_name(Rule rule);

// What the checker is asked to look at.
struct Options {
  bool contrast = true;
  friend bool operator==(const Options&, const Options&) = default;
};
// The outcome of one rule.
struct Finding {
  Rule rule = Rule::TaggedPdf;
  bool passed = false;
  std::string detail;
  friend bool operator==(const Finding&, const Finding&) = default;
};
namespace tags {
struct TagInfo {
  std::uint32_t element = 0;  // structure element object number
  std::string role;
  std::size_t depth = 0;
  friend bool operator==(const TagInfo&, const TagInfo&) = default;
};
}  // namespace tags
namespace alt {
struct Figure {
  std::uint32_t element = 0;
  std::optional<std::size_t> page;
  std::optional<std::string> alt;
  friend bool operator==(const Figure&, const Figure&) = default;
};
}  // namespace alt
}  // namespace folium_a11y

namespace folium_preflight {
// One way the document falls short of the PDF/A part it was checked against.
struct Issue {
  std::string clause;
  std::string message;
  friend bool operator==(const Issue&, const Issue&) = default;
};
// A standard the document declares in its metadata, such as PDF/A-2b.
struct Standard {
  std::string name;
  friend bool operator==(const Standard&, const Standard&) = default;
};
}  // namespace folium_preflight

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
  Fn<std::expected<std::vector<folium_measure::Measurement>, std::string>(S)> measurements;
  Fn<std::expected<folium_measure::snap::Geometry, std::string>(S, std::size_t page)>
      measurement_paths;
  using Points = std::vector<std::array<double, 2>>;
  Fn<std::expected<Points, std::string>(S, std::size_t page, const Points&)> measurement_to_user;
  Fn<std::expected<Points, std::string>(S, std::size_t page, const Points&)> measurement_to_view;
  Fn<std::expected<folium_measure::Scale, std::string>(S, std::size_t page, std::array<double, 2>,
                                                       const folium_measure::Scale&)>
      measurement_scale_or;
  // ---- Comments, editing, forms ----
  Fn<std::optional<folium_annot::Props>(S, std::size_t page, std::size_t index)> comment_props;
  Fn<std::expected<std::vector<folium_edit::objects::EditableObject>, std::string>(S, std::size_t)>
      editable_objects;
  Fn<std::optional<folium_forms::author::Look>(S, const folium_forms::Field&)> field_look;
  Fn<std::optional<folium_forms::author::CheckStyle>(S, const folium_forms::Field&)>
      field_check_style;
  Fn<folium_forms::actions::ActionList(S, const std::string& name)> field_actions;
  Fn<std::vector<std::pair<std::string, std::string>>(S)> document_scripts;
  // ---- Accessibility ----
  Fn<std::optional<std::vector<folium_a11y::Finding>>(S, const folium_a11y::Options&)>
      accessibility_check;
  Fn<std::vector<folium_a11y::tags::TagInfo>(S)> tags;
  Fn<std::vector<folium_a11y::alt::Figure>(S)> figures;
  // ---- PDF/A ----
  Fn<std::vector<folium_preflight::Issue>(S, std::uint8_t part)> pdfa_verify;
  Fn<std::vector<folium_preflight::Standard>(S)> pdfa_declared;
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

}  // namespace folium_engine
