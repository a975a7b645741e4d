#include "folium/ui/look/fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "folium/engine/jobs.hpp"
#include "folium/fonts/script.hpp"
#include "folium/platform/memory.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/look/system_fonts.hpp"
#include "look/freetype_library.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::theme {


namespace {

constexpr const char* kProportional = "proportional";
constexpr const char* kMonospace = "monospace";
constexpr std::string_view kSerif = "serif";
constexpr loom_ui::gui::Id kFontsSlot = 0x70b3'7e4f'a11c'0003ULL;

// Ranges every font of a family is asked for from the first build on: the letters and
// signs of Latin-1, which the fiscal viewer's Portuguese texts draw in every interface
// language and most file names in a Latin script are written in. The first font of a
// family that has a glyph supplies it. Every other character comes as the interface
// language's texts or text met while drawing need it: the first atlas is the longest part
// of a start, and each glyph of it is drawn once for every font.
constexpr std::uint16_t kFirstRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1
    0xFFFD, 0xFFFD,
};

// The signs the interface's own English texts draw from beyond Latin-1 (the credits'
// delta, dashes, quotes, bullet, ellipsis, angle quotes, arrows, minus, the control key,
// triangles, check mark): in the first build too, without their whole blocks.
constexpr char16_t kInterfaceSigns[] = {
    u'\u0394', u'\u2013', u'\u2014', u'\u201C', u'\u201D', u'\u2022', u'\u2026',
    u'\u2039', u'\u203A', u'\u2190', u'\u2192', u'\u2212', u'\u2303', u'\u25B2',
    u'\u25B8', u'\u25BC', u'\u2713'};

// Blocks added whole once text met while drawing needs one of their characters: each
// script then costs one rebuild, not one per character. The interface language's own
// texts bring in their characters alone (`need_text`).
struct Block {
  std::uint16_t ranges[3][2];
};
constexpr Block kBlocks[] = {
    {{{0x0100, 0x017F}}},                                      // Latin extended-A
    {{{0x0180, 0x024F}}},                                      // Latin extended-B
    {{{0x0300, 0x036F}}},                                      // combining marks
    {{{0x0370, 0x03FF}}},                                      // Greek
    {{{0x0400, 0x04FF}}},                                      // Cyrillic
    {{{0x0500, 0x052F}}},                                      // Cyrillic supplement
    {{{0x0590, 0x05FF}}},                                      // Hebrew
    {{{0x0600, 0x06FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}},  // Arabic, presentation forms
    {{{0x0900, 0x097F}}},                                      // Devanagari
    {{{0x0C00, 0x0C7F}}},                                      // Telugu
    {{{0x1E00, 0x1EFF}}},                                      // Latin extended additional
    {{{0x1F00, 0x1FFF}}},                                      // Greek extended
    {{{0x2000, 0x206F}}},                                      // punctuation
    {{{0x20A0, 0x20CF}}},                                      // currency
    {{{0x2100, 0x218F}}},                                      // letterlike, number forms
    {{{0x2190, 0x21FF}}},                                      // arrows
    {{{0x2200, 0x22FF}}},                                      // mathematical operators
    {{{0x2460, 0x24FF}}},                                      // enclosed numbers
    {{{0x2500, 0x259F}}},                                      // boxes
    {{{0x25A0, 0x25FF}}},                                      // geometric shapes
    {{{0x3000, 0x30FF}}},                                      // CJK punctuation, kana
};
static_assert(std::size(kBlocks) <= 32, "blocks are kept as bits of a 32-bit mask");

bool in_first(char32_t c) {
  for (std::size_t i = 0; i + 1 < std::size(kFirstRanges); i += 2) {
    if (c >= kFirstRanges[i] && c <= kFirstRanges[i + 1]) return true;
  }
  return std::ranges::find(kInterfaceSigns, c) != std::end(kInterfaceSigns);
}

// The block of `c`, or -1.
int block_of(char32_t c) {
  for (std::size_t b = 0; b < std::size(kBlocks); ++b) {
    for (const auto& r : kBlocks[b].ranges) {
      if (r[1] != 0 && c >= r[0] && c <= r[1]) return static_cast<int>(b);
    }
  }
  return -1;
}

template <class F>
void for_each_code_point(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    std::size_t len = c < 0x80             ? 1
                      : (c & 0xE0) == 0xC0 ? 2
                      : (c & 0xF0) == 0xE0 ? 3
                      : (c & 0xF8) == 0xF0 ? 4
                                           : 1;
    if (i + len > s.size()) break;
    cp = len == 1 ? c : (c & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    f(cp);
    i += len;
  }
}

FontSource from_system(const system_fonts::FontData& d) {
  return {std::span<const std::uint8_t>(d.bytes->data(), d.bytes->size()), d.bytes, d.index, true};
}

void append_everywhere(FontDefinitions& defs, const std::string& name,
                       const system_fonts::FontData& d) {
  defs.font_data[name] = from_system(d);
  for (auto& [family, list] : defs.families) list.push_back(name);
}

// Each character `text` draws, once: its own, their capitals (section titles show the
// interface's texts in capitals, as `section_title_text` makes them), and the joined
// forms its Arabic words are drawn in. A run of right-to-left letters never spans a space,
// so each distinct word is joined once, however often the text has it.
std::vector<char32_t> drawn_characters(std::string_view text) {
  std::vector<bool> seen(0x10000);
  std::vector<char32_t> out;
  const auto add = [&](char32_t c) {
    if (c < seen.size() && !seen[c]) {
      seen[c] = true;
      out.push_back(c);
    }
  };
  for_each_code_point(text, add);
  // Capitals in the root locale map each character by itself.
  const std::size_t own = out.size();
  for (std::size_t i = 0; i < own; ++i) {
    if (out[i] < 0x80) continue;
    icu::UnicodeString capital(static_cast<UChar32>(out[i]));
    capital.toUpper(icu::Locale::getRoot());
    for (std::int32_t k = 0; k < capital.length(); k = capital.moveIndex32(k, 1))
      add(static_cast<char32_t>(capital.char32At(k)));
  }
  if (!bidi::has_rtl(text)) return out;
  std::unordered_set<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t\n\r", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (std::ranges::all_of(word, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      continue;
    if (!words.insert(word).second) continue;
    const bidi::Shown shown = bidi::glyph_order(word);
    if (shown.view().data() != word.data()) for_each_code_point(shown.view(), add);
  }
  return out;
}

// The characters the catalogue of `language` draws, found once a process: a start asks for
// them as it sets the first build going and again on the first frame, both on the window's
// thread.
const std::vector<char32_t>& catalogue_characters(std::string_view language) {
  static std::mutex lock;
  static std::map<std::string, std::vector<char32_t>, std::less<>> found;
  std::lock_guard held(lock);
  if (auto it = found.find(language); it != found.end()) return it->second;
  const auto lang = i18n::Lang::from_code(language);
  return found[std::string(language)] =
             drawn_characters(lang ? lang->info().catalog_text : std::string_view());
}

using look::FreeTypeLibrary;


// The faces of a family's list that have a glyph for a character of `ranges` (pairs
// ending with 0) that no face before them has, and the first, each with those characters:
// the atlas takes only those, as a face that would add no glyph to a font (the Devanagari
// face to Latin text) still costs its loading and a look-up of every character, once for
// every size. A face FreeType cannot read stays, for the atlas to fail on as before.
std::vector<InterfaceFonts::Supplied> supplying(const FontDefinitions& defs,
                                                const std::vector<std::string>& names,
                                                const std::vector<std::uint16_t>& ranges) {
  static thread_local FreeTypeLibrary library;
  // The characters no face taken so far has.
  std::vector<char32_t> left;
  for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
    for (char32_t c = ranges[i]; c <= ranges[i + 1]; ++c) left.push_back(c);
  }
  std::ranges::sort(left);
  left.erase(std::unique(left.begin(), left.end()), left.end());
  std::vector<InterfaceFonts::Supplied> out;
  for (const std::string& name : names) {
    const auto data = defs.font_data.find(name);
    if (data == defs.font_data.end() || data->second.bytes.empty()) continue;
    const std::span<const std::uint8_t> bytes = data->second.bytes;
    FT_Face face = nullptr;
    const bool read = library.lib != nullptr &&
                      FT_New_Memory_Face(library.lib, bytes.data(),
                                         static_cast<FT_Long>(bytes.size()),
                                         data->second.index, &face) == 0 &&
                      FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    InterfaceFonts::Supplied supplied{name, {}, ranges};
    if (read) {
      const auto has = std::stable_partition(left.begin(), left.end(), [face](char32_t c) {
        return FT_Get_Char_Index(face, c) == 0;
      });
      supplied.codes.assign(has, left.end());
      left.erase(has, left.end());
      // Its characters alone: a face after it that has one of them must not take it
      // when a font shares this face's glyphs instead of drawing them.
      supplied.ranges.clear();
      for (std::size_t i = 0; i < supplied.codes.size();) {
        std::size_t j = i;
        while (j + 1 < supplied.codes.size() && supplied.codes[j + 1] == supplied.codes[j] + 1) ++j;
        supplied.ranges.push_back(static_cast<std::uint16_t>(supplied.codes[i]));
        supplied.ranges.push_back(static_cast<std::uint16_t>(supplied.codes[j]));
        i = j + 1;
      }
      supplied.ranges.push_back(0);
    }
    if (face != nullptr) FT_Done_Face(face);
    if (!read || out.empty() || !supplied.codes.empty()) out.push_back(std::move(supplied));
  }
  return out;
}

}  // namespace

FontDefinitions font_definitions_for() {
  FontDefinitions defs;
  auto inter = folium_fonts::script::INTER_REGULAR;
  defs.font_data["Inter"] = {inter, nullptr, 0, true};
  defs.font_data["Inter-Medium"] = {inter_medium_face(), nullptr, 0, true};
  defs.font_data["Inter-SemiBold"] = {inter_semibold_face(), nullptr, 0, true};
  defs.font_data["Inter-Italic"] = {inter_italic_face(), nullptr, 0, true};
  // The monospaced face is drawn unhinted: its even advance matters more than crisp stems.
  defs.font_data["JetBrainsMono"] = {jetbrains_mono_face(), nullptr, 0, false};
  // Dear ImGui's stock lists are empty (its one built-in font is a bitmap face that
  // does not scale), so each family is the built-in faces alone.
  defs.families[kProportional] = {"Inter"};
  defs.families[kMonospace] = {"JetBrainsMono"};
  defs.families["medium"] = {"Inter-Medium", "Inter"};
  defs.families["semibold"] = {"Inter-SemiBold", "Inter"};
  defs.families["italic"] = {"Inter-Italic", "Inter"};
  return defs;
}

int script_kind(std::string_view language) {
  if (language == "zh-hans") return 1;
  if (language == "zh-hant") return 2;
  if (language == "ja") return 3;
  return 0;
}

FontDefinitions installed_font_definitions(int kind) {
  FontDefinitions defs = font_definitions_for();
  // A page's serif text is shown in a serif face where the machine has one; the fallbacks
  // below join its list like every other family's.
  if (const auto& d = system_fonts::fallback::SERIF()) {
    defs.font_data[std::string(kSerif)] = from_system(*d);
    defs.families[std::string(kSerif)] = {std::string(kSerif), "Inter"};
  }
  if (const auto& d = system_fonts::devanagari_fallback::CACHE())
    append_everywhere(defs, "system-devanagari-fallback", *d);
  // Telugu is not in the Devanagari face; its own face follows it.
  if (const auto& d = system_fonts::telugu_fallback::CACHE())
    append_everywhere(defs, "system-telugu-fallback", *d);
  const std::optional<system_fonts::FontData>* script = &system_fonts::fallback::OTHER();
  if (kind == 1) script = &system_fonts::fallback::HANS();
  if (kind == 2) script = &system_fonts::fallback::HANT();
  if (*script) append_everywhere(defs, "system-fallback", **script);
  // The Chinese faces have no Arabic (nor the other scripts of the general fallback):
  // the Chinese interfaces keep the general fallback after their own.
  if (kind == 1 || kind == 2) {
    if (const auto& d = system_fonts::fallback::OTHER())
      append_everywhere(defs, "system-fallback-other", *d);
  }
  // The general fallback has no kana or kanji: Japanese also gets the collection's
  // Japanese face.
  if (kind == 3) {
    if (const auto& d = system_fonts::fallback::JAPANESE())
      append_everywhere(defs, "system-fallback-jp", *d);
  }
  return defs;
}

FontId proportional(float size) { return {kProportional, size}; }
FontId medium(float size) { return {"medium", size}; }
FontId semibold(float size) { return {"semibold", size}; }
FontId italic(float size) { return {"italic", size}; }

void InterfaceFonts::set_definitions(FontDefinitions definitions) {
  definitions_ = std::move(definitions);
  shaping_.clear();
  tried_.clear();
  changed_ = true;
}

const std::vector<std::shared_ptr<const loom_ui::gui::rich::ShapeFace>>&
InterfaceFonts::shaping_faces(const std::string& family) {
  if (auto it = shaping_.find(family); it != shaping_.end()) return it->second;
  auto& faces = shaping_[family];
  const auto names = definitions_.families.find(family);
  if (names == definitions_.families.end()) return faces;
  for (const std::string& name : names->second) {
    const auto source = definitions_.font_data.find(name);
    if (source == definitions_.font_data.end()) continue;
    if (auto face = loom_ui::gui::rich::ShapeFace::make(source->second.bytes, source->second.owner,
                                                        source->second.index))
      faces.push_back(std::move(face));
  }
  return faces;
}

void InterfaceFonts::set_gamma(float gamma) { gamma_ = gamma; }

void InterfaceFonts::need_text(std::string_view utf8) { need_characters(drawn_characters(utf8)); }

void InterfaceFonts::need_catalogue(std::string_view language) {
  need_characters(catalogue_characters(language));
}

void InterfaceFonts::need_characters(std::span<const char32_t> characters) {
  for (const char32_t c : characters) {
    // Line breaks and tabs are laid out, not drawn.
    if (c < 0x20 || c > 0xFFFF || in_first(c)) continue;
    if (const int b = block_of(c); b >= 0 && (blocks_ & (std::uint32_t{1} << b)) != 0) continue;
    if (extra_.insert(c).second) changed_ = true;
  }
}

void InterfaceFonts::add_block(int block) {
  const std::uint32_t bit = std::uint32_t{1} << block;
  if ((blocks_ & bit) != 0) return;
  blocks_ |= bit;
  changed_ = true;
}

loom_ui::gui::Font* InterfaceFonts::font(const FontId& id) {
  if (auto it = fonts_.find(id); it != fonts_.end()) return it->second;
  if (wanted_.insert(id).second) changed_ = true;
  // Meanwhile: the same family at another size, else any font.
  for (const auto& [key, f] : fonts_) {
    if (key.family == id.family) return f;
  }
  return fonts_.empty() ? nullptr : fonts_.begin()->second;
}

void InterfaceFonts::note_missing(const loom_ui::gui::Font* f, std::string_view utf8) {
  if (f == nullptr) return;
  for_each_code_point(utf8, [&](char32_t c) {
    if (c < 0x80 || c > 0xFFFF || in_first(c)) return;
    if (loom_ui::gui::has_glyph(*f, c)) return;
    // Its whole block comes in with it; a block already built is not asked for again.
    if (const int b = block_of(c); b >= 0) {
      add_block(b);
      return;
    }
    // A character met once that no font has is not asked for again.
    if (tried_.insert(c).second && extra_.insert(c).second) changed_ = true;
  });
}

bool InterfaceFonts::dirty(float ppp) const {
  return changed_ || ppp != ppp_ || gamma_ != built_gamma_;
}

bool InterfaceFonts::prepare(loom_ui::gui::FontAtlas& atlas, float ppp) {
  if (!(ppp > 0) || !std::isfinite(ppp)) ppp = 1;
  if (!dirty(ppp)) return false;
  for (const auto& [key, f] : fonts_) wanted_.insert(key);
  // The first build holds the fonts the home screen and a document tab draw with from
  // their first frame: building the atlas is most of a start's work, and a font first
  // asked for while drawing costs a whole second build.
  if (wanted_.empty()) {
    // 15: the notice of the files still opening, which a start on a long file shows first.
    for (float size : {11.0f, 11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 15.0f})
      wanted_.insert({kProportional, size});
    for (float size : {11.0f, 12.0f, 12.5f, 13.0f, 13.5f}) wanted_.insert({"medium", size});
    // The home screen's mark, header, section titles, card titles and folder names among them.
    for (float size : {10.5f, 13.0f, 13.5f, 14.0f, 15.0f, 15.5f, 17.0f, 24.0f})
      wanted_.insert({"semibold", size});
  }

  ranges_.assign(std::begin(kFirstRanges), std::end(kFirstRanges));
  for (char16_t c : kInterfaceSigns) {
    ranges_.push_back(c);
    ranges_.push_back(c);
  }
  for (std::size_t b = 0; b < std::size(kBlocks); ++b) {
    if ((blocks_ & (std::uint32_t{1} << b)) == 0) continue;
    for (const auto& r : kBlocks[b].ranges) {
      if (r[1] == 0) continue;
      ranges_.push_back(r[0]);
      ranges_.push_back(r[1]);
    }
  }
  for (char32_t c : extra_) {
    ranges_.push_back(static_cast<std::uint16_t>(c));
    ranges_.push_back(static_cast<std::uint16_t>(c));
  }
  ranges_.push_back(0);

  fonts_.clear();
  loom_ui::gui::clear_atlas(atlas);
  auto& faces = supplied_;
  faces.clear();
  // A fallback face that gives fonts of one size the same characters (the Japanese face to
  // every family at 13 pixels) draws them into the atlas once: the other fonts share the
  // first one's glyphs. Only for a face that gives many, as a font sharing indexes itself
  // again.
  constexpr std::size_t kShared = 32;
  std::map<std::pair<std::string, float>, std::vector<std::pair<const Supplied*, FontId>>> givers;
  struct Sharing {
    FontId to, from;
    const Supplied* face;
  };
  std::vector<Sharing> sharing;
  for (const FontId& id : wanted_) {
    auto family = definitions_.families.find(id.family);
    if (family == definitions_.families.end()) continue;
    auto [taken, fresh] = faces.try_emplace(id.family);
    if (fresh) taken->second = supplying(definitions_, family->second, ranges_);
    loom_ui::gui::Font* made = nullptr;
    for (const Supplied& supplied : taken->second) {
      const std::string& name = supplied.name;
      if (made != nullptr && supplied.codes.size() >= kShared) {
        auto& given = givers[{name, id.size}];
        const auto giver = std::ranges::find_if(
            given, [&](const auto& g) { return g.first->codes == supplied.codes; });
        if (giver != given.end()) {
          sharing.push_back({id, giver->second, &supplied});
          continue;
        }
        given.emplace_back(&supplied, id);
      }
      auto data = definitions_.font_data.find(name);
      if (data == definitions_.font_data.end() || data->second.bytes.empty()) continue;
      // The atlas borrows the bytes: it reads them only while it builds, here, with the
      // definitions holding them.
      const loom_ui::gui::FontFace face{data->second.bytes, data->second.index, id.size * ppp,
                                        made == nullptr ? ranges_.data() : supplied.ranges.data(),
                                        data->second.hinting};
      loom_ui::gui::Font* f = loom_ui::gui::add_font(atlas, face, made != nullptr);
      if (made == nullptr) made = f;
    }
    if (made != nullptr) fonts_[id] = made;
  }
  if (fonts_.empty()) loom_ui::gui::add_default_font(atlas);
  loom_ui::gui::build_atlas(atlas);
  for (const Sharing& s : sharing) {
    const auto to = fonts_.find(s.to);
    const auto from = fonts_.find(s.from);
    if (to != fonts_.end() && from != fonts_.end())
      loom_ui::gui::share_glyphs(*to->second, *from->second, s.face->codes);
  }
  apply_gamma(atlas);
  ppp_ = ppp;
  built_gamma_ = gamma_;
  changed_ = false;
  return true;
}

void InterfaceFonts::apply_gamma(loom_ui::gui::FontAtlas& atlas) const {
  // Light text: coverage becomes opacity through the theme's gamma.
  if (const auto coverage = loom_ui::gui::atlas_coverage(atlas); gamma_ != 1 && !coverage.empty()) {
    std::uint8_t lut[256];
    for (int i = 0; i < 256; ++i) {
      lut[i] = static_cast<std::uint8_t>(
          std::lround(255.0 * std::pow(i / 255.0, static_cast<double>(gamma_))));
    }
    for (std::uint8_t& v : coverage) v = lut[v];
  }
}

bool InterfaceFonts::asks_as(const InterfaceFonts& built) const {
  return ppp_ == 0 && fonts_.empty() && installed_kind == built.installed_kind &&
         installed_language == built.installed_language && wanted_ == built.wanted_ &&
         extra_ == built.extra_ && blocks_ == built.blocks_;
}

bool InterfaceFonts::same_sources(const InterfaceFonts& built) const {
  const auto& a = definitions_;
  const auto& b = built.definitions_;
  return a.families == b.families &&
         std::ranges::equal(a.font_data, b.font_data, [](const auto& x, const auto& y) {
           return x.first == y.first && x.second.bytes.data() == y.second.bytes.data() &&
                  x.second.bytes.size() == y.second.bytes.size() &&
                  x.second.index == y.second.index && x.second.hinting == y.second.hinting;
         });
}

void InterfaceFonts::take_built(InterfaceFonts built, loom_ui::gui::FontAtlas& atlas) {
  const float gamma = gamma_;
  *this = std::move(built);
  gamma_ = gamma;
  apply_gamma(atlas);
  built_gamma_ = gamma_;
}

namespace {

// The first atlas built ahead: what it was asked for, and once `ready`, the state and atlas
// it built.
struct Ahead {
  // The last holder may be the build's thread: what the atlas holds is let go without the
  // current context's counters, wherever that is.
  ~Ahead() {
    loom_ui::gui::UncountedAllocations uncounted;
    atlas.reset();
  }
  // What it was asked for, set before the build begins.
  float ppp = 0;
  InterfaceFonts asked;
  // The build's outcome, once `ready`: no atlas when the build failed.
  std::mutex mutex;
  bool ready = false;
  InterfaceFonts built;
  loom_ui::gui::OwnAtlas atlas;
  // Called once `ready` is set (`when_first_fonts_ready`).
  std::function<void()> on_ready;
};

std::mutex g_ahead_lock;
std::shared_ptr<Ahead> g_ahead;
std::atomic<std::size_t> g_taken = 0;
std::atomic<bool> g_awaited = false;

folium_engine::jobs::Jobs& ahead_jobs() {
  // Ended with the process: a build still running then is waited for a moment only.
  static folium_engine::jobs::Jobs jobs(1);
  return jobs;
}

// What a context's build does with the atlas built ahead.
struct AheadTaken {
  std::shared_ptr<Ahead> ahead;  // built for it: taken, once
  bool wait = false;             // being built for it: nothing is built meanwhile
};

// A context that asks for another atlas than the one being built ahead, or that asks
// after the build failed, builds its own.
AheadTaken take_ahead(const InterfaceFonts& fonts, float ppp) {
  std::lock_guard lock(g_ahead_lock);
  g_awaited = false;
  if (!g_ahead) return {};
  if (g_ahead->ppp != ppp || !fonts.asks_as(g_ahead->asked)) {
    g_ahead = nullptr;
    return {};
  }
  {
    std::lock_guard built(g_ahead->mutex);
    if (!g_ahead->ready) {
      g_awaited = true;
      return {nullptr, true};
    }
    if (!g_ahead->atlas || !fonts.same_sources(g_ahead->built)) {
      g_ahead = nullptr;
      return {};
    }
  }
  ++g_taken;
  return {std::exchange(g_ahead, nullptr), false};
}

}  // namespace

void build_first_fonts_ahead(std::string_view language, float pixels_per_point,
                             folium_engine::jobs::Jobs::Starter starter) {
  const std::string code(i18n::Lang::from_pref(language).code());
  auto ahead = std::make_shared<Ahead>();
  ahead->ppp = pixels_per_point;
  // As `install_language_fonts` asks on a context's first frame; the definitions, which
  // read the system's fonts, are made on the build's thread.
  const int kind = script_kind(code);
  ahead->asked.installed_kind = kind;
  ahead->asked.installed_language = code;
  ahead->asked.need_catalogue(code);
  auto build = [ahead, kind, pixels_per_point](const folium_engine::jobs::Token&) {
    // The window's thread counts its own allocations in its context meanwhile.
    loom_ui::gui::UncountedAllocations uncounted;
    InterfaceFonts fonts = ahead->asked;
    loom_ui::gui::OwnAtlas atlas;
    try {
      fonts.set_definitions(installed_font_definitions(kind));
      atlas = loom_ui::gui::make_atlas();
      fonts.prepare(*atlas, pixels_per_point);
    } catch (...) {
      // Out of memory on the way: the context builds its own.
      atlas.reset();
    }
    // What the build used and let go (the rasteriser's buffers, the glyph index before it
    // was shortened) lies in this thread's own part of the heap, which nothing else here
    // would use again: it goes back to the system.
    folium_platform::give_back_free_memory();
    std::function<void()> on_ready;
    {
      std::lock_guard lock(ahead->mutex);
      if (atlas) ahead->built = std::move(fonts);
      ahead->atlas = std::move(atlas);
      ahead->ready = true;
      on_ready = std::move(ahead->on_ready);
    }
    if (on_ready) on_ready();
    return true;
  };
  {
    std::lock_guard lock(g_ahead_lock);
    g_ahead = ahead;
  }
  if (starter) {
    (void)starter([build]() mutable { build(folium_engine::jobs::Token()); });
  } else if (!ahead_jobs().submit("first fonts", std::move(build))) {
    std::lock_guard lock(g_ahead_lock);
    g_ahead = nullptr;
  }
}

void end_first_fonts_ahead(std::chrono::milliseconds deadline) {
  (void)ahead_jobs().shutdown(deadline);
  std::lock_guard lock(g_ahead_lock);
  g_ahead = nullptr;
}

bool first_fonts_awaited() { return g_awaited.load(); }

void when_first_fonts_ready(std::function<void()> ready) {
  if (!ready) return;
  {
    std::lock_guard lock(g_ahead_lock);
    if (g_ahead) {
      std::lock_guard built(g_ahead->mutex);
      if (!g_ahead->ready) {
        g_ahead->on_ready = std::move(ready);
        return;
      }
    }
  }
  ready();
}

std::size_t first_fonts_taken() { return g_taken.load(); }

InterfaceFonts& interface_fonts(Context& ctx) {
  auto& slot = ctx.memory<std::shared_ptr<InterfaceFonts>>(kFontsSlot);
  if (!slot) {
    slot = std::make_shared<InterfaceFonts>();
    slot->set_definitions(installed_font_definitions(0));
  }
  return *slot;
}

bool install_language_fonts(Context& ctx, std::string_view language) {
  InterfaceFonts& fonts = interface_fonts(ctx);
  const int kind = script_kind(language);
  const bool install = kind != fonts.installed_kind;
  if (install) {
    fonts.set_definitions(installed_font_definitions(kind));
    fonts.installed_kind = kind;
  }
  // The atlas holds the characters the interface's own texts use from the build that
  // first draws them: their script's blocks, and for the large Chinese and Japanese
  // faces the characters themselves (the rest come when text met while drawing has them).
  if (language != fonts.installed_language) {
    fonts.installed_language = std::string(language);
    fonts.need_catalogue(language);
  }
  return install;
}

bool prepare_fonts(Context& ctx, float ppp) {
  InterfaceFonts& fonts = interface_fonts(ctx);
  fonts.set_gamma(style(ctx).visuals.text_gamma);
  return loom_ui::gui::rebuild_atlas(
      ctx, [&](loom_ui::gui::FontAtlas& atlas) -> std::optional<loom_ui::gui::FontSetup> {
        if (!(ppp > 0) || !std::isfinite(ppp)) ppp = 1;
        if (!fonts.dirty(ppp)) return std::nullopt;
        const AheadTaken taken = take_ahead(fonts, ppp);
        if (taken.wait) return std::nullopt;
        if (const auto& ahead = taken.ahead) {
          std::lock_guard lock(ahead->mutex);
          loom_ui::gui::swap_atlases(atlas, *ahead->atlas);
          fonts.take_built(std::move(ahead->built), atlas);
        } else if (!fonts.prepare(atlas, ppp)) {
          return std::nullopt;
        }
        return loom_ui::gui::FontSetup{fonts.font(style(ctx).text_styles.at(TextStyle::Body)),
                                       1.0f / fonts.pixels_per_point()};
      });
}

Vec2 text_size(Context& ctx, const FontId& id, std::string_view text) {
  InterfaceFonts& fonts = interface_fonts(ctx);
  loom_ui::gui::Font* f = fonts.font(id);
  if (f == nullptr || text.empty()) return {0, text.empty() ? 0 : id.size};
  // Measured as drawn: joined Arabic letters are other glyphs than the letters typed.
  const bidi::Shown glyphs = bidi::glyph_order(text);
  const std::string_view g = glyphs.view();
  fonts.note_missing(f, g);
  float ppp = fonts.pixels_per_point();
  const Vec2 s = loom_ui::gui::text_extent(*f, id.size * ppp, g);
  return {s.x / ppp, s.y / ppp};
}

void paint_text(loom_ui::gui::Ui& ui, Vec2 pos, const FontId& id, Color color,
                std::string_view text) {
  paint_text_scaled(ui, pos, id, id.size, color, text);
}

void paint_text_scaled(loom_ui::gui::Ui& ui, Vec2 pos, const FontId& id, float size, Color color,
                       std::string_view text) {
  if (text.empty()) return;
  InterfaceFonts& fonts = interface_fonts(ui.ctx());
  loom_ui::gui::Font* f = fonts.font(id);
  if (f == nullptr) return;
  // No shaper runs here: right-to-left words, which arrive in logical order, have their
  // Arabic letters joined into presentation forms and are laid down glyph by glyph from
  // the right.
  const bidi::Shown glyphs = bidi::glyph_order(text);
  const std::string_view g = glyphs.view();
  fonts.note_missing(f, g);
  ui.painter().text(f, size, pos, color, g);
}

}  // namespace folium_ui::theme
