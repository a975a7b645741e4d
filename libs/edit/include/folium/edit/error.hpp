/*
 * Carries a page-editing failure from the place that finds it to the place that words it. The
 * static makers of EditError pick a kind and store its payload: not_built, of_cos and no_page each
 * fill a member of their own, while refused fills a list of named strings. When the message is
 * wanted, args() looks at the kind and hands over the matching payload, whose names fill the
 * placeholders in that kind's row of kEditTemplates. Enum, table and args() therefore depend on
 * each other, and a placeholder name has to be spelled the same in the table and at the call of
 * refused.
 */
#pragma once
// The one error of the page-editing library: a kind and its values, said through the table
// below. An operation not built yet names the operation; an object-layer failure is carried
// whole; a refusal that quotes values (a page number, the user's text, a font's name, a
// character) carries them by name, each bounded as a document's text is.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/fill.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_edit {

// The order matters: kEditTemplates lists its rows in the same order, and its declared size, 155,
// is the number of kinds here. A new kind needs a row at the same place and a larger size. The
// one-byte base leaves room for 256 kinds.
enum class EditErrorKind : std::uint8_t {
  // not_built() sets no kind itself, so it depends on a default-constructed EditError having this
  // one.
  NotBuilt,
  // The payload is the `cos` member, and the message is that error's own words.
  Cos,
  // Its page number is the `page` member, counted from 0 and raised by one in args(). The other
  // kinds that quote a page take it from `values`, where nothing is added, so their callers must
  // pass the number as the user should read it.
  NoPage,
  // Refusals that quote values.
  NoLine,
  // Takes `text` and `font`. Helvetica is part of the wording; NeitherFontCanShow is the variant
  // in which the second font is a value too.
  StandardFontCannotShow,
  FallbackCannotShow,
  // Takes `family` and `character`, as FallbackHasNoGlyph does. Here the glyph exists but is too
  // complex; there the font has none.
  FallbackGlyphTooComplex,
  FallbackHasNoGlyph,
  NoParagraph,
  // Takes `text`, `font` and `base`.
  NeitherFontCanShow,
  // Its value is called `line` but holds the quoted text of the line, whereas `line` in NoLine
  // says which line of the page is meant.
  LineCannotBeShown,
  // The template writes the "U+" itself, so `code` is just the hexadecimal digits: "05D0" reads as
  // U+05D0.
  ResourceCannotShow,
  // Refusals of a text edit.
  PageContentChanged,
  SpaceAdvanceInvalid,
  RunsIntoNeighbour,
  HebrewPoints,
  // Depends on how the program was built and not on the document, as do NoJapaneseFont, NoThaiFont
  // and NoArabicFont. HebrewPoints, by contrast, is about the text that was typed.
  NoHebrewFont,
  NoJapaneseFont,
  NoSourceRuns,
  HebrewFormatting,
  NoFont,
  // About a single paragraph; ParagraphMoveTooLarge is the counterpart for text moved together
  // with other objects.
  MovedTooFar,
  WidthNotANumber,
  FormattingNotFinite,
  // One of three kinds for a paragraph drawn in an unusable space: this one for moving,
  // SpaceCannotEdit for editing and SpaceCannotCover for covering.
  SpaceCannotMove,
  NoTextBlock,
  ReplacementTooLarge,
  // The limit of 1024 is fixed text in the table, not a value, so changing the limit means
  // changing the wording as well. The same goes for the 16 MiB of FontFileTooLarge and
  // EmbedTooLarge, the 1 to 500 points of FontSizeRange, the 1000 objects of SelectionSize and the
  // 1e12 of ImageTransformRange.
  StyleRanges,
  PositionNotFinite,
  // Concerns the document's own font; FallbackNotLoaded is the same failure for the substitute.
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
  // Quotes nothing, unlike StandardFontCannotShow and NeitherFontCanShow, so the message does not
  // tell which characters are the problem.
  SourceFontCannotShow,
  NoWatermarkText,
  WatermarkSettings,
  ReplacementEmpty,
  InvalidPosition,
  ImageTooSmall,
  NoText,
  FontSizeRange,
  TextBoxTooNarrow,
  // Takes no values and concerns the picture data; ItemNotAnImage is about an item already on the
  // page.
  NotAnImage,
  ContentNotAdded,
  NoHeaderFooterText,
  HeaderFooterSettings,
  // An added item holds either text or a picture, and an update has to keep the form it has.
  ItemKindChange,
  NoThaiFont,
  NoArabicFont,
  // Quotes no text, while ArabicTooComplex quotes `text`; the two are not interchangeable at the
  // call of refused.
  ThaiTooComplex,
  ThaiCannotShow,
  // The Arabic pair stands in the opposite order to the Thai pair above: first the missing
  // character, then the complexity. The table rows follow this order, so sorting one side alone
  // breaks the match.
  ArabicCannotShow,
  ArabicTooComplex,
  // Refusals of selecting and moving objects together, added items among them.
  AddedNoParameters,
  AddedGeometry,
  AddedNoRectangle,
  AddedPlacementUnsupported,
  GraphicsTooDeep,
  AddedNoPlacement,
  // The wording gives no number, so this limit can change without touching the table. That also
  // holds for TooManyOperations and TooManyObjects.
  TooManyStreams,
  ContentStreamMissing,
  ContentTooLargeToDecode,
  ContentTooLargeForGroup,
  TooManyOperations,
  TooManyObjects,
  ObjectGeometry,
  AddedMoveTooLarge,
  AddedItemGone,
  AddedNoArea,
  AddedPlacementMissing,
  AddedStreamMissing,
  SelectionSize,
  // Covers a move of zero distance as well as one that is infinite or not a number.
  MoveNotFinite,
  // Duplicates in a selection have a refusal of their own, apart from objects that no longer
  // exist.
  SelectedTwice,
  ObjectGone,
  ObjectMoveTooLarge,
  // Refusals of changing a page's images.
  ImagePathCoordinates,
  ImageClipBudget,
  ImageContentTooLarge,
  ImageStreamMissing,
  ImageOperationMissing,
  ImageOperationNotFound,
  ImageStateTooDeep,
  ImageInTextObject,
  ImageNoArea,
  ImageTransformTooLarge,
  ImageTransformRange,
  // Grouped artwork can still be moved, resized, rotated, flipped or deleted; only replacing it
  // with a bitmap is refused.
  FormArtworkReplace,
  ImageGone,
  // For an image moved in a group; ImageNoArea is the wording for an image handled by itself.
  // ImageInTextGroup and ImageInTextObject differ in the same way.
  SelectedImageNoArea,
  ImageMoveTooLarge,
  ImageInTextGroup,
  SelectedImageOperationMissing,
  // Refusals of moving page text together.
  EncodingCyclic,
  EncodingInvalid,
  WritingModeInvalid,
  EncodingTooLarge,
  EncodingTooDeep,
  SelectedParagraphGone,
  SelectedLineGone,
  SelectedParagraphNoFont,
  SelectedParagraphNoArea,
  SelectedParagraphNoAdvance,
  ParagraphMoveTooLarge,
  TextOperationMissing,
  TextSpacingInvalid,
  TextOperationNoString,
  TextOperationCannotMove,
  // Refusals that quote a page, a number or a character.
  NoImage,
  // Takes `page` and `item`, both shown exactly as given.
  NoAddedItem,
  // Takes `start`, `count` and `last`. With a start of 95, 10 pages and a last number of 99, the
  // numbering would have to reach 104, so there is no room.
  HeaderNumbersRunOut,
  BatesTokenMalformed,  // `token`: the placeholder as typed
  // Takes `page`, `character` and `code`, the same three as CommentUndrawable; the two differ in
  // whether a form field or a comment is named.
  FieldUndrawable,
  CommentUndrawable,
  // Takes `character` and `code` but no page, because the text is still being added and is not on
  // a page yet.
  StandardFontsCannotDraw,
  // A font file the embedding checks refuse, one kind for each of their reasons.
  EmbedTooLarge,
  EmbedNotStandalone,
  EmbedVariable,
  EmbedNoOutlines,
  EmbedRestricted,
  EmbedNoUnicode,
  // The font as a whole has more mappings than one PDF font can take; EmbedMappingBudget concerns
  // the mapping of shaped text.
  EmbedTooManyMappings,
  EmbedGlyphOutside,
  EmbedNoFamilyName,
  EmbedFamilyExcluded,
  EmbedAdobeExcluded,
  EmbedNoOpenLicence,
  EmbedMappingBudget,
  EmbedGlyphLimit,
  EmbedUnavailableGlyph,
  EmbedInvalidAdvance,
  EmbedInvalidFamilyName,
  EmbedNoBounds,
  EmbedCidUnmapped,
  // Changes that found nothing to change.
  NothingToRemove,
  ItemNotAnImage,
  NoLinksToRemove,
  NoWebAddresses,
};

// A wrapped error is said by its own words.
inline constexpr folium_feature::Templates<EditErrorKind, 155> kEditTemplates{{
    folium_feature::not_built_row(EditErrorKind::NotBuilt),
    folium_feature::carried_row(EditErrorKind::Cos),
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
    {EditErrorKind::RunsIntoNeighbour,
     "the new text is too wide for its line: it would run into the text beside it"},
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
    {EditErrorKind::AddedNoParameters, "an added item has no parameters"},
    {EditErrorKind::AddedGeometry, "an added item has invalid geometry"},
    {EditErrorKind::AddedNoRectangle, "an added item has no rectangle"},
    {EditErrorKind::AddedPlacementUnsupported, "an added item has an unsupported placement"},
    {EditErrorKind::GraphicsTooDeep, "the page graphics state is nested too deeply"},
    {EditErrorKind::AddedNoPlacement, "an added item has no placement"},
    {EditErrorKind::TooManyStreams, "this page has too many content streams to select objects together"},
    {EditErrorKind::ContentStreamMissing, "a page content stream is missing"},
    {EditErrorKind::ContentTooLargeToDecode, "the page content cannot be decoded within its size limit"},
    {EditErrorKind::ContentTooLargeForGroup, "the page content is too large for group selection"},
    {EditErrorKind::TooManyOperations, "this page has too many content operations for group selection"},
    {EditErrorKind::TooManyObjects, "this page has too many objects to select together"},
    {EditErrorKind::ObjectGeometry, "an object has invalid geometry"},
    {EditErrorKind::AddedMoveTooLarge, "the added item move is too large"},
    {EditErrorKind::AddedItemGone, "a selected added item no longer exists"},
    {EditErrorKind::AddedNoArea, "an added item has no area"},
    {EditErrorKind::AddedPlacementMissing, "an added item placement is missing"},
    {EditErrorKind::AddedStreamMissing, "the added item stream is missing"},
    {EditErrorKind::SelectionSize, "select between 1 and 1000 objects to move"},
    {EditErrorKind::MoveNotFinite, "the move must be finite and non-zero"},
    {EditErrorKind::SelectedTwice, "an object was selected more than once"},
    {EditErrorKind::ObjectGone, "a selected object no longer exists; select the objects again"},
    {EditErrorKind::ObjectMoveTooLarge, "the object move is too large"},
    {EditErrorKind::ImagePathCoordinates, "the image path contains invalid coordinates"},
    {EditErrorKind::ImageClipBudget, "the image clip or graphics state exceeds its complexity budget"},
    {EditErrorKind::ImageContentTooLarge, "the image content is too large"},
    {EditErrorKind::ImageStreamMissing, "the image stream is missing"},
    {EditErrorKind::ImageOperationMissing, "the image operation is missing"},
    {EditErrorKind::ImageOperationNotFound, "the image operation could not be located"},
    {EditErrorKind::ImageStateTooDeep, "the image graphics state is too deeply nested to transform"},
    {EditErrorKind::ImageInTextObject, "an image inside a text object cannot be transformed"},
    {EditErrorKind::ImageNoArea, "the image has no area"},
    {EditErrorKind::ImageTransformTooLarge, "the image transform is too large"},
    {EditErrorKind::ImageTransformRange, "the image transform must be finite and no larger than 1e12"},
    {EditErrorKind::FormArtworkReplace,
     "grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it "
     "with a bitmap is not supported"},
    {EditErrorKind::ImageGone, "a selected image no longer exists"},
    {EditErrorKind::SelectedImageNoArea, "a selected image has no area"},
    {EditErrorKind::ImageMoveTooLarge, "the image move is too large"},
    {EditErrorKind::ImageInTextGroup, "an image inside a text object cannot be moved in a group"},
    {EditErrorKind::SelectedImageOperationMissing, "a selected image operation is missing"},
    {EditErrorKind::EncodingCyclic, "the text encoding is cyclic"},
    {EditErrorKind::EncodingInvalid, "the text encoding is invalid"},
    {EditErrorKind::WritingModeInvalid, "the text writing mode is invalid"},
    {EditErrorKind::EncodingTooLarge, "the text encoding cannot be decoded within its size limit"},
    {EditErrorKind::EncodingTooDeep, "the text encoding is nested too deeply"},
    {EditErrorKind::SelectedParagraphGone, "a selected paragraph no longer exists"},
    {EditErrorKind::SelectedLineGone, "a selected text line no longer exists"},
    {EditErrorKind::SelectedParagraphNoFont, "a selected paragraph has no font"},
    {EditErrorKind::SelectedParagraphNoArea, "a selected paragraph has no area"},
    {EditErrorKind::SelectedParagraphNoAdvance, "a selected paragraph has no horizontal advance"},
    {EditErrorKind::ParagraphMoveTooLarge, "the paragraph move is too large"},
    {EditErrorKind::TextOperationMissing, "a selected text operation is missing"},
    {EditErrorKind::TextSpacingInvalid, "a text operation has invalid spacing"},
    {EditErrorKind::TextOperationNoString, "a text operation has no string"},
    {EditErrorKind::TextOperationCannotMove, "a selected text operation cannot be moved"},
    {EditErrorKind::NoImage, "page {page} has no image {image}"},
    {EditErrorKind::NoAddedItem, "page {page} has no added item {item}"},
    {EditErrorKind::HeaderNumbersRunOut,
     "the header start number {start} leaves no room for {count} pages (page numbers stop at {last})"},
    {EditErrorKind::BatesTokenMalformed,
     "the Bates number \"{token}\" can't be read: write it as <<Bates Number#digits#start#prefix#suffix>>, "
     "with whole numbers for the digits and the start"},
    {EditErrorKind::FieldUndrawable,
     "can't flatten a form field on page {page}: it shows ? in place of \"{character}\" "
     "(U+{code}), which its font can't draw, and flattening would make that permanent (nothing "
     "was flattened); change or remove that text first"},
    {EditErrorKind::CommentUndrawable,
     "can't flatten a comment on page {page}: it shows ? in place of \"{character}\" "
     "(U+{code}), which its font can't draw, and flattening would make that permanent (nothing "
     "was flattened); change or remove that text first"},
    {EditErrorKind::StandardFontsCannotDraw,
     "the standard fonts can't draw \"{character}\" (U+{code}); only Western European "
     "characters can be added as text for now"},
    {EditErrorKind::EmbedTooLarge, "the selected font exceeds 16 MiB"},
    {EditErrorKind::EmbedNotStandalone, "select a standalone TrueType/OpenType font (not a font collection)"},
    {EditErrorKind::EmbedVariable, "select a static instance of this variable font before embedding"},
    {EditErrorKind::EmbedNoOutlines, "the selected font has no usable TrueType/CFF outlines and metrics"},
    {EditErrorKind::EmbedRestricted, "this font's embedding permissions prohibit editable outline embedding"},
    {EditErrorKind::EmbedNoUnicode, "the selected font has no Unicode mapping or valid units per em"},
    {EditErrorKind::EmbedTooManyMappings, "the selected font has too many Unicode mappings for one PDF font"},
    {EditErrorKind::EmbedGlyphOutside, "the selected font maps Unicode to a glyph outside its program"},
    {EditErrorKind::EmbedNoFamilyName, "the font has no family name"},
    {EditErrorKind::EmbedFamilyExcluded, "this font family is excluded by the project's asset policy"},
    {EditErrorKind::EmbedAdobeExcluded,
     "Adobe-authored font assets are excluded by the project's asset policy"},
    {EditErrorKind::EmbedNoOpenLicence,
     "select an openly licensed font whose name table declares its licence (OFL, Apache, "
     "Ubuntu, Bitstream Vera or MIT)"},
    {EditErrorKind::EmbedMappingBudget, "shaped font mapping exceeds its budget"},
    {EditErrorKind::EmbedGlyphLimit, "font glyph limit"},
    {EditErrorKind::EmbedUnavailableGlyph, "font contains an unavailable shaped glyph"},
    {EditErrorKind::EmbedInvalidAdvance, "font contains an invalid advance"},
    {EditErrorKind::EmbedInvalidFamilyName, "the font family name is invalid"},
    {EditErrorKind::EmbedNoBounds, "font has no outline bounds"},
    {EditErrorKind::EmbedCidUnmapped, "the CID-keyed font has no character set entry for a glyph"},
    {EditErrorKind::NothingToRemove, "there is nothing to remove"},
    {EditErrorKind::ItemNotAnImage, "that item is not an image"},
    {EditErrorKind::NoLinksToRemove, "there are no links to remove"},
    {EditErrorKind::NoWebAddresses, "no web addresses were found"},
}};
// Stops the build when a row is added, removed or moved on one side only, instead of letting an
// error appear under another kind's words.
static_assert(folium_feature::in_kind_order(kEditTemplates));

// `kind()` says which failure; only the payload that kind uses is filled.
class EditError : public folium_feature::ErrorBase<EditError, EditErrorKind, kEditTemplates> {
 public:
  // Used by NotBuilt alone and left empty for the other kinds.
  std::string operation;
  folium_cos::CosError cos;
  // Counted from 0 and read for NoPage alone. A refusal that quotes a page has its number in
  // `values`, and this member stays 0.
  std::size_t page = 0;
  // The values of a refusal that quotes them, by the names of its kind's template.
  std::vector<std::pair<std::string, std::string>> values;

  // Takes the name by value and moves it in, so passing a temporary costs no copy.
  static EditError not_built(std::string operation) {
    EditError e;
    e.operation = std::move(operation);
    return e;
  }
  // A refusal of its own kind, with the values its template names.
  static EditError refused(Kind kind,
                           std::initializer_list<std::pair<std::string_view, std::string_view>> named = {}) {
    EditError e = of(kind);
    // Copies each name and value into strings of its own, so the views passed in need to live only
    // until refused returns. The names are not compared with the template here; a misspelt one is
    // stored like any other.
    for (const auto& [name, value] : named) e.values.emplace_back(name, value);
    return e;
  }
  // Wraps the object layer's error whole, so that its kind and values can still be read from `cos`
  // afterwards.
  static EditError of_cos(folium_cos::CosError error) {
    return with(Kind::Cos, &EditError::cos, std::move(error));
  }
  // Expects the index counted from 0. A caller that has already added 1 for display would get a
  // message one page too high.
  static EditError no_page(std::size_t index) {
    return with(Kind::NoPage, &EditError::page, index);
  }

  // The named values of the kind's template through `translate`. A missing page is named
  // as users count pages, from 1, so that index 3 of a three-page document is not reported
  // as a page the reader can see; quoted values are shown as data.
  folium_feature::Args args(folium_feature::Translate translate) const {
    // Chooses by kind and not by which members are filled, so a payload stored under the wrong
    // kind is never shown.
    switch (kind()) {
      case Kind::NotBuilt:
        // The operation's name goes through `translate` too, so that it does not stay English
        // inside a translated sentence.
        return {folium_feature::not_built_arg(operation, translate)};
      case Kind::Cos:
        // The carried error words itself with the same `translate`, which keeps both layers in one
        // language.
        return {folium_feature::carried_arg(cos, translate)};
      case Kind::NoPage:
        return {{"page", folium_feature::number(page + 1)}};
      // Covers the refusals, with or without values. A new kind that keeps its payload in a member
      // of its own needs a case above, because from here on only `values` is read.
      default:
        break;
    }
    folium_feature::Args out;
    out.reserve(values.size());
    // Keeps the order in which refused received the pairs. A kind without values leaves the list
    // empty, which suits a template without placeholders.
    for (const auto& [name, value] : values) out.push_back({name, folium_feature::data(value)});
    return out;
  }

  // Compares the payload as well as the kind, and `values` in order: the same pairs given to
  // refused in another order make an unequal error.
  friend bool operator==(const EditError&, const EditError&) = default;
};

}  // namespace folium_edit
