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

std::expected<Rgb, std::string> parse_hex(std::string_view role, std::string_view value) {
  Rgb out{};
  bool ok = value.size() == 7 && value[0] == '#';
  for (std::size_t i = 0; ok && i < 3; ++i) {
    const int hi = folium_cos::syntax::hex_value(value[1 + 2 * i]);
    const int lo = folium_cos::syntax::hex_value(value[2 + 2 * i]);
    ok = hi >= 0 && lo >= 0;
    if (ok) out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  if (!ok) {
    return std::unexpected("invalid " + std::string(role) + " colour " +
                           folium_cos::utf8::quoted(value) +
                           "; expected #rrggbb (six hex digits, e.g. #00ff00)");
  }
  return out;
}

std::expected<std::optional<ReadingColors>, std::string> ReadingColors::parse(
    std::string_view mode, std::optional<std::string_view> text,
    std::optional<std::string_view> background, std::optional<bool> only_black,
    std::optional<bool> line_art) {
  if (mode == "off") {
    return std::optional<ReadingColors>{};
  }
  ReadingColors out;
  out.only_black = only_black.value_or(false);
  out.line_art = line_art.value_or(true);
  for (const Preset& preset : PRESETS) {
    if (mode == preset.name) {
      out.text = preset.text;
      out.background = preset.background;
      return std::optional<ReadingColors>{out};
    }
  }
  if (mode != "custom") {
    return std::unexpected("unknown mode " + folium_cos::utf8::quoted(mode) +
                           "; expected one of: off, black-on-white, white-on-black, "
                           "yellow-on-black, green-on-black, custom");
  }
  if (!text && !background)
    return std::unexpected(std::string("custom needs text and background as #rrggbb"));
  if (!background) return std::unexpected(std::string("custom needs background as #rrggbb"));
  if (!text) return std::unexpected(std::string("custom needs text as #rrggbb"));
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
  if (!colors->only_black && colors->line_art) {
    for (const Preset& preset : PRESETS) {
      if (colors->text == preset.text && colors->background == preset.background) {
        return preset.name;
      }
    }
  }
  return "custom";
}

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
