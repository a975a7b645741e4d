/*
 * Turns a mode name and optional settings into a pair of reading colors, and maps painted colors
 * onto that pair. The mode is settled first: "off" gives an empty optional, a preset name brings
 * its own pair, and "custom" sends both strings through parse_hex. A rejected string travels
 * inside the error, where args() quotes it for the message. mode_name goes the other way, from
 * colors back to a name.
 */
#include "folium/render/reading/reading_colors.hpp"

#include <cmath>

#include "folium/cos/syntax.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_render::reading {
namespace {

struct Preset {
  std::string_view name;
  Rgb text;
  Rgb background;
};

constexpr Preset PRESETS[] = {
    {"black-on-white", {0, 0, 0}, {255, 255, 255}},
    {"white-on-black", {255, 255, 255}, {0, 0, 0}},
    {"yellow-on-black", {255, 255, 0}, {0, 0, 0}},
    {"green-on-black", {0, 255, 0}, {0, 0, 0}},
};

}  // namespace

folium_feature::Args ReadingColorsError::args(folium_feature::Translate) const {
  const std::string quoted = folium_feature::data(folium_cos::utf8::quoted(given_));
  switch (kind()) {
    case Kind::UnknownMode: return {{"mode", quoted}};
    case Kind::InvalidText:
    case Kind::InvalidBackground: return {{"value", quoted}};
    default: return {};
  }
}

// Accepts exactly "#RRGGBB". The size is tested first, so an empty string is never indexed. Each
// pair of digits makes one channel: "1A" gives 1 * 16 + 10 = 26. Any role but "background" is
// reported as InvalidText.
std::expected<Rgb, ReadingColorsError> parse_hex(std::string_view role, std::string_view value) {
  Rgb out{};
  bool ok = value.size() == 7 && value[0] == '#';
  for (std::size_t i = 0; ok && i < 3; ++i) {
    const int hi = folium_cos::syntax::hex_value(value[1 + 2 * i]);
    const int lo = folium_cos::syntax::hex_value(value[2 + 2 * i]);
    ok = hi >= 0 && lo >= 0;
    if (ok) out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  if (!ok) {
    using K = ReadingColorsErrorKind;
    return std::unexpected(ReadingColorsError(
        role == "background" ? K::InvalidBackground : K::InvalidText, std::string(value)));
  }
  return out;
}

std::expected<std::optional<ReadingColors>, ReadingColorsError> ReadingColors::parse(
    std::string_view mode, std::optional<std::string_view> text,
    std::optional<std::string_view> background, std::optional<bool> only_black,
    std::optional<bool> line_art) {
  if (mode == "off") {
    return std::optional<ReadingColors>{};
  }
  ReadingColors out;
  out.only_black = only_black.value_or(false);
  out.line_art = line_art.value_or(true);
  // A preset ignores the text and background arguments, even malformed ones, but keeps only_black
  // and line_art.
  for (const Preset& preset : PRESETS) {
    if (mode == preset.name) {
      out.text = preset.text;
      out.background = preset.background;
      return std::optional<ReadingColors>{out};
    }
  }
  if (mode != "custom") {
    return std::unexpected(ReadingColorsError(ReadingColorsErrorKind::UnknownMode, std::string(mode)));
  }
  using K = ReadingColorsErrorKind;
  if (!text && !background) return std::unexpected(ReadingColorsError(K::NeedsBoth));
  if (!background) return std::unexpected(ReadingColorsError(K::NeedsBackground));
  if (!text) return std::unexpected(ReadingColorsError(K::NeedsText));
  auto t = parse_hex("text", *text);
  if (!t) return std::unexpected(t.error());
  auto b = parse_hex("background", *background);
  if (!b) return std::unexpected(b.error());
  out.text = *t;
  out.background = *b;
  return std::optional<ReadingColors>{out};
}

std::string_view ReadingColors::mode_name(const std::optional<ReadingColors>& colors) {
  if (!colors) return "off";
  // A preset's name stands for its colors with the default flags, so white-on-black with
  // only_black set is reported as "custom".
  if (!colors->only_black && colors->line_art) {
    for (const Preset& preset : PRESETS) {
      if (colors->text == preset.text && colors->background == preset.background) {
        return preset.name;
      }
    }
  }
  return "custom";
}

// Luma picks the point between the two colors: black paint becomes the text color, white the
// background. With white-on-black, pure red has luma 0.2126, so each channel is 255 * 0.7874,
// rounded to 201. With only_black, gray 25 (luma 0.098) is recolored while gray 26 (0.102) is
// returned as it was.
Rgb ReadingColors::recolor(Rgb paint) const noexcept {
  const float luma = (0.2126F * paint[0] + 0.7152F * paint[1] + 0.0722F * paint[2]) / 255.0F;
  if (only_black && luma > 0.1F) {
    return paint;
  }
  Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const float mixed = std::round(static_cast<float>(background[i]) * luma +
                                   static_cast<float>(text[i]) * (1.0F - luma));
    out[i] = static_cast<std::uint8_t>(mixed < 0.0F ? 0.0F : (mixed > 255.0F ? 255.0F : mixed));
  }
  return out;
}

}  // namespace folium_render::reading
