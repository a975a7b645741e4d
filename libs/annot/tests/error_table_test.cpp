// The annotation error's table: every kind has its template and a sample of each fills it;
// a comment's subtype and a character it cannot draw are shown as data.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/annot/annot.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_annot {
namespace {

#pragma GCC diagnostic error "-Wswitch"
std::optional<AnnotError> annot_sample(AnnotError::Kind kind) {
  using K = AnnotError::Kind;
  switch (kind) {
    case K::NoPageTree: return AnnotError::no_page_tree();
    case K::NoSuchPage: return AnnotError::no_such_page(2);
    case K::NoSuchComment: return AnnotError::no_such_comment(0, 3);
    case K::Invalid: return AnnotError::invalid("the page's content changed");
    case K::NotRestylable: return AnnotError::not_restylable("Sound");
    case K::Undrawable: return AnnotError::undrawable(std::string(kUndrawablePlaces[0]), U'\u03A9');
    case K::Cos: return AnnotError::cos_error(folium_cos::CosError::missing_object(9));
    case K::Locked: return AnnotError::locked();
    case K::CannotDraw: return AnnotError::cannot_draw(std::string(kUndrawablePlaces[3]), U'\u4E2D');
    case K::NotResizable: return AnnotError::not_resizable("Ink");
    case K::InvalidStyle:
    case K::InvalidPosition:
    case K::InvalidTextArea:
    case K::RectangleTooSmall:
    case K::RectangleEmpty:
    case K::LineTooShort:
    case K::DrawingWithoutPoints:
    case K::PolygonPoints:
    case K::ConnectedLinesPoints:
    case K::InvalidCallout:
    case K::InvalidCaret:
    case K::AttachmentName:
    case K::NotADrawing:
    case K::EraserPath:
    case K::TooManyPointsToErase:
    case K::NotAnImageStamp:
    case K::NoNormalAppearance:
    case K::AppearanceNotAStream:
    case K::LinkNotFinite:
    case K::LinkAreaSize:
    case K::NoWebAddress:
    case K::InlineLink:
    case K::NotALink:
    case K::NoLinkTarget:
    case K::NoStrokes:
    case K::InvalidOffset:
    case K::NoLineEndings:
    case K::NotFillable:
    case K::InvalidFillColour:
    case K::NoIcon:
    case K::PopupMarked:
    case K::PopupReply:
    case K::NoTextToReplace:
      return AnnotError::of(kind);
  }
  return std::nullopt;
}

TEST(AnnotErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<AnnotError>(annot_sample);
}

TEST(AnnotErrorTable, ACommentsOwnValuesAreShownAsData) {
  // A subtype that reads as a placeholder stays as written; a long one is cut.
  EXPECT_EQ(AnnotError::not_resizable("{subtype}").message(), "{subtype} comments can't be resized");
  EXPECT_EQ(AnnotError::not_restylable(std::string(300, 'S')).message(),
            std::string(200, 'S') +
                "\u2026 comments can't be restyled yet (their appearance can't be regenerated)");
  // A quote in the text is escaped, so it cannot close the quotes around it.
  EXPECT_NE(AnnotError::cannot_draw(std::string(kUndrawablePlaces[2]), U'"').message().find(
                "draw \"\\\"\" (U+0022) in the measurement label;"),
            std::string::npos);
  // The place is said through the translation; nothing else is.
  const auto upper = [](std::string_view text) -> std::string_view {
    return text == kUndrawablePlaces[0] ? "THE TEXT" : text;
  };
  EXPECT_EQ(folium_feature::say(AnnotError::undrawable(std::string(kUndrawablePlaces[0]), U'\u03A9'),
                                upper),
            "Folium can't redraw this comment: the standard fonts can't draw \"\u03A9\" (U+03A9) in "
            "THE TEXT, which would then show as ? (the comment was left as it is)");
}

}  // namespace
}  // namespace folium_annot
