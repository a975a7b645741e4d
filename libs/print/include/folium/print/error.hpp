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
#include "folium/feature/kinds.hpp"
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
    {PrintErrorKind::Spool, "{error}"},
    {PrintErrorKind::Cos, "{error}"},
}};
static_assert(folium_feature::in_kind_order(kPrintTemplates));

class PrintError {
 public:
  using Kind = PrintErrorKind;
  static constexpr const auto& templates = kPrintTemplates;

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
    Kind kind = Kind::PaperSize;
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
  using Value = std::variant<NoPages, OutOfRange, NotAPage, Layout, Spool, Cos>;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, PrintError>)PrintError(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  Kind kind() const;
  folium_feature::Args args(folium_feature::Translate translate) const;
  // "page 0 is out of range (1–12)".
  std::string message() const { return folium_feature::say(*this); }
  // The message through `translate` (English template in, translated template out), the
  // values filled after.
  std::string said(folium_feature::Translate translate) const {
    return folium_feature::say(*this, translate);
  }

  friend bool operator==(const PrintError&, const PrintError&) = default;

 private:
  Value value_;
};

// Fills "{name}" placeholders from `pairs` (placeholder with braces, value) through the
// one filler: a value is never scanned again and an unknown placeholder stays as written.
std::string say(std::string_view templ,
                const std::vector<std::pair<std::string_view, std::string>>& pairs);

// `text` in double quotes, a quote or backslash escaped and tab, CR and LF as \t \r \n.
std::string quoted(std::string_view text);

}  // namespace folium_print
