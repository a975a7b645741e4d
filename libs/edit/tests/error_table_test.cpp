// The page-editing error's table: every kind has its template and a sample of each fills
// it; a document's text is shown as data, bounded.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "folium/edit/error.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_edit {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<EditError> edit_sample(EditErrorKind kind) {
  using K = EditErrorKind;
  switch (kind) {
    case K::NotBuilt: return EditError::not_built("the styled paragraph rewrite");
    case K::Cos: return EditError::of_cos(folium_cos::CosError::missing_object(7));
    case K::NoPage: return EditError::no_page(3);
    case K::NoLine: return EditError::refused(kind, {{"page", "1"}, {"line", "4"}});
    case K::StandardFontCannotShow: return EditError::refused(kind, {{"text", "Ω"}, {"font", "Times-Roman"}});
    case K::FallbackCannotShow: return EditError::refused(kind, {{"text", "Ω"}, {"family", "Noto Sans"}});
    case K::FallbackGlyphTooComplex:
    case K::FallbackHasNoGlyph: return EditError::refused(kind, {{"family", "Noto Sans"}, {"character", "U+9F98"}});
    case K::NoParagraph: return EditError::refused(kind, {{"page", "2"}, {"paragraph", "5"}});
    case K::NeitherFontCanShow:
      return EditError::refused(kind, {{"text", "Ω"}, {"font", "F1"}, {"base", "Helvetica"}});
    case K::LineCannotBeShown: return EditError::refused(kind, {{"line", "Ω"}});
    case K::ResourceCannotShow: return EditError::refused(kind, {{"font", "F1"}, {"code", "03A9"}});
    case K::PageContentChanged:
    case K::SpaceAdvanceInvalid:
    case K::HebrewPoints:
    case K::NoHebrewFont:
    case K::NoJapaneseFont:
    case K::NoSourceRuns:
    case K::HebrewFormatting:
    case K::NoFont:
    case K::MovedTooFar:
    case K::WidthNotANumber:
    case K::FormattingNotFinite:
    case K::SpaceCannotMove:
    case K::NoTextBlock:
    case K::ReplacementTooLarge:
    case K::StyleRanges:
    case K::PositionNotFinite:
    case K::SourceFontNotLoaded:
    case K::TooManyFallbackGlyphs:
    case K::FallbackNotLoaded:
    case K::NoFontResource:
    case K::NeedsFullFace:
    case K::MixedContextualRuns:
    case K::SpaceCannotEdit:
    case K::ParagraphFontMissing:
    case K::SingularTransform:
    case K::ShapedFontMissing:
    case K::ShapedGlyphLimit:
    case K::FontFileTooLarge:
    case K::ClippingInGroup:
    case K::VerticalInGroup:
    case K::TextNotLaidOut:
    case K::ParagraphGone:
    case K::ClippingNoPreview:
    case K::AdvanceNoPreview:
    case K::CoverColour:
    case K::SpaceCannotCover:
    case K::AreaCannotCover:
    case K::SourceFontCannotShow:
    case K::NoWatermarkText:
    case K::WatermarkSettings:
    case K::ReplacementEmpty:
    case K::InvalidPosition:
    case K::ImageTooSmall:
    case K::NoText:
    case K::FontSizeRange:
    case K::TextBoxTooNarrow:
    case K::NotAnImage:
    case K::ContentNotAdded:
    case K::NoHeaderFooterText:
    case K::HeaderFooterSettings:
    case K::ItemKindChange:
    case K::NoThaiFont:
    case K::NoArabicFont:
    case K::ThaiTooComplex:
    case K::AddedNoParameters:
    case K::AddedGeometry:
    case K::AddedNoRectangle:
    case K::AddedPlacementUnsupported:
    case K::GraphicsTooDeep:
    case K::AddedNoPlacement:
    case K::TooManyStreams:
    case K::ContentStreamMissing:
    case K::ContentTooLargeToDecode:
    case K::ContentTooLargeForGroup:
    case K::TooManyOperations:
    case K::TooManyObjects:
    case K::ObjectGeometry:
    case K::AddedMoveTooLarge:
    case K::AddedItemGone:
    case K::AddedNoArea:
    case K::AddedPlacementMissing:
    case K::AddedStreamMissing:
    case K::SelectionSize:
    case K::MoveNotFinite:
    case K::SelectedTwice:
    case K::ObjectGone:
    case K::ObjectMoveTooLarge:
    case K::ImagePathCoordinates:
    case K::ImageClipBudget:
    case K::ImageContentTooLarge:
    case K::ImageStreamMissing:
    case K::ImageOperationMissing:
    case K::ImageOperationNotFound:
    case K::ImageStateTooDeep:
    case K::ImageInTextObject:
    case K::ImageNoArea:
    case K::ImageTransformTooLarge:
    case K::ImageTransformRange:
    case K::FormArtworkReplace:
    case K::ImageGone:
    case K::SelectedImageNoArea:
    case K::ImageMoveTooLarge:
    case K::ImageInTextGroup:
    case K::SelectedImageOperationMissing:
    case K::EncodingCyclic:
    case K::EncodingInvalid:
    case K::WritingModeInvalid:
    case K::EncodingTooLarge:
    case K::EncodingTooDeep:
    case K::SelectedParagraphGone:
    case K::SelectedLineGone:
    case K::SelectedParagraphNoFont:
    case K::SelectedParagraphNoArea:
    case K::SelectedParagraphNoAdvance:
    case K::ParagraphMoveTooLarge:
    case K::TextOperationMissing:
    case K::TextSpacingInvalid:
    case K::TextOperationNoString:
    case K::TextOperationCannotMove:
    case K::EmbedTooLarge:
    case K::EmbedNotStandalone:
    case K::EmbedVariable:
    case K::EmbedNoOutlines:
    case K::EmbedRestricted:
    case K::EmbedNoUnicode:
    case K::EmbedTooManyMappings:
    case K::EmbedGlyphOutside:
    case K::EmbedNoFamilyName:
    case K::EmbedFamilyExcluded:
    case K::EmbedAdobeExcluded:
    case K::EmbedNoOpenLicence:
    case K::EmbedMappingBudget:
    case K::EmbedGlyphLimit:
    case K::EmbedUnavailableGlyph:
    case K::EmbedInvalidAdvance:
    case K::EmbedInvalidFamilyName:
    case K::EmbedNoBounds:
    case K::EmbedCidUnmapped:
    case K::NothingToRemove:
    case K::ItemNotAnImage:
    case K::NoLinksToRemove:
    case K::NoWebAddresses: return EditError::refused(kind);
    case K::ThaiCannotShow:
    case K::ArabicCannotShow:
    case K::ArabicTooComplex: return EditError::refused(kind, {{"text", "ข"}});
    case K::NoImage: return EditError::refused(kind, {{"page", "1"}, {"image", "6"}});
    case K::NoAddedItem: return EditError::refused(kind, {{"page", "3"}, {"item", "1"}});
    case K::HeaderNumbersRunOut:
      return EditError::refused(kind, {{"start", "99990"}, {"count", "20"}, {"last", "99999"}});
    case K::FieldUndrawable:
    case K::CommentUndrawable:
      return EditError::refused(kind, {{"page", "2"}, {"character", "\u0394"}, {"code", "0394"}});
    case K::StandardFontsCannotDraw: return EditError::refused(kind, {{"character", "\u0394"}, {"code", "0394"}});
  }
  return std::nullopt;
}

TEST(EditErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<EditError>(edit_sample);
}

TEST(EditErrorTable, ADocumentsTextIsShownAsDataAndBounded) {
  using K = EditErrorKind;
  // The messages other code and tests read keep their words.
  EXPECT_EQ(EditError::no_page(2).message(), "page 3 does not exist");
  EXPECT_EQ(EditError::not_built("removing page marks").message(), "removing page marks is not built yet");
  EXPECT_EQ(EditError::refused(K::NoLine, {{"page", "1"}, {"line", "4"}}).message(), "page 1 has no line 4");
  // A font's name or the user's text with placeholders and format directives stays as it is.
  EXPECT_EQ(EditError::refused(K::StandardFontCannotShow, {{"text", "{font} %s"}, {"font", "%n{text}"}}).message(),
            "\"{font} %s\" has characters neither %n{text} nor Helvetica can show");
  EXPECT_EQ(EditError::refused(K::LineCannotBeShown, {{"line", std::string(300, 'x')}}).message(),
            "\"" + std::string(200, 'x') + "\u2026\" can't be shown");
  EXPECT_EQ(EditError::of_cos(folium_cos::CosError::wrong_password()).message(), "the password is incorrect");
}

TEST(EditErrorTable, AFontTheEmbeddingChecksRefuseIsSaidInTheirWordsEachByItsKind) {
  using folium_fonts::embedding::EmbedError;
  std::set<EditErrorKind> kinds;
  const auto last = std::to_underlying(EmbedError::CidUnmapped);
  for (unsigned u = 0; u <= last; ++u) {
    const auto reason = static_cast<EmbedError>(u);
    const EditError refusal = text::embedding_refusal(reason);
    EXPECT_EQ(refusal.message(), folium_fonts::embedding::message(reason)) << u;
    EXPECT_TRUE(refusal.values.empty()) << u;
    kinds.insert(refusal.kind);
  }
  EXPECT_EQ(kinds.size(), last + 1u);
  EXPECT_FALSE(kinds.contains(EditErrorKind::NotBuilt));
}

}  // namespace
}  // namespace folium_edit
