#pragma once
// The one error of the printing library: a kind and its values, said through the table
// below. A page selection's refusals quote what the user typed (bounded); a back-end or
// writing failure carries the lower layer's error whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/feature/one_of.hpp"
#include "loom/print/error.hpp"

namespace folium_print {

enum class PrintErrorKind : std::uint8_t {
  NoPages,
  OutOfRange,
  NotAPage,
  ScaleNotPositive,
  PagesPerSheet,
  GridDoesNotFit,
  PageSize,
  PageSizeNotScalable,
  TileScale,
  OverlapTooLarge,
  TooManySheets,
  PaperSize,
  Spool,
  Cos,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<PrintErrorKind, 14> kPrintTemplates{{
    {PrintErrorKind::NoPages, "there are no pages to print"},
    {PrintErrorKind::OutOfRange, "page {n} is out of range (1\u2013{count})"},
    {PrintErrorKind::NotAPage, "{page} is not a page number or label"},
    {PrintErrorKind::ScaleNotPositive, "the scale must be more than 0%"},
    {PrintErrorKind::PagesPerSheet, "invalid number of pages per sheet"},
    {PrintErrorKind::GridDoesNotFit, "the page grid does not fit on the paper"},
    {PrintErrorKind::PageSize, "invalid page size"},
    {PrintErrorKind::PageSizeNotScalable, "page size cannot be scaled to the grid"},
    {PrintErrorKind::TileScale, "invalid tile scale or overlap"},
    {PrintErrorKind::OverlapTooLarge, "the overlap is larger than the tile"},
    {PrintErrorKind::TooManySheets, "the poster would need more than 1024 sheets"},
    {PrintErrorKind::PaperSize, "invalid paper size"},
    folium_feature::carried_row(PrintErrorKind::Spool),
    folium_feature::carried_row(PrintErrorKind::Cos),
}};
static_assert(folium_feature::in_kind_order(kPrintTemplates));

// The printing refusals and failures, declared ahead of the error that holds them.
namespace print_errors {
struct NoPages {
  friend bool operator==(const NoPages&, const NoPages&) = default;
};
// `n` as typed, `count` the page count.
struct OutOfRange {
  std::uint64_t n = 0;
  std::uint64_t count = 0;
  friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
};
// What the user typed.
struct NotAPage {
  std::string text;
  friend bool operator==(const NotAPage&, const NotAPage&) = default;
};
// A refusal of the sheet layout: one of the kinds from ScaleNotPositive to PaperSize.
struct Layout {
  PrintErrorKind kind = PrintErrorKind::PaperSize;
  friend bool operator==(const Layout&, const Layout&) = default;
};
// A failure of the print back end, said through the back end's own templates.
struct Spool {
  loom_print::Error error;
  friend bool operator==(const Spool&, const Spool&) = default;
};
// Writing the print-ready file failed.
struct Cos {
  folium_cos::CosError error;
  friend bool operator==(const Cos&, const Cos&) = default;
};
}  // namespace print_errors

class PrintError : public folium_feature::OneOf<PrintError, PrintErrorKind, kPrintTemplates,
                                                print_errors::NoPages, print_errors::OutOfRange,
                                                print_errors::NotAPage, print_errors::Layout,
                                                print_errors::Spool, print_errors::Cos> {
 public:
  using NoPages = print_errors::NoPages;
  using OutOfRange = print_errors::OutOfRange;
  using NotAPage = print_errors::NotAPage;
  using Layout = print_errors::Layout;
  using Spool = print_errors::Spool;
  using Cos = print_errors::Cos;
  using OneOf::OneOf;

  // The layout's refusals share one alternative, so a kind is not the alternative's place.
  Kind kind() const;
  folium_feature::Args args(folium_feature::Translate translate) const;
  // The message through `translate` (English template in, translated template out), the
  // values filled after.
  std::string said(folium_feature::Translate translate) const {
    return folium_feature::say(*this, translate);
  }
};

// Fills "{name}" placeholders from `pairs` (placeholder with braces, value) through the
// one filler: a value is never scanned again and an unknown placeholder stays as written.
std::string say(std::string_view templ,
                const std::vector<std::pair<std::string_view, std::string>>& pairs);

// `text` in double quotes, a quote or backslash escaped and tab, CR and LF as \t \r \n.
std::string quoted(std::string_view text);

}  // namespace folium_print
