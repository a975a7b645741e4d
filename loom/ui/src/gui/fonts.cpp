#include "loom/ui/gui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "loom/ui/gui/context.hpp"

namespace loom_ui::gui {

bool has_glyph(const Font& font, char32_t c) {
  // The fallback glyph may stand past the end of the index (see `build_atlas`).
  if (font.FallbackGlyph != nullptr && font.FallbackGlyph->Codepoint == c) return true;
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

namespace {

// Dear ImGui indexes a font's glyphs by code point up to the highest one it holds, two
// tables of six bytes a code point; the replacement character U+FFFD, kept as the fallback
// glyph, stretches them to 65,534 entries (393 KB a font) where the other glyphs need a
// few thousand. The index stops after the other glyphs: a code point past its end is drawn
// with the fallback glyph, which is U+FFFD's own glyph, so every character draws and
// measures as before.
template <class T>
void shorten(ImVector<T>& index, int size) {
  ImVector<T> kept;
  kept.resize(size);
  std::memcpy(kept.Data, index.Data, sizeof(T) * static_cast<std::size_t>(size));
  index.swap(kept);
}

void shorten_index(ImFont& font) {
  if (font.FallbackGlyph == nullptr) return;
  const int fallback = static_cast<int>(font.FallbackGlyph->Codepoint);
  if (fallback + 1 != font.IndexLookup.Size || font.IndexAdvanceX.Size != font.IndexLookup.Size)
    return;
  int highest = 0;
  for (const ImFontGlyph& glyph : font.Glyphs)
    if (static_cast<int>(glyph.Codepoint) != fallback)
      highest = std::max(highest, static_cast<int>(glyph.Codepoint));
  const int size = highest + 1;
  if (size * 2 > font.IndexLookup.Size) return;
  shorten(font.IndexLookup, size);
  shorten(font.IndexAdvanceX, size);
}

}  // namespace

void build_atlas(FontAtlas& atlas) {
  atlas.Build();
  for (ImFont* font : atlas.Fonts) shorten_index(*font);
}

void share_glyphs(Font& to, const Font& from, std::span<const char32_t> codes) {
  // The builder sets each glyph on its font's ascent, rounded: a whole number of pixels.
  const float down = std::round(to.Ascent) - std::round(from.Ascent);
  // Adding glyphs moves them: the fallback glyph's pointer holds until the index is built.
  const unsigned fallback = to.FallbackGlyph != nullptr ? to.FallbackGlyph->Codepoint : 0x110000;
  bool added = false;
  for (const char32_t c : codes) {
    if (c > 0xFFFF || c == fallback || !has_glyph(from, c) ||
        to.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr)
      continue;
    const ImFontGlyph* g = from.FallbackGlyph != nullptr && from.FallbackGlyph->Codepoint == c
                               ? from.FallbackGlyph
                               : const_cast<Font&>(from).FindGlyphNoFallback(static_cast<ImWchar>(c));
    if (g == nullptr) continue;
    const ImFontGlyph glyph = *g;
    to.AddGlyph(nullptr, static_cast<ImWchar>(c), glyph.X0, glyph.Y0 + down, glyph.X1,
                glyph.Y1 + down, glyph.U0, glyph.V0, glyph.U1, glyph.V1, glyph.AdvanceX);
    to.Glyphs.back().Colored = glyph.Colored;
    added = true;
  }
  if (!added) return;
  to.BuildLookupTable();
  shorten_index(to);
}

void AtlasDeleter::operator()(FontAtlas* atlas) const { IM_DELETE(atlas); }

OwnAtlas make_atlas() { return OwnAtlas(IM_NEW(ImFontAtlas)()); }

void swap_atlases(FontAtlas& a, FontAtlas& b) {
  // The atlas holds its fonts, rectangles and pixels behind pointers; only the fonts point
  // back at their atlas.
  alignas(FontAtlas) unsigned char held[sizeof(FontAtlas)];
  std::memcpy(held, static_cast<void*>(&a), sizeof(FontAtlas));
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(FontAtlas));
  std::memcpy(static_cast<void*>(&b), held, sizeof(FontAtlas));
  for (ImFont* f : a.Fonts) f->ContainerAtlas = &a;
  for (ImFont* f : b.Fonts) f->ContainerAtlas = &b;
}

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
