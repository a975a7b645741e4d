#pragma once
// Page, document information, import, bookmark and page-label edits.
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
#include "folium/organize/labels.hpp"
#include "folium/organize/view.hpp"

namespace folium_engine::edits {

// The traits the page and outline edits share, one set per way of routing them.
// Assembling or modifying the pages, refreshed whole.
inline constexpr EditTraits PAGE_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Organize, .need = Need::Pages};
inline constexpr EditTraits OUTLINE_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Outline, .need = Need::Pages};
inline constexpr EditTraits INFO_CHANGE{
    .scope = Scope::Info, .errors = ErrorFamily::Organize, .need = Need::Modify};
inline constexpr EditTraits VIEW_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Organize, .need = Need::Modify};

struct RotatePages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  Pages pages;
  std::int64_t degrees = 90;  // a multiple of 90
  static Pages named_pages(const RotatePages& e) { return e.pages; }
  friend bool operator==(const RotatePages&, const RotatePages&) = default;
};
struct DeletePages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  // The pages the edit put in place, in a document of `pages` pages afterwards: none: they are
  // gone.
  static std::vector<std::uint64_t> placed_pages(const DeletePages& e, std::uint64_t pages);
  Pages pages;
  static Pages named_pages(const DeletePages& e) { return e.pages; }
  friend bool operator==(const DeletePages&, const DeletePages&) = default;
};
struct MovePages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  // The pages the edit put in place, in a document of `pages` pages afterwards: the moved pages,
  // side by side where they landed.
  static std::vector<std::uint64_t> placed_pages(const MovePages& e, std::uint64_t pages);
  Pages pages;
  std::size_t to = 0;
  static Pages named_pages(const MovePages& e) { return e.pages; }
  friend bool operator==(const MovePages&, const MovePages&) = default;
};
struct InsertBlankPage {
  static constexpr EditTraits traits = PAGE_CHANGE;
  // The pages the edit put in place, in a document of `pages` pages afterwards: the new page.
  static std::vector<std::uint64_t> placed_pages(const InsertBlankPage& e, std::uint64_t pages);
  std::size_t at = 0;
  double width = 612.0;
  double height = 792.0;
  friend bool operator==(const InsertBlankPage&, const InsertBlankPage&) = default;
};
struct DuplicatePages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  Pages pages;
  static Pages named_pages(const DuplicatePages& e) { return e.pages; }
  friend bool operator==(const DuplicatePages&, const DuplicatePages&) = default;
};
struct ReplacePages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  Pages pages;  // in this document
  std::string source_name;
  SharedBytes source;
  Pages source_pages;
  // Set: what the replaced pages drew leaves the file (a scan put in place of its photo).
  bool for_good = false;
  static Pages named_pages(const ReplacePages& e) { return e.pages; }
  static bool removes(const ReplacePages& e) { return e.for_good; }
  friend bool operator==(const ReplacePages&, const ReplacePages&) = default;
};
enum class BoxKind : std::uint8_t { MediaBox, CropBox, BleedBox, TrimBox, ArtBox };
// Remove the box, set it to a rectangle, or inset it by margins (each zero or more).
struct BoxSetting {
  struct Remove {
    friend bool operator==(const Remove&, const Remove&) = default;
  };
  struct Margins {
    double left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
  };
  std::variant<Remove, Rect, Margins> value;
  friend bool operator==(const BoxSetting&, const BoxSetting&) = default;
};
struct SetPageBox {
  static constexpr EditTraits traits = PAGE_CHANGE;
  Pages pages;
  BoxKind box = BoxKind::CropBox;
  BoxSetting setting;
  static Pages named_pages(const SetPageBox& e) { return e.pages; }
  friend bool operator==(const SetPageBox&, const SetPageBox&) = default;
};
struct SetInfo {
  static constexpr EditTraits traits = INFO_CHANGE;
  std::string key;  // Title, Author, ...
  std::string value;
  friend bool operator==(const SetInfo&, const SetInfo&) = default;
};
struct ImportPages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  std::string source_name;
  SharedBytes source;
  std::optional<Pages> source_pages;  // absent: all
  std::size_t at = 0;
  bool keep_names = false;  // clear: clashing field names are renamed and reported
  friend bool operator==(const ImportPages&, const ImportPages&) = default;
};
struct AddBookmark {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  OutlinePath parent;
  std::string title;
  std::size_t index = 0;  // among the parent's children, clamped
  std::size_t page = 0;
  static Pages named_pages(const AddBookmark& e) { return {e.page}; }
  friend bool operator==(const AddBookmark&, const AddBookmark&) = default;
};
struct RenameBookmark {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  OutlinePath path;
  std::string title;
  friend bool operator==(const RenameBookmark&, const RenameBookmark&) = default;
};
struct DeleteBookmark {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  OutlinePath path;
  friend bool operator==(const DeleteBookmark&, const DeleteBookmark&) = default;
};
struct MoveBookmark {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  OutlinePath path;
  OutlinePath new_parent;
  std::size_t index = 0;  // among the new parent's children, clamped
  friend bool operator==(const MoveBookmark&, const MoveBookmark&) = default;
};
struct SetBookmarkPage {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  OutlinePath path;
  std::size_t page = 0;
  static Pages named_pages(const SetBookmarkPage& e) { return {e.page}; }
  friend bool operator==(const SetBookmarkPage&, const SetBookmarkPage&) = default;
};
// Builds the outline from the document's headings.
struct BookmarksFromStructure {
  static constexpr EditTraits traits = OUTLINE_CHANGE;
  friend bool operator==(const BookmarksFromStructure&, const BookmarksFromStructure&) = default;
};
struct NumberPages {
  static constexpr EditTraits traits = PAGE_CHANGE;
  std::size_t first = 0;
  std::size_t last = 0;
  folium_organize::labels::LabelStyle style = folium_organize::labels::LabelStyle::Decimal;
  std::string prefix;
  std::uint32_t start = 1;
  friend bool operator==(const NumberPages&, const NumberPages&) = default;
};
struct SetInitialView {
  static constexpr EditTraits traits = VIEW_CHANGE;
  folium_organize::view::InitialView view;
  friend bool operator==(const SetInitialView&, const SetInitialView&) = default;
};

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct PageEdit
    : Family<std::variant<RotatePages, DeletePages, MovePages, InsertBlankPage, DuplicatePages,
                          ReplacePages, SetPageBox, SetInfo, ImportPages, AddBookmark,
                          RenameBookmark, DeleteBookmark, MoveBookmark, SetBookmarkPage,
                          BookmarksFromStructure, NumberPages, SetInitialView>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
