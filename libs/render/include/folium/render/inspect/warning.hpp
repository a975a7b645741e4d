#pragma once
// What a document's reading could not do and the user should know (a structure that could
// not be read, page labels left out): a kind and its values, said through the table below,
// never a finished sentence. A warning made above this library (by the session, when it
// lays out or fills a form) is kept whole as `Other` and said through its own table.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "folium/feature/any_error.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/render/structure/error.hpp"

namespace folium_render::inspect {

enum class DocWarningKind : std::uint8_t {
  StructureUnreadable,
  StructurePages,
  InspectionCrashed,
  LabelsUnresolved,
  LabelsTooMany,
  LabelsTooDeep,
  LabelsCycle,
  LabelsPending,
  LabelsRawPrefix,
  LabelsPrefix,
  LabelsPrefixTotal,
  LabelsOverflow,
  LabelsTotal,
  LabelsRangeTwice,
  LabelsTooLong,
  Other,
};

inline constexpr folium_feature::Templates<DocWarningKind, 16> kDocWarningTemplates{{
    {DocWarningKind::StructureUnreadable,
     "Some document structure (bookmarks, comments, fields) could not be read: {error}"},
    {DocWarningKind::StructurePages,
     "Some document structure (bookmarks, comments, fields) could not be read: the structure "
     "lists {listed} pages where the document shows {shown}"},
    {DocWarningKind::InspectionCrashed,
     "Document structure inspection crashed and was skipped: {fault}"},
    {DocWarningKind::LabelsUnresolved,
     "Page labels were skipped: a number tree reference is missing or cyclic; using physical "
     "page numbers."},
    {DocWarningKind::LabelsTooMany,
     "Page labels were skipped: the number tree has too many entries; using physical page "
     "numbers."},
    {DocWarningKind::LabelsTooDeep,
     "Page labels were skipped: the number tree is too deep; using physical page numbers."},
    {DocWarningKind::LabelsCycle,
     "Page labels were skipped: the number tree repeats a node or contains a cycle; using "
     "physical page numbers."},
    {DocWarningKind::LabelsPending,
     "Page labels were skipped: the number tree has too many pending nodes; using physical "
     "page numbers."},
    {DocWarningKind::LabelsRawPrefix,
     "Page labels were skipped: a raw prefix exceeds 2050 bytes; using physical page numbers."},
    {DocWarningKind::LabelsPrefix,
     "Page labels were skipped: a decoded prefix exceeds 1024 UTF-8 bytes; using physical page "
     "numbers."},
    {DocWarningKind::LabelsPrefixTotal,
     "Page labels were skipped: decoded prefixes exceed 4 MiB in total; using physical page "
     "numbers."},
    {DocWarningKind::LabelsOverflow,
     "Page labels were skipped: a page number overflows; using physical page numbers."},
    {DocWarningKind::LabelsTotal,
     "Page labels were skipped: custom labels exceed 4 MiB in total; using physical page "
     "numbers."},
    {DocWarningKind::LabelsRangeTwice,
     "Page labels: a range starts on page {page} twice; the later one is used."},
    {DocWarningKind::LabelsTooLong,
     "Page labels: labels from page {page} exceed {limit} UTF-8 bytes; those pages show their "
     "physical page numbers."},
    {DocWarningKind::Other, "{warning}"},
}};
static_assert(folium_feature::in_kind_order(kDocWarningTemplates));

class DocWarning
    : public folium_feature::ErrorBase<DocWarning, DocWarningKind, kDocWarningTemplates> {
 public:
  // A kind that names no value: the page-label refusals from LabelsUnresolved to LabelsTotal.
  // The structure reader's own error.
  static DocWarning structure_unreadable(structure::StructError error) {
    return with(Kind::StructureUnreadable, &DocWarning::structure_, std::move(error));
  }
  static DocWarning structure_pages(std::uint64_t listed, std::uint64_t shown) {
    return with(Kind::StructurePages, &DocWarning::first_, listed, &DocWarning::second_, shown);
  }
  // What the failing reader threw, shown as it is.
  static DocWarning inspection_crashed(std::string fault) {
    return with(Kind::InspectionCrashed, &DocWarning::text_, std::move(fault));
  }
  // `page` counted from 1.
  static DocWarning labels_range_twice(std::uint64_t page) {
    return with(Kind::LabelsRangeTwice, &DocWarning::first_, page);
  }
  static DocWarning labels_too_long(std::uint64_t page, std::uint64_t limit) {
    return with(Kind::LabelsTooLong, &DocWarning::first_, page, &DocWarning::second_, limit);
  }
  // A warning of a higher library, said by its own table.
  static DocWarning other(folium_feature::AnyError warning) {
    return with(Kind::Other, &DocWarning::other_, std::move(warning));
  }

  const structure::StructError* structure() const {
    return structure_ ? &*structure_ : nullptr;
  }
  const folium_feature::AnyError* other() const { return other_ ? &*other_ : nullptr; }

  // The structure reader's error is said by its own words here; the screens translate it.
  folium_feature::Args args(folium_feature::Translate translate) const {
    using folium_feature::number;
    switch (kind()) {
      case Kind::StructureUnreadable:
        return {{"error", structure_ ? structure_->message() : std::string()}};
      case Kind::StructurePages:
        return {{"listed", number(first_)}, {"shown", number(second_)}};
      case Kind::InspectionCrashed:
        return {{"fault", folium_feature::data(text_)}};
      case Kind::LabelsRangeTwice:
        return {{"page", number(first_)}};
      case Kind::LabelsTooLong:
        return {{"page", number(first_)}, {"limit", number(second_)}};
      case Kind::Other:
        return {{"warning", other_ ? other_->said(translate) : std::string()}};
      default:
        return {};
    }
  }

  friend bool operator==(const DocWarning&, const DocWarning&) = default;

 private:
  using ErrorBase::ErrorBase;

  std::uint64_t first_ = 0;
  std::uint64_t second_ = 0;
  std::string text_;
  std::optional<structure::StructError> structure_;
  std::optional<folium_feature::AnyError> other_;
};

}  // namespace folium_render::inspect
