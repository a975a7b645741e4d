#pragma once
// The one error of every page-organisation operation, in the shared shape
// (folium/feature/kinds.hpp): a kind and the few values its template quotes, said through
// the table below. A failure of the object layer is kept whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_organize {

enum class OrganizeErrorKind : std::uint8_t {
  NoPageTree,  // no catalog, or no page-tree root reachable from it
  NoSuchPage,  // `page`: the index as the caller gave it (0-based; shown from 1)
  LastPage,    // a delete would leave no page
  Invalid,     // `text`: a sentence of the session's own, passed on whole
  Cos,         // `cos`: the object layer's error
  // Page boxes.
  MediaBoxRemoved,
  RectangleNotANumber,
  NegativeMargins,
  BoxTooSmall,  // `page`
  // Pages.
  Rotation,
  ReplaceCount,  // `page`: the pages given, `count`: the pages to replace
  PageContent,   // `page`, `cos`: a page's content that cannot be decoded
  OutputIntentsSource,
  // Page labels that cannot be read or written.
  LabelsCyclicReference,
  LabelsTooManyEntries,
  LabelsTooDeep,
  LabelsRepeatedNode,
  LabelsRawPrefix,
  LabelsDecodedPrefix,
  LabelsPrefixesTotal,
  LabelsPrefixTooLong,
  LabelsLabelTooLong,
  LabelsFirstNumber,
  LabelsPageNumberTooLarge,
  LabelsPageNumberOverflows,
  LabelsRangeNumbers,
  LabelsRangeStarts,
};

inline constexpr folium_feature::Templates<OrganizeErrorKind, 27> kOrganizeTemplates{{
    {OrganizeErrorKind::NoPageTree, "the document has no page tree"},
    {OrganizeErrorKind::NoSuchPage, "page {page} does not exist"},
    {OrganizeErrorKind::LastPage, "a document must keep at least one page"},
    {OrganizeErrorKind::Invalid, "{sentence}"},
    folium_feature::carried_row(OrganizeErrorKind::Cos),
    {OrganizeErrorKind::MediaBoxRemoved, "the media box can't be removed"},
    {OrganizeErrorKind::RectangleNotANumber, "the rectangle is not a number"},
    {OrganizeErrorKind::NegativeMargins, "margins must be zero or more"},
    {OrganizeErrorKind::BoxTooSmall, "page {page} would be smaller than a point"},
    {OrganizeErrorKind::Rotation, "rotation must be a multiple of 90 degrees"},
    {OrganizeErrorKind::ReplaceCount, "{count} pages can't replace {targets}"},
    {OrganizeErrorKind::PageContent, "page {page} content: {error}"},
    {OrganizeErrorKind::OutputIntentsSource, "the output intents' source document was not kept"},
    {OrganizeErrorKind::LabelsCyclicReference,
     "Page labels could not be processed: a number tree reference is cyclic or too deeply "
     "nested"},
    {OrganizeErrorKind::LabelsTooManyEntries,
     "Page labels could not be processed: the number tree has too many entries"},
    {OrganizeErrorKind::LabelsTooDeep, "Page labels could not be processed: the number tree is too deep"},
    {OrganizeErrorKind::LabelsRepeatedNode,
     "Page labels could not be processed: the number tree repeats a node or contains a cycle"},
    {OrganizeErrorKind::LabelsRawPrefix,
     "Page labels could not be processed: a raw prefix exceeds 2050 bytes"},
    {OrganizeErrorKind::LabelsDecodedPrefix,
     "Page labels could not be processed: a decoded prefix exceeds 1024 UTF-8 bytes"},
    {OrganizeErrorKind::LabelsPrefixesTotal,
     "Page labels could not be processed: decoded prefixes exceed 4 MiB in total"},
    {OrganizeErrorKind::LabelsPrefixTooLong,
     "Page labels could not be processed: a prefix exceeds 1024 UTF-8 bytes"},
    {OrganizeErrorKind::LabelsLabelTooLong,
     "Page labels could not be processed: a label exceeds 1024 UTF-8 bytes"},
    {OrganizeErrorKind::LabelsFirstNumber,
     "Page labels could not be processed: a first number exceeds the supported integer range"},
    {OrganizeErrorKind::LabelsPageNumberTooLarge,
     "Page labels could not be processed: a page number is too large"},
    {OrganizeErrorKind::LabelsPageNumberOverflows,
     "Page labels could not be processed: a page number overflows"},
    {OrganizeErrorKind::LabelsRangeNumbers,
     "Page labels could not be processed: range starts and first numbers must be valid positive "
     "PDF integers"},
    {OrganizeErrorKind::LabelsRangeStarts,
     "Page labels could not be processed: range start pages must be unique"},
}};
static_assert(folium_feature::in_kind_order(kOrganizeTemplates));

// `kind()` says which failure; only the payload that kind uses is filled.
class OrganizeError
    : public folium_feature::ErrorBase<OrganizeError, OrganizeErrorKind, kOrganizeTemplates> {
 public:
  std::size_t page = 0;
  std::size_t count = 0;
  std::string text;
  folium_cos::CosError cos;

  static OrganizeError no_page_tree() { return of(Kind::NoPageTree); }
  static OrganizeError no_such_page(std::size_t index) {
    return with(Kind::NoSuchPage, &OrganizeError::page, index);
  }
  static OrganizeError last_page() { return of(Kind::LastPage); }
  // Page `index` (0-based) would be left with a box smaller than a point.
  static OrganizeError box_too_small(std::size_t index) {
    return with(Kind::BoxTooSmall, &OrganizeError::page, index);
  }
  // `given` pages can't replace `targets`.
  static OrganizeError replace_count(std::size_t given, std::size_t targets) {
    return with(Kind::ReplaceCount, &OrganizeError::page, given, &OrganizeError::count, targets);
  }
  // The content of page `index` (0-based) could not be decoded.
  static OrganizeError page_content(std::size_t index, folium_cos::CosError error) {
    return with(Kind::PageContent, &OrganizeError::page, index, &OrganizeError::cos,
                std::move(error));
  }
  // A sentence of the session's own, passed on whole.
  static OrganizeError invalid(std::string sentence) {
    return with(Kind::Invalid, &OrganizeError::text, std::move(sentence));
  }
  static OrganizeError cos_error(folium_cos::CosError error) {
    return with(Kind::Cos, &OrganizeError::cos, std::move(error));
  }
  // The object at `ref` had to be rewritten as a dictionary and is none.
  static OrganizeError not_dictionary(folium_cos::object::ObjRef ref) {
    return cos_error(folium_cos::CosError::not_dictionary(ref));
  }

  // The named values of the kind's template, a wrapped object-layer error said through
  // `translate` too; the sentence is `message()`, e.g. "page 7 does not exist".
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const OrganizeError&, const OrganizeError&) = default;
};

}  // namespace folium_organize
