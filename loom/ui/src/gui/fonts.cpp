#include "loom/ui/gui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cfloat>

#include "loom/ui/gui/context.hpp"

namespace loom_ui::gui {

bool has_glyph(const Font& font, char32_t c) {
  return const_cast<Font&>(font).FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

Vec2 text_extent(const Font& font, float size, std::string_view text, float wrap_width) {
  const ImVec2 s =
      font.CalcTextSizeA(size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

void clear_atlas(FontAtlas& atlas) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
}

Font* add_font(FontAtlas& atlas, const FontFace& face, bool merge) {
  ImFontConfig cfg;
  cfg.FontData = const_cast<std::uint8_t*>(face.bytes.data());
  cfg.FontDataSize = static_cast<int>(face.bytes.size());
  // Handed over as the atlas's own, the bytes are not copied (the atlas copies data it
  // does not own, for every font, a large collection too), and taken back below so
  // that the atlas never frees them.
  cfg.FontDataOwnedByAtlas = true;
  cfg.FontNo = face.index;
  cfg.SizePixels = face.size;
  cfg.MergeMode = merge;
  cfg.GlyphRanges = reinterpret_cast<const ImWchar*>(face.ranges);
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  cfg.FontBuilderFlags = face.hinting ? ImGuiFreeTypeBuilderFlags_LightHinting
                                      : ImGuiFreeTypeBuilderFlags_NoHinting;
  Font* f = atlas.AddFont(&cfg);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return f;
}

void add_default_font(FontAtlas& atlas) { atlas.AddFontDefault(); }

void build_atlas(FontAtlas& atlas) { atlas.Build(); }

std::span<std::uint8_t> atlas_coverage(FontAtlas& atlas) {
  if (atlas.TexPixelsAlpha8 == nullptr) return {};
  const std::size_t n =
      static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
  return {atlas.TexPixelsAlpha8, n};
}

bool rebuild_atlas(Context& ctx,
                   const std::function<std::optional<FontSetup>(FontAtlas&)>& rebuild) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  ImGuiIO& io = ImGui::GetIO();
  ImTextureID tex = io.Fonts->TexID;
  const std::optional<FontSetup> setup = rebuild(*io.Fonts);
  if (setup) {
    io.Fonts->SetTexID(tex);
    io.FontDefault = setup->default_font;
    io.FontGlobalScale = setup->global_scale;
  }
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
  return setup.has_value();
}

Font* current_font(Context& ctx) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  Font* font = ImGui::GetFont();
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
  return font;
}

}  // namespace loom_ui::gui
