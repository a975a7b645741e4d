#pragma once
// Reading colours: pages redrawn in a chosen text colour on a chosen background colour.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_render::reading {

/// A colour as red, green, blue bytes.
using Rgb = std::array<std::uint8_t, 3>;

enum class ReadingColorsErrorKind : std::uint8_t {
  UnknownMode,        // `mode`, quoted
  NeedsBoth,
  NeedsBackground,
  NeedsText,
  InvalidText,        // `value`, quoted
  InvalidBackground,  // `value`, quoted
};

inline constexpr folium_feature::Templates<ReadingColorsErrorKind, 6> kReadingColorsTemplates{{
    {ReadingColorsErrorKind::UnknownMode,
     "unknown mode {mode}; expected one of: off, black-on-white, white-on-black, "
     "yellow-on-black, green-on-black, custom"},
    {ReadingColorsErrorKind::NeedsBoth, "custom needs text and background as #rrggbb"},
    {ReadingColorsErrorKind::NeedsBackground, "custom needs background as #rrggbb"},
    {ReadingColorsErrorKind::NeedsText, "custom needs text as #rrggbb"},
    {ReadingColorsErrorKind::InvalidText,
     "invalid text colour {value}; expected #rrggbb (six hex digits, e.g. #00ff00)"},
    {ReadingColorsErrorKind::InvalidBackground,
     "invalid background colour {value}; expected #rrggbb (six hex digits, e.g. #00ff00)"},
}};
static_assert(folium_feature::in_kind_order(kReadingColorsTemplates));

/// Why a reading mode or one of its colours was refused: a kind and what was given, quoted.
class ReadingColorsError
    : public folium_feature::ErrorBase<ReadingColorsError, ReadingColorsErrorKind,
                                       kReadingColorsTemplates> {
 public:
  /// `given` is the mode or colour as given; it is shown quoted and bounded.
  explicit ReadingColorsError(Kind kind, std::string given = {})
      : ErrorBase(kind), given_(std::move(given)) {}

  folium_feature::Args args(folium_feature::Translate) const;
  friend bool operator==(const ReadingColorsError&, const ReadingColorsError&) = default;

 private:
  std::string given_;
};

/// Reading-mode colours; an absent optional value means the mode is off.
struct ReadingColors {
  /// The colour dark paint turns into.
  Rgb text{};
  /// The colour light paint turns into.
  Rgb background{};
  /// Recolour only dark paint (luma at most 0.1).
  bool only_black = false;
  /// Recolour paths, rectangles and image masks too; text is always recoloured.
  bool line_art = true;

  friend bool operator==(const ReadingColors&, const ReadingColors&) = default;

  /// The value of a named mode ("off", "black-on-white", "white-on-black",
  /// "yellow-on-black", "green-on-black" or "custom" with both colours as #rrggbb), or why
  /// not.
  [[nodiscard]] static std::expected<std::optional<ReadingColors>, ReadingColorsError> parse(
      std::string_view mode, std::optional<std::string_view> text,
      std::optional<std::string_view> background, std::optional<bool> only_black,
      std::optional<bool> line_art);

  /// The mode name of a value: a preset's name when it matches one exactly, else "custom";
  /// "off" when absent.
  [[nodiscard]] static std::string_view mode_name(const std::optional<ReadingColors>& colors);

  /// The colour one paint of red, green, blue bytes is drawn in: mixed between `text` and
  /// `background` by its luma, or kept when `only_black` is set and it is not dark.
  [[nodiscard]] Rgb recolor(Rgb paint) const noexcept;
};

/// The bytes of a "#rrggbb" colour; `role` ("text" or "background") names it in the error.
[[nodiscard]] std::expected<Rgb, ReadingColorsError> parse_hex(std::string_view role,
                                                        std::string_view value);

}  // namespace folium_render::reading
