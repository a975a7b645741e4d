#pragma once
// The printable documents of the fiscal viewer, built by hand from a new empty PDF: A4
// pages, the standard fonts Helvetica (F1) and Helvetica-Bold (F2) in WinAnsi, content
// streams written as text. Nothing here measures text: lengths are character counts and
// positions fixed coordinates. The five drawing primitives append content operators to a
// page's buffer; the two generators give the whole file's bytes.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/cos/object.hpp"
#include "folium/fiscal/invoice.hpp"

namespace folium_fiscal::danfe_pdf {

using Buffer = std::string;
using xml_viewer::NfeData;
using xml_viewer::NfeItem;

// What can go wrong while a document is built, in the shared error shape
// (folium/feature/kinds.hpp); the object layer's error of a failed write is kept whole.
enum class FiscalErrorKind : std::uint8_t {
  NoPageTree,   // the catalog names no page tree
  WriteFailed,  // the object layer could not write the file
};

inline constexpr folium_feature::Templates<FiscalErrorKind, 2> kFiscalTemplates{{
    {FiscalErrorKind::NoPageTree, "the document has no page tree"},
    {FiscalErrorKind::WriteFailed, "the PDF could not be made: {error}"},
}};
static_assert(folium_feature::in_kind_order(kFiscalTemplates));

class FiscalError : public folium_feature::ErrorBase<FiscalError, FiscalErrorKind, kFiscalTemplates> {
 public:
  folium_cos::CosError cos;  // for `WriteFailed`

  static FiscalError no_page_tree() { return of(Kind::NoPageTree); }
  static FiscalError write_failed(folium_cos::CosError error) {
    return with(Kind::WriteFailed, &FiscalError::cos, std::move(error));
  }
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind() == Kind::WriteFailed) return {{"error", folium_feature::say(cos, translate)}};
    return {};
  }
  friend bool operator==(const FiscalError&, const FiscalError&) = default;
};

// A4 portrait in points, and the frame both generators draw in.
inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;
inline constexpr double kFrameLeft = 20;
inline constexpr double kFrameWidth = 555.28;
inline constexpr double kFrameRight = kFrameLeft + kFrameWidth;

// A black line of `width`.
void draw_line(Buffer& out, double x1, double y1, double x2, double y2, double width);
// A black 0.5-point outline of the rectangle with lower-left (x, y).
void draw_rect(Buffer& out, double x, double y, double w, double h);
// A band across the whole frame width at y, h high, in (r, g, b).
void draw_rect_fill(Buffer& out, double y, double h, double r, double g, double b);
// One line of text with its baseline at (x, y) in "/F1" or "/F2"; characters outside
// WinAnsi are written as "?".
void draw_text(Buffer& out, double x, double y, std::string_view font, double size,
               std::string_view text, double r, double g, double b);
// A 22-point labelled form cell: outline, 5-point grey caption, value (7.5 regular or
// 8.5 bold) when not empty, made smaller when it would run past the cell's right margin.
void draw_cell(Buffer& out, double x, double y, double w, std::string_view label,
               std::string_view value, bool bold);

// The width in points of `text` in Helvetica (Helvetica-Bold when `bold`) at `size`, as
// the WinAnsi bytes `draw_text` writes it.
double text_width(std::string_view text, bool bold, double size);
// A text and the size it is drawn at so that it is no wider than `room` points: the given
// size when it fits, else a smaller one, and below 4 points the text cut with an ellipsis.
struct FittedText {
  std::string text;
  double size = 0;
};
FittedText fitted(std::string_view text, bool bold, double size, double room);
// `draw_text` of `text` fitted to end before `right`.
void draw_fitted_text(Buffer& out, double x, double y, double right, std::string_view font,
                      double size, std::string_view text, double r, double g, double b);

// The text cut to `limit` characters, its last one an ellipsis, when longer.
std::string truncate_text(std::string_view text, std::size_t limit);
// The words of `text` (split at runs of white space) in lines of at most `limit`
// characters; a longer word stands alone; blank text gives no lines.
std::vector<std::string> wrap_text(std::string_view text, std::size_t limit);
// The key's ASCII digits: 44 of them in eleven groups of four, any other count bare,
// none as an em dash.
std::string formatar_chave_acesso(std::string_view key);

// The shared page resources: F1 and F2 added to `doc` (in that order) and the inline
// /Font dictionary naming them.
folium_cos::object::Dict font_resources(folium_cos::document::Document& doc);
// Appends an A4 page with `resources` inline and `content` as its Flate stream to the
// page tree the catalog names; gives the page's reference.
std::expected<folium_cos::object::ObjRef, FiscalError> add_page_to_doc(
    folium_cos::document::Document& doc, folium_cos::object::Dict resources, Buffer content);

// The product table of one page: rows of 18 points from `top` down, stopping above
// `bottom_limit`, the optional title band first.
void draw_tabela_itens(Buffer& out, const NfeItem* items, std::size_t count, double top,
                       double bottom_limit, bool with_title);

// The DANFE of an invoice record: page 1 with up to 12 product lines, then 35 per
// continuation page. Any record, even an empty one, gives a complete document.
std::expected<std::vector<std::uint8_t>, FiscalError> generate_danfe_pdf(const NfeData& nfe);

// A report listing every element of any XML text that carries text or attributes, 38
// rows a page; text that does not parse gives a report without rows.
std::expected<std::vector<std::uint8_t>, FiscalError> generate_generic_xml_report(
    std::string_view file_name, std::string_view xml);

// The address of the national NF-e portal printed in the key block (a build setting).
std::string_view portal_address();

}  // namespace folium_fiscal::danfe_pdf
