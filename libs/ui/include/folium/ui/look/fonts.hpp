#pragma once
// The interface fonts: the built-in faces (Inter Regular, Medium, SemiBold and JetBrains
// Mono), the families built from them, the system fallbacks appended per script, and
// the Dear ImGui atlas that holds one font per (family, size) at the display's pixels
// per point.

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/jobs.hpp"
#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/fonts.hpp"
#include "loom/ui/gui/rich_text.hpp"

namespace folium_ui::theme {

struct FontSource {
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const void> owner;  // keeps borrowed system font bytes alive
  int index = 0;
  bool hinting = true;
};

struct FontDefinitions {
  std::map<std::string, FontSource> font_data;
  // Ordered font-data names per family; a glyph comes from the first font that has it.
  std::map<std::string, std::vector<std::string>> families;
};

// The built-in faces' bytes.
std::span<const std::uint8_t> inter_medium_face();
std::span<const std::uint8_t> inter_semibold_face();
std::span<const std::uint8_t> inter_italic_face();
std::span<const std::uint8_t> jetbrains_mono_face();

// The built-in fonts and the five families, without system fonts.
FontDefinitions font_definitions_for();

// The script kind of an interface language: "zh-hans" 1, "zh-hant" 2, "ja" 3, else 0.
int script_kind(std::string_view language);
// `font_definitions_for` plus, when found, "system-devanagari-fallback",
// "system-telugu-fallback" and "system-fallback" of the kind (and for Japanese
// "system-fallback-jp", for Chinese the general fallback as "system-fallback-other"),
// appended to every family in that order.
FontDefinitions installed_font_definitions(int kind);

FontId proportional(float size);
FontId medium(float size);
FontId semibold(float size);
FontId italic(float size);

// The atlas of one context: which (family, size) fonts exist, rebuilt before a frame when
// the definitions, the scale, the gamma or the characters needed change.
class InterfaceFonts {
 public:
  void set_definitions(FontDefinitions definitions);
  void set_gamma(float gamma);
  // Characters text will need, each by itself (the joined forms of its Arabic words too),
  // beyond the first build's Latin-1 and the interface's signs.
  void need_text(std::string_view utf8);
  // `need_text` of the catalogue of `language` (a code), whose characters are found once a
  // process.
  void need_catalogue(std::string_view language);
  // The font for `id` at the last built scale; asks for it when missing (built on the
  // next rebuild) and answers another font meanwhile, null before any build.
  loom_ui::gui::Font* font(const FontId& id);
  // Notes characters of `utf8` the font lacks, for the next rebuild: a character of a
  // block not built yet (a script, Latin extended-A, punctuation) brings in the whole
  // block, once.
  void note_missing(const loom_ui::gui::Font* font, std::string_view utf8);

  bool dirty(float pixels_per_point) const;
  // Rebuilds the atlas when dirty; true when it did (the font texture must be made again).
  bool prepare(loom_ui::gui::FontAtlas& atlas, float pixels_per_point);
  float pixels_per_point() const { return ppp_; }
  const FontDefinitions& definitions() const { return definitions_; }
  // The files of a family in its order, for shaping; the same faces until the
  // definitions change, none for an unknown family.
  const std::vector<std::shared_ptr<const loom_ui::gui::rich::ShapeFace>>& shaping_faces(
      const std::string& family);
  // The script kind the application installed last (-1 before), and the language whose
  // catalogue's characters were asked for last.
  int installed_kind = -1;
  std::string installed_language;
  std::size_t font_count() const { return fonts_.size(); }
  // Whether this state, never built, asks for what `asked` asks for: the same script kind
  // and language, fonts, characters and script blocks.
  bool asks_as(const InterfaceFonts& asked) const;
  // Whether this state's definitions are the ones `built` was built from.
  bool same_sources(const InterfaceFonts& built) const;
  // Takes the state of `built`, whose atlas was swapped into `atlas`, keeping this state's
  // gamma (applied to the atlas here).
  void take_built(InterfaceFonts built, loom_ui::gui::FontAtlas& atlas);

  // A face of a family's list, the characters of the atlas's ranges it gives the family's
  // fonts (no face before it has them), and those as ranges of its own.
  struct Supplied {
    std::string name;
    std::vector<char32_t> codes;
    std::vector<std::uint16_t> ranges;
  };

 private:
  void add_block(int block);
  void need_characters(std::span<const char32_t> characters);
  void apply_gamma(loom_ui::gui::FontAtlas& atlas) const;

  FontDefinitions definitions_;
  std::set<FontId> wanted_;
  std::set<char32_t> extra_;
  std::set<char32_t> tried_;
  std::uint32_t blocks_ = 0;  // the script blocks asked for so far, a bit each
  std::map<FontId, loom_ui::gui::Font*> fonts_;
  std::map<std::string, std::vector<std::shared_ptr<const loom_ui::gui::rich::ShapeFace>>> shaping_;
  std::vector<std::uint16_t> ranges_;
  // The faces each family of the last build took.
  std::map<std::string, std::vector<Supplied>> supplied_;
  float gamma_ = 1;
  float built_gamma_ = -1;
  float ppp_ = 0;
  bool changed_ = true;
};

// The context's fonts, created with the Other-kind definitions on first use.
InterfaceFonts& interface_fonts(loom_ui::gui::Context& ctx);
// Installs the definitions of the language's script kind when it differs from the kind
// installed last (the first call always installs), and on a new language asks for the
// characters of its catalogue (`need_catalogue`); true when it installed definitions.
bool install_language_fonts(loom_ui::gui::Context& ctx, std::string_view language);
// Builds, on a thread of its own, the atlas a context's first frame asks for in the
// interface language `language` (as the preference names it) at `pixels_per_point`, while
// the window and its renderer are made: the first `prepare_fonts` of a context that asks
// for that very atlas builds nothing until it is ready (the atlas stays unbuilt, and the
// window draws no frame without one) and then takes it; a context that asks for another
// builds its own. Tests hand in a `starter` that runs or holds the build.
void build_first_fonts_ahead(std::string_view language, float pixels_per_point,
                             folium_engine::jobs::Jobs::Starter starter = {});
// Ends a build ahead still running, waiting at most `deadline`, before the toolkit's context
// goes. No build ahead begins afterwards. The build's allocations are not counted in any
// context (`loom_ui::gui::UncountedAllocations`).
void end_first_fonts_ahead(std::chrono::milliseconds deadline);
// Whether the last build a context asked for waits for the atlas being built ahead (the
// context has no fonts yet).
bool first_fonts_awaited();
// Calls `ready` once the atlas being built ahead is ready, on the build's thread; at once when
// it is ready already or none is being built. The window then draws its first frame as soon
// as the fonts are in, instead of looking again a frame period later. A later call replaces
// a call still waiting.
void when_first_fonts_ready(std::function<void()> ready);
// How many contexts took an atlas built ahead, since the start.
std::size_t first_fonts_taken();

// Before the context's frame: takes the theme's gamma, rebuilds when needed; true when
// the font texture must be made again.
bool prepare_fonts(loom_ui::gui::Context& ctx, float pixels_per_point);

// Laid out as one run with no width limit, in points.
loom_ui::gui::Vec2 text_size(loom_ui::gui::Context& ctx, const FontId& font, std::string_view text);
// Paints `text` with its top left at `pos`.
void paint_text(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 pos, const FontId& font, Color color,
                std::string_view text);
// The same in `font`'s face drawn at `size` points, scaled from the face's built size so that
// a sketch at any size builds no font of its own.
void paint_text_scaled(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 pos, const FontId& font,
                       float size, Color color, std::string_view text);

}  // namespace folium_ui::theme
