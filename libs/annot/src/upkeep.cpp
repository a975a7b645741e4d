// Appearance upkeep after edits, and the appearances made for display.

#include "folium/annot/upkeep.hpp"
#include "objects.hpp"

#include <cmath>
#include <limits>
#include <random>

#include "folium/annot/appearance.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_annot {
namespace {

using detail::dict_of;

// Whether the first /AP, resolved, is a dictionary with an /N entry.
bool has_normal_appearance(const Document& doc, const Dict& annot) {
  const Object* ap = annot.get("AP");
  if (!ap) return false;
  const auto resolved = doc.resolve(*ap);
  const Dict* d = dict_of(*resolved);
  return d && d->contains("N");
}

// The refusal of a redraw that would show `c` as "?".
std::string undrawable_message(const appearance::Undrawable& u) {
  // The font library's sentence gives the character in its escaped form and code point;
  // what follows its "where" part is said differently here.
  std::string core = folium_fonts::undrawable_message(u.character, u.words);
  if (const auto cut = core.rfind("; only"); cut != std::string::npos) core.resize(cut);
  return "Folium can't redraw this comment: " + core +
         ", which would then show as ? (the comment was left as it is)";
}

std::uint64_t fresh_seed() {
  static thread_local std::mt19937_64 source{std::random_device{}()};
  return source();
}

}  // namespace

std::expected<void, AnnotError> set_appearance(Document& doc, ObjRef ref) {
  const Dict dict = annot_dict(doc, ref);
  if (has_normal_appearance(doc, dict) && !folium_fonts::undrawn_mark(dict)) {
    if (const auto u = appearance::undrawable_text(dict))
      return std::unexpected(AnnotError::undrawable(undrawable_message(*u)));
  }
  return draw_appearance(doc, ref);
}

std::expected<void, AnnotError> draw_appearance(Document& doc, ObjRef ref) {
  const Dict dict = annot_dict(doc, ref);
  std::string subtype;
  if (const auto s = dict.name("Subtype")) subtype = folium_cos::utf8::lossy_utf8(*s);
  auto stream = build_appearance(doc, dict);
  if (!stream) return std::unexpected(AnnotError::not_restylable(std::move(subtype)));
  return apply_appearance(doc, ref, dict, std::move(*stream));
}

std::optional<Stream> build_appearance(const Document& doc, const Dict& annot) {
  auto stream = appearance::build(annot);
  if (!stream) return std::nullopt;
  const Object* image = annot.get("FLPictureImage");
  if (image && image->as_bool() == std::optional<bool>(true)) {
    if (const Object* ap = annot.get("AP")) {
      const auto resolved = doc.resolve(*ap);
      if (const Dict* d = dict_of(*resolved)) {
        if (const Object* normal = d->get("N")) {
          const auto old = doc.resolve(*normal);
          if (const auto* s = old->as_stream()) {
            if (const Object* matrix = s->dict.get("Matrix")) stream->dict.set("Matrix", *matrix);
          }
        }
      }
    }
  }
  return stream;
}

std::expected<void, AnnotError> apply_appearance(Document& doc, ObjRef ref, const Dict& annot,
                                                 Stream stream) {
  const auto undrawn = appearance::undrawable_text(annot);
  const ObjRef made = doc.add(Object(std::move(stream)));
  Dict ap;
  if (const Object* old = annot.get("AP")) {
    const auto resolved = doc.resolve(*old);
    if (const Dict* d = dict_of(*resolved)) ap = *d;
  }
  ap.remove("D");
  ap.remove("R");
  ap.set("N", Object(made));
  const auto stored = doc.update_dict(ref.num, ref.gen, [&](Dict& d) {
    d.set("AP", Object(std::move(ap)));
    d.remove("AS");
    folium_fonts::set_undrawn_mark(d, undrawn ? std::optional(undrawn->character) : std::nullopt);
  });
  if (!stored) return std::unexpected(AnnotError::cos_error(stored.error()));
  return {};
}

std::size_t AppearanceCache::Hash::operator()(const ObjRef& r) const noexcept {
  // A keyed mix, so that a file can't choose numbers that all land in one bucket.
  std::uint64_t x = ((std::uint64_t{r.num} << 16) | r.gen) ^ seed;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}

AppearanceCache::AppearanceCache() : map(0, Hash{fresh_seed()}) {}

void AppearanceCache::clear() {
  map = std::unordered_map<ObjRef, Stream, Hash>(0, Hash{fresh_seed()});
  bytes = 0;
  hits = 0;
  builds = 0;
}

void AppearanceCache::keep(ObjRef ref, const Stream& stream) {
  if (map.size() >= MAX_ENTRIES) clear();
  const std::uint64_t len = stream.data.size();
  if (len > MAX_BYTES || bytes > MAX_BYTES - len) return;
  bytes += len;
  map.insert_or_assign(ref, stream);
}

std::optional<Document> with_missing_appearances_cached(const Document& doc, AppearanceCache& cache) {
  const auto pages = page_refs(doc);
  if (!pages) return std::nullopt;
  std::optional<Document> copy;
  for (const ObjRef& page : *pages) {
    for (const Object& entry : annots(doc, page)) {
      const auto ref = entry.as_ref();
      if (!ref) continue;
      const Dict dict = annot_dict(doc, *ref);
      const auto subtype = dict.name("Subtype");
      if (!subtype || *subtype == "Link" || *subtype == "Popup" || *subtype == "Widget") continue;
      if (has_normal_appearance(doc, dict)) continue;
      std::optional<Stream> stream;
      if (!cache.map.empty()) {
        if (auto it = cache.map.find(*ref); it != cache.map.end()) {
          ++cache.hits;
          stream = it->second;
        }
      }
      if (!stream) {
        stream = build_appearance(doc, dict);
        if (!stream) continue;
        // Counted after the cap's clear, so that the counts describe the cache as it is.
        if (cache.map.size() >= AppearanceCache::MAX_ENTRIES) cache.clear();
        ++cache.builds;
        cache.keep(*ref, *stream);
      }
      if (!copy) copy = doc.clone();
      (void)apply_appearance(*copy, *ref, dict, std::move(*stream));
    }
  }
  return copy;
}

double border_width_of(const Dict& annot) {
  const Object* bs = annot.get("BS");
  const Dict* d = bs ? dict_of(*bs) : nullptr;
  if (!d) return 1;
  const Object* w = d->get("W");
  if (!w || !(w->kind() == Object::Kind::Integer || w->kind() == Object::Kind::Real)) return 1;
  const double v = *w->as_f64();
  return std::isnan(v) || v < 0 ? 0.0 : v;
}

std::optional<std::vector<LineEnding>> line_endings_of(const Dict& annot) {
  const auto subtype = annot.name("Subtype");
  if (!subtype) return std::nullopt;
  const auto parse = [](const Object& o) -> std::optional<LineEnding> {
    const auto name = o.as_name();
    if (!name || !folium_cos::utf8::valid_utf8(*name)) return std::nullopt;
    return LineEnding::parse(*name);
  };
  if (*subtype == "Line" || *subtype == "PolyLine") {
    const Object* le = annot.get("LE");
    if (!le) return std::vector<LineEnding>{LineEnding::None, LineEnding::None};
    const Array* arr = le->as_array();
    if (!arr || arr->size() != 2) return std::nullopt;
    const auto a = parse((*arr)[0]);
    const auto b = parse((*arr)[1]);
    if (!a || !b) return std::nullopt;
    return std::vector<LineEnding>{*a, *b};
  }
  if (*subtype == "FreeText" && annot.contains("CL")) {
    const Object* le = annot.get("LE");
    if (!le || !le->as_name()) return std::vector<LineEnding>{LineEnding::None};
    const auto e = parse(*le);
    if (!e) return std::nullopt;
    return std::vector<LineEnding>{*e};
  }
  return std::nullopt;
}

}  // namespace folium_annot
