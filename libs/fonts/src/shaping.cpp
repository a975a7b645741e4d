/*
 * Turns Arabic or Thai text into positioned glyph clusters with HarfBuzz, and tells whether a
 * script's face maps a character. Both jobs get their font from face::get, which opens a face on
 * first use and hands out the same pointer until the generation of the face table changes. Shaping
 * then lets HarfBuzz choose and place the glyphs and groups them by the byte offset they came
 * from. Offsets and advances are in em units, so scaling by a font size is left to the caller.
 */
#include "folium/fonts/shaping.hpp"

#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "folium/fonts/cmap_select.hpp"

namespace folium_fonts::shaping {

std::string_view message(GlyphError e) {
  switch (e) {
    case GlyphError::FaceUnavailable:
      return "this build has no font for the script";
    case GlyphError::GlyphMissing:
      return "the font has no usable glyph for the text";
    case GlyphError::TooComplex:
      return "the glyph outline is too complex";
  }
  return "glyph error";
}

namespace face {

namespace {

// Gives nothing unless the data is one single font with the listed tables and outlines in either
// glyf or CFF form; shape_script then fails with FaceUnavailable.
std::optional<ShapingFace> build(ShapedScript script) {
  auto entry = shaping::font(script);
  if (!entry || !entry->data) return std::nullopt;
  const sfnt::Bytes bytes(entry->data->data(), entry->data->size());
  if (!sfnt::is_single_font(bytes)) return std::nullopt;
  auto parsed = sfnt::Font::open(bytes);
  if (!parsed) return std::nullopt;
  using sfnt::tag;
  for (auto t : {tag("cmap"), tag("maxp"), tag("head"), tag("hhea"), tag("hmtx"), tag("GSUB"),
                 tag("GPOS")}) {
    if (!parsed->has_table(t)) return std::nullopt;
  }
  if (!parsed->has_table(tag("glyf")) && !parsed->has_table(tag("CFF "))) return std::nullopt;
  return ShapingFace{std::move(*entry), std::move(*parsed)};
}

// One build of a face for one state of the face table. Replacing the table (tests only)
// starts a new slot; slots are never released.
struct Slot {
  // Written before the slot is published and not changed after, so get can compare it without the
  // lock.
  std::uint64_t generation = 0;
  // Guards the one build of this slot. A failed build leaves face empty and isn't tried again
  // until the generation changes.
  std::once_flag once;
  std::optional<ShapingFace> face;
};

std::mutex slots_mutex;
// Indexed by the value of ShapedScript, so those values have to stay below 2.
std::array<std::atomic<Slot*>, 2> current{};
std::vector<std::unique_ptr<Slot>>& all_slots() {
  static std::vector<std::unique_ptr<Slot>> slots;
  return slots;
}

}  // namespace

// The pointer outlives a table change: all_slots owns the old slots, and growing the vector moves
// the unique_ptrs but not the slots they point to.
const ShapingFace* get(ShapedScript script) {
  const auto i = static_cast<std::size_t>(script);
  const std::uint64_t gen = loom::table_generation();
  Slot* slot = current[i].load(std::memory_order_acquire);
  if (!slot || slot->generation != gen) {
    const std::lock_guard lock(slots_mutex);
    // Another thread may have published the slot while this one waited; without a second look both
    // would add one.
    slot = current[i].load(std::memory_order_acquire);
    if (!slot || slot->generation != gen) {
      all_slots().push_back(std::make_unique<Slot>());
      slot = all_slots().back().get();
      slot->generation = gen;
      // Pairs with the acquire loads, so a thread that sees the pointer also sees the generation.
      current[i].store(slot, std::memory_order_release);
    }
  }
  // Runs outside the lock, so opening one script's font doesn't hold up a thread that needs the
  // other. Threads after the same slot wait here.
  std::call_once(slot->once, [&] { slot->face = build(script); });
  return slot->face ? &*slot->face : nullptr;
}

}  // namespace face

std::optional<loom::LoomFont> font(ShapedScript script) {
  auto list = loom::document_faces_for(script == ShapedScript::Arabic ? "Arab" : "Thai");
  if (list.empty()) return std::nullopt;
  return list.front();
}

namespace {

bool on_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::expected<std::vector<ShapedCluster>, GlyphError> shape_script(std::string_view text, bool rtl,
                                                                   ShapedScript script) {
  const face::ShapingFace* f = face::get(script);
  if (!f) return std::unexpected(GlyphError::FaceUnavailable);
  // HarfBuzz takes lengths as int, and a larger size wouldn't survive the casts below.
  if (text.size() > 0x7FFFFFFF) return std::unexpected(GlyphError::GlyphMissing);
  unsigned upem = f->font.units_per_em();
  if (upem == 0) upem = 1;
  const double scale = 1.0 / upem;

  std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buf(hb_buffer_create(), hb_buffer_destroy);
  hb_buffer_add_utf8(buf.get(), text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_set_direction(buf.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf.get(),
                       script == ShapedScript::Arabic ? HB_SCRIPT_ARABIC : HB_SCRIPT_THAI);
  hb_buffer_set_language(buf.get(), HB_LANGUAGE_INVALID);
  hb_buffer_set_flags(buf.get(), HB_BUFFER_FLAG_DEFAULT);
  // Arabic keeps one cluster value per character, so a mark can stand apart from its base; Thai
  // merges marks into the grapheme of their base.
  hb_buffer_set_cluster_level(buf.get(), script == ShapedScript::Arabic
                                             ? HB_BUFFER_CLUSTER_LEVEL_CHARACTERS
                                             : HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  hb_shape(f->font.hb_font(), buf.get(), nullptr, 0);

  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
  // The sorted distinct starts give each cluster its end, which the next glyph can't:
  // right-to-left glyphs come with falling offsets. With clusters 4, 2, 0 in a six-byte text,
  // cluster 2 ends at 4 and cluster 4 at 6.
  std::vector<std::uint32_t> starts;
  starts.reserve(n);
  for (unsigned i = 0; i < n; ++i) starts.push_back(info[i].cluster);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  std::vector<ShapedCluster> out;
  std::uint32_t open_start = 0;
  for (unsigned i = 0; i < n; ++i) {
    // Glyph 0 is the font's missing-glyph box, and a single one fails the whole text.
    if (info[i].codepoint == 0) return std::unexpected(GlyphError::GlyphMissing);
    const std::uint32_t c = info[i].cluster;
    if (out.empty() || c != open_start) {
      open_start = c;
      auto next = std::upper_bound(starts.begin(), starts.end(), c);
      const std::size_t end = next == starts.end() ? text.size() : *next;
      ShapedCluster cl;
      cl.script = script;
      if (c <= end && end <= text.size() && on_boundary(text, c) && on_boundary(text, end)) {
        cl.text = std::string(text.substr(c, end - c));
      }
      out.push_back(std::move(cl));
    }
    ShapedCluster& cl = out.back();
    // The advance so far places the glyph from the cluster's own start, so it's added before this
    // glyph's advance. After 500 units at 1000 per em, an x_offset of 20 gives 0.52.
    cl.glyphs.push_back(
        {info[i].codepoint, pos[i].x_offset * scale + cl.advance, pos[i].y_offset * scale});
    cl.advance += pos[i].x_advance * scale;
  }
  return out;
}

std::expected<std::vector<ShapedCluster>, GlyphError> shape_arabic(std::string_view text,
                                                                   bool rtl) {
  return shape_script(text, rtl, ShapedScript::Arabic);
}

std::expected<std::vector<ShapedCluster>, GlyphError> shape_thai(std::string_view text) {
  return shape_script(text, false, ShapedScript::Thai);
}

namespace {

// Looks at the cmap alone, without shaping. A missing face, an unusable cmap and a mapping to
// glyph 0 all read as false.
bool face_has(ShapedScript script, char32_t c) {
  const face::ShapingFace* f = face::get(script);
  if (!f) return false;
  const sfnt::Bytes cmap = f->font.table(sfnt::tag("cmap"));
  if (cmap.size() < 4) return false;
  auto sub = cmap_select::preferred(cmap);
  return sub && cmap_select::map(*sub, c) != 0;
}

}  // namespace

bool arabic_has(char32_t c) { return face_has(ShapedScript::Arabic, c); }
bool thai_has(char32_t c) { return face_has(ShapedScript::Thai, c); }

}  // namespace folium_fonts::shaping
