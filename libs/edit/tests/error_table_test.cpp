// The page-editing error's table: every kind has its template and a sample of each fills
// it; a document's text is shown as data, bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "folium/edit/error.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_edit {
namespace {

// The kinds whose message takes no value.
constexpr EditErrorKind PLAIN[] = {
    EditErrorKind::PageContentChanged,
    EditErrorKind::SpaceAdvanceInvalid,
    EditErrorKind::RunsIntoNeighbour,
    EditErrorKind::HebrewPoints,
    EditErrorKind::NoHebrewFont,
    EditErrorKind::NoJapaneseFont,
    EditErrorKind::NoSourceRuns,
    EditErrorKind::HebrewFormatting,
    EditErrorKind::NoFont,
    EditErrorKind::MovedTooFar,
    EditErrorKind::WidthNotANumber,
    EditErrorKind::FormattingNotFinite,
    EditErrorKind::SpaceCannotMove,
    EditErrorKind::NoTextBlock,
    EditErrorKind::ReplacementTooLarge,
    EditErrorKind::StyleRanges,
    EditErrorKind::PositionNotFinite,
    EditErrorKind::SourceFontNotLoaded,
    EditErrorKind::TooManyFallbackGlyphs,
    EditErrorKind::FallbackNotLoaded,
    EditErrorKind::NoFontResource,
    EditErrorKind::NeedsFullFace,
    EditErrorKind::MixedContextualRuns,
    EditErrorKind::SpaceCannotEdit,
    EditErrorKind::ParagraphFontMissing,
    EditErrorKind::SingularTransform,
    EditErrorKind::ShapedFontMissing,
    EditErrorKind::ShapedGlyphLimit,
    EditErrorKind::FontFileTooLarge,
    EditErrorKind::ClippingInGroup,
    EditErrorKind::VerticalInGroup,
    EditErrorKind::TextNotLaidOut,
    EditErrorKind::ParagraphGone,
    EditErrorKind::ClippingNoPreview,
    EditErrorKind::AdvanceNoPreview,
    EditErrorKind::CoverColour,
    EditErrorKind::SpaceCannotCover,
    EditErrorKind::AreaCannotCover,
    EditErrorKind::SourceFontCannotShow,
    EditErrorKind::NoWatermarkText,
    EditErrorKind::WatermarkSettings,
    EditErrorKind::ReplacementEmpty,
    EditErrorKind::InvalidPosition,
    EditErrorKind::ImageTooSmall,
    EditErrorKind::NoText,
    EditErrorKind::FontSizeRange,
    EditErrorKind::TextBoxTooNarrow,
    EditErrorKind::NotAnImage,
    EditErrorKind::ContentNotAdded,
    EditErrorKind::NoHeaderFooterText,
    EditErrorKind::HeaderFooterSettings,
    EditErrorKind::ItemKindChange,
    EditErrorKind::NoThaiFont,
    EditErrorKind::NoArabicFont,
    EditErrorKind::ThaiTooComplex,
    EditErrorKind::AddedNoParameters,
    EditErrorKind::AddedGeometry,
    EditErrorKind::AddedNoRectangle,
    EditErrorKind::AddedPlacementUnsupported,
    EditErrorKind::GraphicsTooDeep,
    EditErrorKind::AddedNoPlacement,
    EditErrorKind::TooManyStreams,
    EditErrorKind::ContentStreamMissing,
    EditErrorKind::ContentTooLargeToDecode,
    EditErrorKind::ContentTooLargeForGroup,
    EditErrorKind::TooManyOperations,
    EditErrorKind::TooManyObjects,
    EditErrorKind::ObjectGeometry,
    EditErrorKind::AddedMoveTooLarge,
    EditErrorKind::AddedItemGone,
    EditErrorKind::AddedNoArea,
    EditErrorKind::AddedPlacementMissing,
    EditErrorKind::AddedStreamMissing,
    EditErrorKind::SelectionSize,
    EditErrorKind::MoveNotFinite,
    EditErrorKind::SelectedTwice,
    EditErrorKind::ObjectGone,
    EditErrorKind::ObjectMoveTooLarge,
    EditErrorKind::ImagePathCoordinates,
    EditErrorKind::ImageClipBudget,
    EditErrorKind::ImageContentTooLarge,
    EditErrorKind::ImageStreamMissing,
    EditErrorKind::ImageOperationMissing,
    EditErrorKind::ImageOperationNotFound,
    EditErrorKind::ImageStateTooDeep,
    EditErrorKind::ImageInTextObject,
    EditErrorKind::ImageNoArea,
    EditErrorKind::ImageTransformTooLarge,
    EditErrorKind::ImageTransformRange,
    EditErrorKind::FormArtworkReplace,
    EditErrorKind::ImageGone,
    EditErrorKind::SelectedImageNoArea,
    EditErrorKind::ImageMoveTooLarge,
    EditErrorKind::ImageInTextGroup,
    EditErrorKind::SelectedImageOperationMissing,
    EditErrorKind::EncodingCyclic,
    EditErrorKind::EncodingInvalid,
    EditErrorKind::WritingModeInvalid,
    EditErrorKind::EncodingTooLarge,
    EditErrorKind::EncodingTooDeep,
    EditErrorKind::SelectedParagraphGone,
    EditErrorKind::SelectedLineGone,
    EditErrorKind::SelectedParagraphNoFont,
    EditErrorKind::SelectedParagraphNoArea,
    EditErrorKind::SelectedParagraphNoAdvance,
    EditErrorKind::ParagraphMoveTooLarge,
    EditErrorKind::TextOperationMissing,
    EditErrorKind::TextSpacingInvalid,
    EditErrorKind::TextOperationNoString,
    EditErrorKind::TextOperationCannotMove,
    EditErrorKind::EmbedTooLarge,
    EditErrorKind::EmbedNotStandalone,
    EditErrorKind::EmbedVariable,
    EditErrorKind::EmbedNoOutlines,
    EditErrorKind::EmbedRestricted,
    EditErrorKind::EmbedNoUnicode,
    EditErrorKind::EmbedTooManyMappings,
    EditErrorKind::EmbedGlyphOutside,
    EditErrorKind::EmbedNoFamilyName,
    EditErrorKind::EmbedFamilyExcluded,
    EditErrorKind::EmbedAdobeExcluded,
    EditErrorKind::EmbedNoOpenLicence,
    EditErrorKind::EmbedMappingBudget,
    EditErrorKind::EmbedGlyphLimit,
    EditErrorKind::EmbedUnavailableGlyph,
    EditErrorKind::EmbedInvalidAdvance,
    EditErrorKind::EmbedInvalidFamilyName,
    EditErrorKind::EmbedNoBounds,
    EditErrorKind::EmbedCidUnmapped,
    EditErrorKind::NothingToRemove,
    EditErrorKind::ItemNotAnImage,
    EditErrorKind::NoLinksToRemove,
    EditErrorKind::NoWebAddresses,
};

// The errors whose message takes values or is made by its own constructor, one of each kind.
const std::vector<EditError> SAMPLES = {
    EditError::not_built("the styled paragraph rewrite"),
    EditError::of_cos(folium_cos::CosError::missing_object(7)),
    EditError::no_page(3),
    EditError::refused(EditErrorKind::NoLine, {{"page", "1"}, {"line", "4"}}),
    EditError::refused(EditErrorKind::StandardFontCannotShow, {{"text", "Ω"}, {"font", "Times-Roman"}}),
    EditError::refused(EditErrorKind::FallbackCannotShow, {{"text", "Ω"}, {"family", "Noto Sans"}}),
    EditError::refused(EditErrorKind::FallbackGlyphTooComplex, {{"family", "Noto Sans"}, {"character", "U+9F98"}}),
    EditError::refused(EditErrorKind::FallbackHasNoGlyph, {{"family", "Noto Sans"}, {"character", "U+9F98"}}),
    EditError::refused(EditErrorKind::NoParagraph, {{"page", "2"}, {"paragraph", "5"}}),
    EditError::refused(EditErrorKind::NeitherFontCanShow, {{"text", "Ω"}, {"font", "F1"}, {"base", "Helvetica"}}),
    EditError::refused(EditErrorKind::LineCannotBeShown, {{"line", "Ω"}}),
    EditError::refused(EditErrorKind::ResourceCannotShow, {{"font", "F1"}, {"code", "03A9"}}),
    EditError::refused(EditErrorKind::ThaiCannotShow, {{"text", "ข"}}),
    EditError::refused(EditErrorKind::ArabicCannotShow, {{"text", "ข"}}),
    EditError::refused(EditErrorKind::ArabicTooComplex, {{"text", "ข"}}),
    EditError::refused(EditErrorKind::NoImage, {{"page", "1"}, {"image", "6"}}),
    EditError::refused(EditErrorKind::NoAddedItem, {{"page", "3"}, {"item", "1"}}),
    EditError::refused(EditErrorKind::HeaderNumbersRunOut, {{"start", "99990"}, {"count", "20"}, {"last", "99999"}}),
    EditError::refused(EditErrorKind::BatesTokenMalformed, {{"token", "<<Bates Number#abc#-5#>>"}}),
    EditError::refused(EditErrorKind::FieldUndrawable, {{"page", "2"}, {"character", "\u0394"}, {"code", "0394"}}),
    EditError::refused(EditErrorKind::CommentUndrawable, {{"page", "2"}, {"character", "\u0394"}, {"code", "0394"}}),
    EditError::refused(EditErrorKind::StandardFontsCannotDraw, {{"character", "\u0394"}, {"code", "0394"}}),
};

// One error of each kind, built from the tables above: a kind in neither (and a number that
// is no kind) gives nothing, so that the table check counts it missing.
std::optional<EditError> edit_sample(EditErrorKind kind) {
  // SAMPLES is searched before PLAIN, so a kind with a filled-in sample gets that one and not a
  // bare refusal. NoLine, for instance, comes back with page "1" and line "4". The scan stops at
  // the first match, so a second sample of the same kind would go unused. The sample is returned
  // as a copy, which leaves the shared table untouched.
  for (const EditError& sample : SAMPLES)
    if (sample.kind() == kind) return sample;
  // A PLAIN kind is built from the kind alone, with no values. That suits a fixed sentence. If a
  // message gains a placeholder, its kind has to move from PLAIN to SAMPLES with a value for it,
  // or nothing here would fill the template.
  if (std::ranges::find(PLAIN, kind) != std::end(PLAIN)) return EditError::refused(kind);
  // An empty result, not a made-up error, is what lets the check tell a forgotten kind from one
  // whose message is wrong.
  return std::nullopt;
}

// A kind added to EditErrorKind needs an entry in PLAIN or SAMPLES, or edit_sample has nothing to
// give for it. The tables are written by hand and nothing at compile time ties them to the
// enumeration.
TEST(EditErrorTable, EveryKindHasATemplateItsValuesFill) {
  // The function itself is handed over, not a list of errors. The helper can then ask for a kind
  // by its value and learn from an empty answer that it has no sample.
  folium_testing::expect_error_table<EditError>(edit_sample);
}

// Whole messages are compared here, word for word, where the table test above works from the
// samples alone. Rewording a template therefore breaks this test even if its placeholders still
// match.
TEST(EditErrorTable, ADocumentsTextIsShownAsDataAndBounded) {
  using K = EditErrorKind;
  // The messages other code and tests read keep their words.
  EXPECT_EQ(EditError::no_page(2).message(), "page 3 does not exist");
  // The operation's name is put first, unchanged and in lower case, so callers pass a phrase that
  // can open the sentence.
  EXPECT_EQ(EditError::not_built("removing page marks").message(), "removing page marks is not built yet");
  EXPECT_EQ(EditError::refused(K::NoLine, {{"page", "1"}, {"line", "4"}}).message(), "page 1 has no line 4");
  // A font's name or the user's text with placeholders and format directives stays as it is.
  EXPECT_EQ(EditError::refused(K::StandardFontCannotShow, {{"text", "{font} %s"}, {"font", "%n{text}"}}).message(),
            "\"{font} %s\" has characters neither %n{text} nor Helvetica can show");
  // The bound falls on the value and not on the finished message: 300 letters are cut to 200 and
  // an ellipsis is put inside the closing quote, while the words after it survive whole. The
  // letters are ASCII, so bytes and characters agree here and the test does not settle which of
  // them is counted.
  EXPECT_EQ(EditError::refused(K::LineCannotBeShown, {{"line", std::string(300, 'x')}}).message(),
            "\"" + std::string(200, 'x') + "\u2026\" can't be shown");
  // An error from the document layer keeps its own sentence, with no editing words added before or
  // after it.
  EXPECT_EQ(EditError::of_cos(folium_cos::CosError::wrong_password()).message(), "the password is incorrect");
}

// Walks the reasons for which a font may not be embedded and turns each into an editing error. The
// words must equal those of the fonts library, so a sentence changed there has to change in the
// editing table too.
TEST(EditErrorTable, AFontTheEmbeddingChecksRefuseIsSaidInTheirWordsEachByItsKind) {
  using folium_fonts::embedding::EmbedError;
  // A set drops duplicates, so its size at the end shows whether two reasons were mapped to the
  // same kind.
  std::set<EditErrorKind> kinds;
  // CidUnmapped stands for the end of the enumeration, and the values are taken to run from 0 up
  // to it without gaps. A reason added after it would not be visited until this line names the new
  // last one.
  const auto last = std::to_underlying(EmbedError::CidUnmapped);
  // The bound is inclusive because the last value is itself a reason to check.
  for (unsigned u = 0; u <= last; ++u) {
    const auto reason = static_cast<EmbedError>(u);
    // This is the mapping under test, from a reason of the fonts library to an editing refusal.
    const EditError refusal = text::embedding_refusal(reason);
    // The number is printed on failure so that the reason at fault can be found by its place in
    // the enumeration.
    EXPECT_EQ(refusal.message(), folium_fonts::embedding::message(reason)) << u;
    // No values may be attached, which agrees with the Embed kinds standing in PLAIN: their
    // sentences have nothing to fill in.
    EXPECT_TRUE(refusal.values.empty()) << u;
    kinds.insert(refusal.kind());
  }
  // Counting starts at 0, so the number of reasons is one more than the last value: a last value
  // of 18 would mean 19 kinds. Fewer would show that two reasons share a kind. The unsigned 1u
  // keeps both sides of the comparison unsigned.
  EXPECT_EQ(kinds.size(), last + 1u);
  // The count alone would miss one case: a single reason mapped to NotBuilt is still a distinct
  // kind, so it is ruled out by name.
  EXPECT_FALSE(kinds.contains(EditErrorKind::NotBuilt));
}

}  // namespace
}  // namespace folium_edit
