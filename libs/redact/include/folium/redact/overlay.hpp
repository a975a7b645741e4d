#pragma once
// What an applied mark shows in its place: its rectangles filled with the mark's colour and
// its overlay text fitted, aligned or tiled inside each; and the built-in redaction code sets
// whose chosen codes make that text.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "folium/redact/redact.hpp"

namespace folium_redact {

// The overlays of one page's marks, in their order, as content operators naming the fonts
// FLHelv, FLTimes and FLCour; empty when no mark has a fill colour (a mark without one
// draws nothing, not even its text).
std::string overlay_content(std::span<const Mark> marks);

// Width of `text` at `size` in the overlay font `font`.
double overlay_width(MarkFont font, std::string_view text, double size);

namespace codes {

struct CodeSet {
  std::string_view id;
  // Shown to the user as it is.
  std::string_view name;
  std::span<const std::string_view> codes;

  // The overlay text for the `chosen` texts: the set's codes that were chosen, in the set's
  // order, joined by ", "; a chosen text that is not one of the codes stands alone.
  std::string overlay(std::span<const std::string> chosen) const;
};

inline constexpr std::array<std::string_view, 16> kFoia{
    "(b)(1)(A)", "(b)(1)(B)", "(b)(2)",    "(b)(3)(A)", "(b)(3)(B)", "(b)(4)",
    "(b)(5)",    "(b)(6)",    "(b)(7)(A)", "(b)(7)(B)", "(b)(7)(C)", "(b)(7)(D)",
    "(b)(7)(E)", "(b)(7)(F)", "(b)(8)",    "(b)(9)"};
inline constexpr std::array<std::string_view, 10> kPrivacyAct{
    "(d)(5)", "(j)(1)", "(j)(2)", "(k)(1)", "(k)(2)",
    "(k)(3)", "(k)(4)", "(k)(5)", "(k)(6)", "(k)(7)"};

// The sets offered, the first being the default.
inline constexpr std::array<CodeSet, 2> CODE_SETS{{
    {"foia", "U.S. FOIA", kFoia},
    {"privacy-act", "U.S. Privacy Act", kPrivacyAct},
}};

}  // namespace codes

}  // namespace folium_redact
