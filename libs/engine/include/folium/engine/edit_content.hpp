#pragma once
// Page content edits: recognised text, text lines and blocks, images, page objects,
// fonts, page marks and added content.
// Each edit type names its traits, the one place the session learns how to route it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_family.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/edit/added.hpp"
#include "folium/edit/marks.hpp"
#include "folium/edit/objects.hpp"
#include "folium/edit/text.hpp"
#include "folium/ocr/text_layer.hpp"

namespace folium_edit {
enum class MarkKind : std::uint8_t;  // header and footer, watermark, background
}  // namespace folium_edit

namespace folium_engine::edits {

// The traits the content edits share, one set per way of routing them.
// A change of the document refreshed whole.
inline constexpr EditTraits DOCUMENT_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Editing, .need = Need::Modify};
inline constexpr EditTraits FONT_LOAD{.scope = Scope::Full,
                                      .errors = ErrorFamily::Editing,
                                      .need = Need::Modify,
                                      .loads_font = true};
// Changes the content of one page and redraws it.
inline constexpr EditTraits PAGE_CONTENT{.scope = Scope::Content,
                                         .errors = ErrorFamily::Editing,
                                         .need = Need::Modify,
                                         .redraw = Redraw::Page};
// Places or removes the page marks (header and footer, watermark, background).
inline constexpr EditTraits PAGE_MARKS{.scope = Scope::Content,
                                       .errors = ErrorFamily::Editing,
                                       .need = Need::Modify,
                                       .rescan = Rescan::Marks};
// Adds or changes an item of this program on one page.
inline constexpr EditTraits ADDED_CONTENT{.scope = Scope::Content,
                                          .errors = ErrorFamily::Editing,
                                          .need = Need::Modify,
                                          .rescan = Rescan::Added,
                                          .redraw = Redraw::Page};

struct RecognizeText {
  static constexpr EditTraits traits = DOCUMENT_CHANGE;
  std::size_t page = 0;
  std::vector<folium_ocr::PlacedWord> words;
  static Pages named_pages(const RecognizeText& e) { return {e.page}; }
  friend bool operator==(const RecognizeText&, const RecognizeText&) = default;
};
struct ReplaceLine {
  static constexpr EditTraits traits = PAGE_CONTENT;
  std::size_t page = 0;
  std::size_t line = 0;
  std::string text;
  static Pages named_pages(const ReplaceLine& e) { return {e.page}; }
  friend bool operator==(const ReplaceLine&, const ReplaceLine&) = default;
};
struct EditImage {
  static constexpr EditTraits traits = PAGE_CONTENT;
  std::size_t page = 0;
  std::size_t image = 0;
  ImageEdit change;
  static Pages named_pages(const EditImage& e) { return {e.page}; }
  friend bool operator==(const EditImage&, const EditImage&) = default;
};
struct MoveObjects {
  static constexpr EditTraits traits = PAGE_CONTENT;
  // Moving an added item rescans the added items.
  static Rescan rescan(const MoveObjects& e);
  std::size_t page = 0;
  std::vector<folium_edit::objects::ObjectTarget> objects;
  Point offset{};
  static Pages named_pages(const MoveObjects& e) { return {e.page}; }
  friend bool operator==(const MoveObjects&, const MoveObjects&) = default;
};
struct RewriteBlock {
  static constexpr EditTraits traits = PAGE_CONTENT;
  std::size_t page = 0;
  std::size_t block = 0;
  std::string text;
  folium_edit::text::BlockStyle style;
  static Pages named_pages(const RewriteBlock& e) { return {e.page}; }
  friend bool operator==(const RewriteBlock&, const RewriteBlock&) = default;
};
struct LoadDocumentFont {
  static constexpr EditTraits traits = FONT_LOAD;
  std::size_t page = 0;
  SharedBytes font;
  static Pages named_pages(const LoadDocumentFont& e) { return {e.page}; }
  friend bool operator==(const LoadDocumentFont&, const LoadDocumentFont&) = default;
};
struct SetHeaderFooter {
  static constexpr EditTraits traits = PAGE_MARKS;
  Pages pages;
  folium_edit::HeaderFooter settings;
  bool update = false;  // set: the ones on those pages are removed first
  static Pages named_pages(const SetHeaderFooter& e) { return e.pages; }
  friend bool operator==(const SetHeaderFooter&, const SetHeaderFooter&) = default;
};
struct SetWatermark {
  static constexpr EditTraits traits = PAGE_MARKS;
  Pages pages;
  std::string text;
  std::optional<MarkFile> picture;
  folium_edit::WatermarkStyle style;
  bool update = false;
  static Pages named_pages(const SetWatermark& e) { return e.pages; }
  friend bool operator==(const SetWatermark&, const SetWatermark&) = default;
};
struct SetBackground {
  static constexpr EditTraits traits = PAGE_MARKS;
  Pages pages;
  std::optional<MarkFile> picture;
  folium_edit::BackgroundStyle style;
  bool update = false;
  static Pages named_pages(const SetBackground& e) { return e.pages; }
  friend bool operator==(const SetBackground&, const SetBackground&) = default;
};
struct RemoveMarks {
  static constexpr EditTraits traits = PAGE_MARKS;
  folium_edit::MarkKind kind{};  // value-initialised: the header and footer
  friend bool operator==(const RemoveMarks&, const RemoveMarks&) = default;
};
struct AddText {
  static constexpr EditTraits traits = ADDED_CONTENT;
  std::size_t page = 0;
  folium_edit::added::TextContent content;
  static Pages named_pages(const AddText& e) { return {e.page}; }
  friend bool operator==(const AddText&, const AddText&) = default;
};
struct AddImage {
  static constexpr EditTraits traits = ADDED_CONTENT;
  std::size_t page = 0;
  std::optional<Rect> rect;  // absent: placed from the page and the picture
  std::string name;
  SharedBytes picture;
  static Pages named_pages(const AddImage& e) { return {e.page}; }
  friend bool operator==(const AddImage&, const AddImage&) = default;
};
struct UpdateContent {
  static constexpr EditTraits traits = ADDED_CONTENT;
  static std::uint64_t page_of(const UpdateContent& e) { return e.item.page; }
  AddedItem item;
  folium_edit::added::Content content;
  friend bool operator==(const UpdateContent&, const UpdateContent&) = default;
};
struct DeleteContent {
  static constexpr EditTraits traits = ADDED_CONTENT;
  static std::uint64_t page_of(const DeleteContent& e) { return e.item.page; }
  AddedItem item;
  friend bool operator==(const DeleteContent&, const DeleteContent&) = default;
};
struct ReplaceAddedImage {
  static constexpr EditTraits traits = ADDED_CONTENT;
  static std::uint64_t page_of(const ReplaceAddedImage& e) { return e.item.page; }
  AddedItem item;
  std::string name;
  SharedBytes picture;
  friend bool operator==(const ReplaceAddedImage&, const ReplaceAddedImage&) = default;
};

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct ContentEdit
    : Family<
          std::variant<RecognizeText, ReplaceLine, EditImage, MoveObjects, RewriteBlock,
                       LoadDocumentFont, SetHeaderFooter, SetWatermark, SetBackground, RemoveMarks,
                       AddText, AddImage, UpdateContent, DeleteContent, ReplaceAddedImage>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
