#pragma once
// The one error of the page-editing library: a kind and its values, said through the table
// below. An operation not built yet names the operation; an object-layer failure is carried
// whole; a refusal that quotes values (a page number, the user's text, a font's name, a
// character) carries them by name, each bounded as a document's text is.
//
// `Refused` still carries a finished sentence for the refusals that have no kind yet; it is
// said as it is and goes when the last of them has one.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/cos/error_text.hpp"
#include "folium/feature/fill.hpp"
#include "folium/feature/kinds.hpp"

namespace folium_edit {

enum class EditErrorKind : std::uint8_t {
  NotBuilt,
  Refused,
  Cos,
  NoPage,
  // Refusals that quote values.
  NoLine,
  StandardFontCannotShow,
  FallbackCannotShow,
  FallbackGlyphTooComplex,
  FallbackHasNoGlyph,
  NoParagraph,
  NeitherFontCanShow,
  LineCannotBeShown,
  ResourceCannotShow,
  // Refusals of a text edit.
  PageContentChanged,
  SpaceAdvanceInvalid,
  HebrewPoints,
  NoHebrewFont,
  NoJapaneseFont,
  NoSourceRuns,
  HebrewFormatting,
  NoFont,
  MovedTooFar,
  WidthNotANumber,
  FormattingNotFinite,
  SpaceCannotMove,
  NoTextBlock,
  ReplacementTooLarge,
  StyleRanges,
  PositionNotFinite,
  SourceFontNotLoaded,
  TooManyFallbackGlyphs,
  FallbackNotLoaded,
  NoFontResource,
  NeedsFullFace,
  MixedContextualRuns,
  SpaceCannotEdit,
  ParagraphFontMissing,
  SingularTransform,
  ShapedFontMissing,
  ShapedGlyphLimit,
  FontFileTooLarge,
  // The two refusals of a group move the screens name apart.
  ClippingInGroup,
  VerticalInGroup,
  // Refusals of adding or changing text, images, marks, headers and footers.
  TextNotLaidOut,
  ParagraphGone,
  ClippingNoPreview,
  AdvanceNoPreview,
  CoverColour,
  SpaceCannotCover,
  AreaCannotCover,
  SourceFontCannotShow,
  NoWatermarkText,
  WatermarkSettings,
  ReplacementEmpty,
  InvalidPosition,
  ImageTooSmall,
  NoText,
  FontSizeRange,
  TextBoxTooNarrow,
  NotAnImage,
  ContentNotAdded,
  NoHeaderFooterText,
  HeaderFooterSettings,
  ItemKindChange,
  NoThaiFont,
  NoArabicFont,
  ThaiTooComplex,
  ThaiCannotShow,
  ArabicCannotShow,
  ArabicTooComplex,
};

// A passed-on sentence and a wrapped error are said by their own words.
inline constexpr folium_feature::Templates<EditErrorKind, 70> kEditTemplates{{
    {EditErrorKind::NotBuilt, "{what} is not built yet"},
    {EditErrorKind::Refused, "{text}"},
    {EditErrorKind::Cos, "{error}"},
    {EditErrorKind::NoPage, "page {page} does not exist"},
    {EditErrorKind::NoLine, "page {page} has no line {line}"},
    {EditErrorKind::StandardFontCannotShow,
     "\"{text}\" has characters neither {font} nor Helvetica can show"},
    {EditErrorKind::FallbackCannotShow, "\"{text}\" can't be shown by the {family} fallback"},
    {EditErrorKind::FallbackGlyphTooComplex,
     "the {family} fallback glyph {character} is too complex"},
    {EditErrorKind::FallbackHasNoGlyph, "the {family} fallback font has no glyph for {character}"},
    {EditErrorKind::NoParagraph, "page {page} has no paragraph {paragraph}"},
    {EditErrorKind::NeitherFontCanShow, "\"{text}\" has characters neither {font} nor {base} can show"},
    {EditErrorKind::LineCannotBeShown, "\"{line}\" can't be shown"},
    {EditErrorKind::ResourceCannotShow, "the selected font resource {font} cannot show U+{code}"},
    {EditErrorKind::PageContentChanged, "the page's content changed"},
    {EditErrorKind::SpaceAdvanceInvalid, "the source font's space advance is invalid"},
    {EditErrorKind::HebrewPoints,
     "Hebrew points (niqqud) can't be written into a PDF yet; type the text without them"},
    {EditErrorKind::NoHebrewFont,
     "this text needs Folium's Hebrew fallback font (Noto Sans Hebrew), which this build doesn't "
     "include (to build it in, set LOOM_FONTS_DIR to a loom-fonts checkout that has it)"},
    {EditErrorKind::NoJapaneseFont,
     "this text needs Folium's Japanese fallback font, which this build doesn't include (official "
     "releases do; to build it in, set LOOM_FONTS_DIR to a loom-fonts checkout)"},
    {EditErrorKind::NoSourceRuns, "the paragraph has no source runs"},
    {EditErrorKind::HebrewFormatting,
     "formatting part of right-to-left (Hebrew) text, or choosing a document font for it, isn't "
     "supported yet"},
    {EditErrorKind::NoFont, "the paragraph has no font"},
    {EditErrorKind::MovedTooFar, "the paragraph can't be moved that far"},
    {EditErrorKind::WidthNotANumber, "the paragraph's width must be a number"},
    {EditErrorKind::FormattingNotFinite, "the paragraph's formatting must use finite numbers"},
    {EditErrorKind::SpaceCannotMove, "the paragraph is drawn in a space it can't be moved in"},
    {EditErrorKind::NoTextBlock, "text block does not exist"},
    {EditErrorKind::ReplacementTooLarge, "the replacement text is too large"},
    {EditErrorKind::StyleRanges,
     "text style ranges must be disjoint UTF-8 boundaries with finite formatting (at most 1024 "
     "ranges)"},
    {EditErrorKind::PositionNotFinite, "the paragraph's position and width must be finite"},
    {EditErrorKind::SourceFontNotLoaded, "the full source font could not be loaded"},
    {EditErrorKind::TooManyFallbackGlyphs, "the replacement has too many fallback glyphs"},
    {EditErrorKind::FallbackNotLoaded, "the fallback font could not be loaded"},
    {EditErrorKind::NoFontResource, "the shaped text has no font resource"},
    {EditErrorKind::NeedsFullFace,
     "complex text needs the complete source TrueType/OpenType face; load that font before "
     "editing"},
    {EditErrorKind::MixedContextualRuns,
     "contextual/bidi text across font or style boundaries needs a uniform full-face row; mixed "
     "contextual runs are not yet supported"},
    {EditErrorKind::SpaceCannotEdit, "the paragraph is drawn in a space it cannot be edited in"},
    {EditErrorKind::ParagraphFontMissing, "the paragraph font is missing"},
    {EditErrorKind::SingularTransform, "the paragraph has a singular transform"},
    {EditErrorKind::ShapedFontMissing, "shaped font is missing"},
    {EditErrorKind::ShapedGlyphLimit, "shaped glyph limit"},
    {EditErrorKind::FontFileTooLarge, "the font file is larger than 16 MiB"},
    {EditErrorKind::ClippingInGroup, "text used as a clipping path cannot be moved in a group"},
    {EditErrorKind::VerticalInGroup, "vertical text cannot be moved in a group"},
    {EditErrorKind::TextNotLaidOut, "the text can't be laid out"},
    {EditErrorKind::ParagraphGone, "the paragraph no longer exists"},
    {EditErrorKind::ClippingNoPreview, "text used as a clipping path cannot be previewed for editing"},
    {EditErrorKind::AdvanceNoPreview, "the paragraph's text advance cannot be previewed"},
    {EditErrorKind::CoverColour, "the cover colour must be RGB values from 0 to 1"},
    {EditErrorKind::SpaceCannotCover, "the paragraph is drawn in a space it can't be covered in"},
    {EditErrorKind::AreaCannotCover, "the paragraph's area can't be covered"},
    {EditErrorKind::SourceFontCannotShow, "the source font cannot show the replacement text"},
    {EditErrorKind::NoWatermarkText, "type the watermark text first"},
    {EditErrorKind::WatermarkSettings, "invalid watermark settings"},
    {EditErrorKind::ReplacementEmpty, "replacement text is empty"},
    {EditErrorKind::InvalidPosition, "invalid position"},
    {EditErrorKind::ImageTooSmall, "the image is too small"},
    {EditErrorKind::NoText, "type some text first"},
    {EditErrorKind::FontSizeRange, "the font size must be between 1 and 500 points"},
    {EditErrorKind::TextBoxTooNarrow, "the text box is too narrow"},
    {EditErrorKind::NotAnImage, "not an image"},
    {EditErrorKind::ContentNotAdded, "could not add the content"},
    {EditErrorKind::NoHeaderFooterText, "type the header or footer text first"},
    {EditErrorKind::HeaderFooterSettings, "invalid font size or margins"},
    {EditErrorKind::ItemKindChange, "an item can't change between text and image"},
    {EditErrorKind::NoThaiFont, "Thai text needs a Thai font, which this build doesn't include"},
    {EditErrorKind::NoArabicFont, "Arabic text needs Folium's Arabic font, which this build doesn't include"},
    {EditErrorKind::ThaiTooComplex, "the Thai glyphs are too complex; use a shorter text box"},
    {EditErrorKind::ThaiCannotShow, "the Thai font can't show \"{text}\""},
    {EditErrorKind::ArabicCannotShow, "the Arabic font can't show \"{text}\""},
    {EditErrorKind::ArabicTooComplex, "the Arabic font's glyphs for \"{text}\" are too complex"},
}};
static_assert(folium_feature::in_kind_order(kEditTemplates));

// `kind` says which failure; only the payload that kind uses is filled.
struct EditError {
  using Kind = EditErrorKind;
  static constexpr const auto& templates = kEditTemplates;

  Kind kind = Kind::NotBuilt;
  std::string operation;
  std::string text;
  folium_cos::CosError cos;
  std::size_t page = 0;
  // The values of a refusal that quotes them, by the names of its kind's template.
  std::vector<std::pair<std::string, std::string>> values;

  static EditError not_built(std::string operation) {
    EditError e;
    e.operation = std::move(operation);
    return e;
  }
  // A refusal of its own kind, with the values its template names.
  static EditError refused(Kind kind,
                           std::initializer_list<std::pair<std::string_view, std::string_view>> named = {}) {
    EditError e;
    e.kind = kind;
    for (const auto& [name, value] : named) e.values.emplace_back(name, value);
    return e;
  }
  // A refusal that has no kind yet, in a finished sentence.
  static EditError refused(std::string sentence) {
    EditError e;
    e.kind = Kind::Refused;
    e.text = std::move(sentence);
    return e;
  }
  static EditError of_cos(folium_cos::CosError error) {
    EditError e;
    e.kind = Kind::Cos;
    e.cos = std::move(error);
    return e;
  }
  static EditError no_page(std::size_t index) {
    EditError e;
    e.kind = Kind::NoPage;
    e.page = index;
    return e;
  }

  // The named values of the kind's template through `translate`. A missing page is named
  // as users count pages, from 1, so that index 3 of a three-page document is not reported
  // as a page the reader can see; quoted values are shown as data.
  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind) {
      case Kind::NotBuilt:
        return {{"what", std::string(translate(operation))}};
      case Kind::Refused:
        // A finished sentence of the library's own, looked up whole until it has a kind.
        return {{"text", std::string(translate(text))}};
      case Kind::Cos:
        return {{"error", folium_feature::say(cos, translate)}};
      case Kind::NoPage:
        return {{"page", folium_feature::number(page + 1)}};
      default:
        break;
    }
    folium_feature::Args out;
    out.reserve(values.size());
    for (const auto& [name, value] : values) out.push_back({name, folium_feature::data(value)});
    return out;
  }

  // The sentence in English, for logs, probes and tests.
  std::string message() const;

  friend bool operator==(const EditError&, const EditError&) = default;
};

}  // namespace folium_edit

template <>
struct folium_feature::Shape<folium_edit::EditError> {
  static constexpr const auto& templates = folium_edit::kEditTemplates;
  static folium_edit::EditErrorKind kind(const folium_edit::EditError& error) { return error.kind; }
  static Args args(const folium_edit::EditError& error, Translate translate) {
    return error.args(translate);
  }
};

// After the shape above, which `say` reads.
inline std::string folium_edit::EditError::message() const { return folium_feature::say(*this); }
