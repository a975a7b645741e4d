// Appearance upkeep after edits, and the appearances made for display.

#include "folium/annot/upkeep.hpp"
#include "src/objects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "folium/annot/appearance.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/slot_diff.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_annot {
namespace {

// Whether the first /AP, resolved, is a dictionary with an /N entry.
bool has_normal_appearance(const Document& doc, const Dict& annot) {
  const Object* ap = annot.get("AP");
  if (!ap) return false;
  const auto resolved = doc.resolve(*ap);
  const Dict* d = resolved->dict_view();
  return d && d->contains("N");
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
      return std::unexpected(AnnotError::undrawable(u->words, u->character));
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
      if (const Dict* d = resolved->dict_view()) {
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
    if (const Dict* d = resolved->dict_view()) ap = *d;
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
  map = std::unordered_map<ObjRef, Entry, Hash>(0, Hash{fresh_seed()});
  last.reset();
  bytes = 0;
  hits = 0;
  builds = 0;
}

bool AppearanceCache::keep(ObjRef ref, folium_cos::document::SharedObject source,
                           const Stream& stream) {
  if (map.size() >= MAX_ENTRIES) clear();
  const std::uint64_t len = stream.data.size();
  if (len > MAX_BYTES || bytes > MAX_BYTES - len) return false;
  bytes += len;
  map.insert_or_assign(ref, Entry{std::move(source), stream});
  return true;
}

namespace {

// Whether `now` is the document `then` was when it was shown: the same file read through
// the same index, and every edit the same stored object. The objects are shared and never
// change once stored, and `then` holds on to them, so equal addresses mean equal objects.
bool same_document(const Document& now, const Document& then) {
  if (now.source() != then.source() || !(now.source_identity() == then.source_identity()) ||
      &now.xref() != &then.xref() || now.security != then.security ||
      now.new_security != then.new_security || now.next_number != then.next_number ||
      now.encrypt_num != then.encrypt_num || now.new_encrypt_num != then.new_encrypt_num ||
      now.decode_limit != then.decode_limit || now.header_offset != then.header_offset ||
      now.offset_origin != then.offset_origin || now.version != then.version ||
      now.security_changed != then.security_changed ||
      now.needs_full_rewrite != then.needs_full_rewrite || now.slots.size() != then.slots.size())
    return false;
  for (auto a = now.slots.begin(), b = then.slots.begin(); a != now.slots.end(); ++a, ++b) {
    if (a->first != b->first || !folium_cos::document::same_slot(a->second, b->second))
      return false;
  }
  return now.trailer == then.trailer;
}

}  // namespace

namespace {

// More edited objects than this and the pages are walked in full.
constexpr std::size_t MAX_EDITED = 256;

// The places a walk of `doc` must read, sorted, when `walked` was a walk of a document `doc`
// was edited from: those whose page had an /Annots entry and those of every page `doc` or
// that document edited. Every other page is an object neither edited, read alike from both,
// without /Annots. Nothing when `doc` may read an unedited object otherwise (another file,
// index or decryption) or lists other pages: then every place is read.
std::optional<std::vector<std::size_t>> places_to_walk(
    const Document& doc, const std::vector<ObjRef>& pages,
    const std::optional<AppearanceCache::Walked>& walked) {
  if (!walked) return std::nullopt;
  const Document& over = walked->over;
  if (doc.source() != over.source() || !(doc.source_identity() == over.source_identity()) ||
      &doc.xref() != &over.xref() || doc.security != over.security ||
      doc.encrypt_num != over.encrypt_num || doc.decode_limit != over.decode_limit ||
      doc.header_offset != over.header_offset || doc.offset_origin != over.offset_origin ||
      walked->pages != pages)
    return std::nullopt;
  std::vector<std::uint32_t> edited;
  const bool few =
      folium_cos::document::each_differing_slot(doc.slots, over.slots, [&](std::uint32_t num) {
        edited.push_back(num);
        return edited.size() <= MAX_EDITED;
      });
  if (!few) return std::nullopt;
  std::vector<std::size_t> out = walked->drawing;
  for (const std::uint32_t num : edited) {
    auto read = std::lower_bound(walked->quiet.begin(), walked->quiet.end(),
                                 std::pair<std::uint32_t, std::size_t>{num, 0});
    for (; read != walked->quiet.end() && read->first == num; ++read) out.push_back(read->second);
    if (walked->numbers.empty()) {
      auto it = std::ranges::lower_bound(pages, num, {}, &ObjRef::num);
      for (; it != pages.end() && it->num == num; ++it)
        out.push_back(static_cast<std::size_t>(it - pages.begin()));
      continue;
    }
    auto it = std::lower_bound(walked->numbers.begin(), walked->numbers.end(),
                               std::pair<std::uint32_t, std::size_t>{num, 0});
    for (; it != walked->numbers.end() && it->first == num; ++it) out.push_back(it->second);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

std::optional<Document> with_missing_appearances_cached(const Document& doc, AppearanceCache& cache) {
  if (cache.last && same_document(doc, cache.last->shown)) {
    cache.hits += cache.last->streams;
    return cache.last->copy;
  }
  cache.last.reset();
  auto refs = page_refs(doc);
  if (!refs) return std::nullopt;
  const std::optional<std::vector<std::size_t>> only = places_to_walk(doc, *refs, cache.walked);
  // The walk keeps the page list: one list of a long document's pages, not two.
  AppearanceCache::Walked next{doc.clone(), std::move(*refs), {}, {}, false, {}, {}, {}};
  const std::vector<ObjRef>* pages = &next.pages;
  if (cache.walked && cache.walked->pages == *pages) {
    next.numbers = std::move(cache.walked->numbers);
  } else if (!std::ranges::is_sorted(*pages, {}, &ObjRef::num)) {
    next.numbers.reserve(pages->size());
    for (std::size_t place = 0; place < pages->size(); ++place)
      next.numbers.emplace_back((*pages)[place].num, place);
    std::sort(next.numbers.begin(), next.numbers.end());
  }
  // What the last walk found at the places this one passes over.
  std::vector<std::size_t> annotated_before;
  std::vector<std::pair<std::uint32_t, std::size_t>> quiet_before;
  std::vector<std::size_t> with_widgets_before;
  if (only) {
    annotated_before = std::move(cache.walked->annotated);
    quiet_before = std::move(cache.walked->quiet);
    with_widgets_before = std::move(cache.walked->with_widgets);
  }
  cache.walked.reset();
  static const Dict no_entries;
  std::optional<Document> copy;
  std::uint64_t streams = 0;
  bool all_kept = true;
  // The page list's own dictionaries answer Annots (never inherited) without a look-up of each
  // page's object, a lock or a count taken per page; read by number should the lists differ.
  const auto page_list = folium_model::page_list(doc);
  const bool same_list = page_list->size() == pages->size();
  const auto walk = [&](std::size_t place) {
    const ObjRef ref = (*pages)[place];
    const Object* listed = nullptr;
    std::optional<folium_model::PageObject> by_number;
    if (same_list && (*page_list)[place].reference == ref) {
      listed = (*page_list)[place].dict.get("Annots");
    } else {
      by_number = folium_model::page_object(doc, ref.num);
      listed = by_number->get("Annots");
    }
    if (!listed) return;
    next.annotated.push_back(place);
    // The objects a quiet place was read through; a list behind more than one reference is
    // read by every walk.
    const std::size_t quiet_from = next.quiet.size();
    bool quiet = true;
    if (const auto list = listed->as_ref()) {
      next.quiet.emplace_back(list->num, place);
      quiet = doc.get(list->num)->as_array() != nullptr;
    }
    for (const ObjRef& ref : folium_cos::document::listed_refs(doc, listed)) {
      // Read in place: the comment's dictionary is copied once, into the display copy.
      const auto object = doc.get(ref.num);
      const Dict* found = object->dict_view();
      const Dict& dict = found ? *found : no_entries;
      const auto subtype = dict.name("Subtype");
      if (subtype && *subtype == "Widget" &&
          (next.with_widgets.empty() || next.with_widgets.back() != place))
        next.with_widgets.push_back(place);
      next.quiet.emplace_back(ref.num, place);
      if (!subtype || *subtype == "Link" || *subtype == "Popup" || *subtype == "Widget") continue;
      quiet = false;
      if (has_normal_appearance(doc, dict)) continue;
      std::optional<Stream> stream;
      if (!cache.map.empty()) {
        // A stream drawn from another dictionary than this one is stale and drawn again.
        if (auto it = cache.map.find(ref); it != cache.map.end() &&
                                             (it->second.source == object ||
                                              *it->second.source == *object)) {
          ++cache.hits;
          stream = it->second.stream;
        }
      }
      if (!stream) {
        stream = build_appearance(doc, dict);
        if (!stream) continue;
        // Counted after the cap's clear, so that the counts describe the cache as it is; the
        // streams kept before the clear are gone, so this copy is not kept either.
        if (cache.map.size() >= AppearanceCache::MAX_ENTRIES) {
          cache.clear();
          all_kept = false;
        }
        ++cache.builds;
        if (!cache.keep(ref, object, *stream)) all_kept = false;
      }
      if (!copy) copy = doc.clone();
      if (apply_appearance(*copy, ref, dict, std::move(*stream))) ++streams;
    }
    if (!quiet) {
      next.quiet.resize(quiet_from);
      next.drawing.push_back(place);
    }
  };
  if (only) {
    for (const std::size_t place : *only) walk(place);
    // The quiet places this walk passed over read as the last walk read them.
    const auto passed_over = [&](std::size_t place) {
      return !std::binary_search(only->begin(), only->end(), place);
    };
    for (const std::size_t place : annotated_before)
      if (passed_over(place)) next.annotated.push_back(place);
    for (const auto& entry : quiet_before)
      if (passed_over(entry.second)) next.quiet.push_back(entry);
    for (const std::size_t place : with_widgets_before)
      if (passed_over(place)) next.with_widgets.push_back(place);
    std::sort(next.annotated.begin(), next.annotated.end());
    std::sort(next.with_widgets.begin(), next.with_widgets.end());
  } else {
    for (std::size_t place = 0; place < pages->size(); ++place) walk(place);
  }
  std::sort(next.quiet.begin(), next.quiet.end());
  next.widgets = !next.with_widgets.empty();
  cache.walked = std::move(next);
  if (all_kept) cache.last = AppearanceCache::LastDisplay{doc.clone(), copy, streams};
  return copy;
}

bool may_hold_fields(const Document& doc, const AppearanceCache& cache) {
  if (!cache.walked || cache.walked->widgets || !same_document(doc, cache.walked->over))
    return true;
  const auto root = doc.root();
  if (!root) return true;
  const auto catalog = doc.get(root->num);
  const Dict* dict = catalog->dict_view();
  return !dict || dict->contains("AcroForm");
}

double border_width_of(const Dict& annot) {
  const Object* bs = annot.get("BS");
  const Dict* d = bs ? bs->dict_view() : nullptr;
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
