// Which codes of an embedded subset have no glyph. A producer may list a width for every
// code of an encoding while the subset it embeds holds only the letters the page used; a
// code outside the subset then draws as the missing-glyph box, so a text edit must not
// write it in that font.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "folium/edit/text.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_edit::text {

namespace {

namespace sfnt = folium_fonts::sfnt;

// The glyph outlines' offsets of a `glyf` font: whether glyph `g` has an outline, or
// nothing when the font keeps its outlines elsewhere (CFF) or its tables do not add up.
class Outlines {
 public:
  explicit Outlines(sfnt::Bytes program) {
    const auto head = sfnt::table(program, sfnt::tag("head"));
    loca_ = sfnt::table(program, sfnt::tag("loca"));
    if (!head || head->size() < 54 || !loca_ || !sfnt::table(program, sfnt::tag("glyf"))) {
      loca_.reset();
      return;
    }
    long_ = sfnt::u16(*head, 50) != 0;
  }

  std::optional<bool> drawn(std::uint32_t g) const {
    if (!loca_) return std::nullopt;
    const std::size_t step = long_ ? 4 : 2;
    if ((static_cast<std::size_t>(g) + 2) * step > loca_->size()) return false;
    const auto at = [&](std::size_t i) -> std::uint64_t {
      return long_ ? sfnt::u32(*loca_, i * 4) : std::uint64_t{sfnt::u16(*loca_, i * 2)} * 2;
    };
    return at(g + 1) > at(g);
  }

 private:
  std::optional<sfnt::Bytes> loca_;
  bool long_ = false;
};

bool blank_char(char32_t c) { return c == U' ' || c == 0xA0 || c == U'\t'; }

}  // namespace

void read_missing_glyphs(const Document& doc, const Dict& font, Metrics& metrics) {
  if (metrics.composite || metrics.widths.empty()) return;
  const auto program = folium_fonts::pdf::embedded_sfnt(doc, font);
  if (!program) return;
  const sfnt::Bytes file(*program);
  const auto cmap = sfnt::table(file, sfnt::tag("cmap"));
  const auto sub = cmap ? folium_fonts::cmap_select::preferred(*cmap) : std::nullopt;
  if (!sub) return;
  const Outlines outlines(file);
  auto missing = std::make_shared<std::unordered_set<std::uint32_t>>();
  for (std::size_t i = 0; i < metrics.widths.size(); ++i) {
    const std::uint32_t code = metrics.first_char + static_cast<std::uint32_t>(i);
    if (code > 0xFF || metrics.widths[i] <= 0) continue;
    const std::string text = metrics.decode(std::string(1, static_cast<char>(code)));
    const auto chars = sfnt::chars(text);
    if (chars.size() != 1) continue;
    // A symbol map is read by the code itself, as viewers read it.
    const std::uint32_t g = sub->symbol() ? std::max(sub->glyph(0xF000 + code), sub->glyph(code))
                                          : folium_fonts::cmap_select::map(*sub, chars[0]);
    // A blank character draws nothing even with a glyph; any other needs an outline.
    const bool lacks = g == 0 || (!blank_char(chars[0]) && outlines.drawn(g) == std::optional(false));
    if (lacks) missing->insert(code);
  }
  if (!missing->empty()) metrics.no_glyph = std::move(missing);
}

}  // namespace folium_edit::text
