#include "folium/render/raster/config.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "folium/fonts/loom.hpp"

namespace folium_render::raster {

std::vector<RenderWarning> WarningList::take() {
  const std::lock_guard lock(mutex);
  std::vector<RenderWarning> out;
  out.swap(warnings);
  return out;
}

bool mincho_like(std::string_view name, bool serif) {
  if (name.find("min") != std::string_view::npos) return true;
  constexpr std::array<std::string_view, 4> GOTHIC = {"goth", "kakugo", "kozgo", "kaku"};
  for (std::string_view word : GOTHIC) {
    if (name.find(word) != std::string_view::npos) return false;
  }
  if (name.find("maru") != std::string_view::npos) return false;
  return serif;
}

FontResolver japanese_fallback(FontResolver inner) {
  return [inner = std::move(inner)](const FontQuery& query) -> std::optional<FontAnswer> {
    if (query.fallback && query.collection == "Adobe-Japan1") {
      std::string name = query.postscript_name;
      std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      });
      if (mincho_like(name, query.serif)) {
        // The build's own faces only: the inner resolver already asks the machine's fonts,
        // and may find a Mincho-like face where the machine's document face is a Gothic.
        const auto faces = folium_fonts::loom::faces_for("Jpan");
        if (!faces.empty() && faces.front().data) {
          return FontAnswer{faces.front().data, 0};
        }
      }
    }
    return inner ? inner(query) : std::nullopt;
  };
}

InterpreterSettings RenderConfig::settings() const {
  InterpreterSettings out;
  // Made once, and never destroyed: every job of every document asks the same machine, and
  // a worker still drawing while the program ends may yet ask.
  static const auto* resolver = new FontResolver(japanese_fallback(system_font_resolver()));
  out.font_resolver = *resolver;
  out.layers = layers;
  out.hide_comments = hide_comments;
  return out;
}

InterpreterSettings warning_settings(const InterpreterSettings& base,
                                     const SharedWarnings& warnings) {
  InterpreterSettings out = base;
  out.warning_sink = [warnings](InterpreterWarning warning) {
    if (warning != InterpreterWarning::ContentTruncated || !warnings) return;
    const std::lock_guard lock(warnings->mutex);
    if (warnings->warnings.empty()) {
      warnings->warnings.push_back(RenderWarning::ContentTruncated);
    }
  };
  return out;
}

}  // namespace folium_render::raster
