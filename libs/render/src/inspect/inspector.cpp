// The inspector's lookups: references, names, texts, pages, name trees and
// destinations. Every walk over document-controlled structure is bounded by a depth
// and a visited set, so loops and over-deep trees end quietly.

#include "folium/render/inspect/inspector.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "folium/cos/object.hpp"
#include "src/inspect/text_util.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

namespace {

// Bytes that every decoding of text strings keeps as they are: ASCII without the
// control bytes 0x18..0x1F, which PDFDocEncoding maps to accents. No byte-order mark
// or high byte can occur in them.
bool decodes_to_itself(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 || (b >= 0x18 && b <= 0x1F)) return false;
  }
  return true;
}

}  // namespace

// The scan lets plain ASCII, including an empty string, skip the decoder and come back as a copy;
// one byte outside that set sends the whole string through `to_text`.
std::string text_string(std::string_view bytes) {
  if (decodes_to_itself(bytes)) return std::string(bytes);
  return folium_cos::object::PdfString{std::string(bytes), false}.to_text();
}

// Neither `obj` nor its elements are resolved, so a reference in place of the array gives the zero
// rectangle and a reference among the elements counts as 0. The corners may come in either order:
// [100 200 50 20] gives {50, 20, 100, 200}.
Rect rect4(const Object& obj) {
  const Array* a = obj.as_array();
  if (!a || a->size() != 4) return {0, 0, 0, 0};
  float e[4];
  for (std::size_t i = 0; i < 4; ++i) e[i] = (*a)[i].as_number().value_or(0.0f);
  return {std::fmin(e[0], e[2]), std::fmin(e[1], e[3]), std::fmax(e[0], e[2]),
          std::fmax(e[1], e[3])};
}

Inspector::Inspector(const structure::Structure& source)
    : Inspector(source, source.page_ids()) {}

// Only a pointer to `source` is kept, and `named_dests_` points at objects reached through it, so
// the structure must outlive the inspector. The page index is built before the name lookup because
// each missing catalog entry below returns early.
Inspector::Inspector(const structure::Structure& source, std::vector<ObjId> page_ids)
    : source_(&source), page_ids_(std::move(page_ids)) {
  // With `less_equal` the test passes only for strictly ascending identifiers, so a repeated page
  // also fails it. An empty `page_index_` afterwards tells `last_index_of` that it may search
  // `page_ids_` directly.
  if (!std::is_sorted(page_ids_.begin(), page_ids_.end(), std::less_equal<>())) {
    page_index_.reserve(page_ids_.size());
    for (std::size_t i = 0; i < page_ids_.size(); ++i) page_index_.emplace_back(page_ids_[i], i);
    // By identifier, then place: the last of each run is where the page is listed last.
    std::sort(page_index_.begin(), page_index_.end());
    // Run in reverse, `unique` keeps the highest place of each identifier and packs the kept
    // entries at the back, so the front is erased. Pages [7, 3, 7] sort to (3,1) (7,0) (7,2) and
    // end as (3,1) (7,2).
    const auto kept = std::unique(page_index_.rbegin(), page_index_.rend(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; });
    page_index_.erase(page_index_.begin(), kept.base());
  }
  auto cat = source.catalog();
  if (!cat) return;
  const Object* names = (*cat)->get("Names");
  if (!names) return;
  const Dict* names_dict = dict(*names);
  if (!names_dict) return;
  const Object* dests = names_dict->get("Dests");
  if (!dests) return;
  const Dict* root = dict(*dests);
  if (!root) return;
  VisitedDicts visited;
  name_tree_raw(*root, visited, 0, named_dests_);
}

// A reference that can't be followed comes back as itself. Callers then find neither a name, a
// string nor an array in it and treat it like an entry of the wrong type. The result may be `obj`
// itself, so it must not outlive `obj`.
const Object& Inspector::resolve(const Object& obj) const {
  // Most entries are direct values: nothing to follow.
  if (!obj.as_ref()) return obj;
  auto followed = source_->dereference(obj);
  return followed ? *followed->object : obj;
}

const Dict* Inspector::dict(const Object& obj) const { return resolve(obj).dict_view(); }

std::optional<std::string> Inspector::name(const Dict& d, std::string_view key) const {
  const Object* entry = d.get(key);
  if (!entry) return std::nullopt;
  const Object& r = resolve(*entry);
  if (const auto* n = r.as_name()) return detail::utf8_lossy(n->bytes);
  return std::nullopt;
}

// Accepts a name or a string. Text that is empty after trimming counts as absent, so callers need
// only one fallback.
std::optional<std::string> Inspector::text(const Dict& d, std::string_view key) const {
  const Object* entry = d.get(key);
  if (!entry) return std::nullopt;
  const Object& r = resolve(*entry);
  std::string decoded;
  if (const auto* n = r.as_name()) {
    decoded = detail::utf8_lossy(n->bytes);
  } else if (const auto* s = r.as_string()) {
    decoded = text_string(s->bytes);
  } else {
    return std::nullopt;
  }
  std::string_view t = detail::trim_text(decoded);
  if (t.empty()) return std::nullopt;
  if (t.size() == decoded.size()) return decoded;
  // `t` is a view into `decoded`, so the trimmed part has to be copied out before `decoded` goes
  // away.
  return std::string(t);
}

// Both branches are binary searches and agree on duplicates: the strictly ascending list has none,
// and the index holds just the last place of each page.
std::optional<std::size_t> Inspector::last_index_of(ObjId id) const {
  if (page_index_.empty()) {
    // Ascending, each page once.
    const auto it = std::lower_bound(page_ids_.begin(), page_ids_.end(), id);
    if (it == page_ids_.end() || *it != id) return std::nullopt;
    return static_cast<std::size_t>(it - page_ids_.begin());
  }
  const auto it = std::lower_bound(page_index_.begin(), page_index_.end(), id,
                                   [](const auto& entry, ObjId v) { return entry.first < v; });
  if (it == page_index_.end() || it->first != id) return std::nullopt;
  return it->second;
}

// The object is not resolved, because the reference itself identifies the page. An integer is
// taken as a zero-based index without comparing it with the page count; `page_in_range` adds that
// check.
std::optional<std::size_t> Inspector::page_of(const Object& obj) const {
  if (const ObjId* ref = obj.as_ref()) return last_index_of(*ref);
  if (const auto* i = obj.as_int(); i && *i >= 0) {
    // Matters where `size_t` is narrower than 64 bits: the cast below would otherwise cut a huge
    // number down to some valid-looking page.
    if (static_cast<std::uint64_t>(*i) > SIZE_MAX) return std::nullopt;
    return static_cast<std::size_t>(*i);
  }
  return std::nullopt;
}

std::optional<std::size_t> Inspector::page_in_range(const Object& obj) const {
  auto page = page_of(obj);
  if (page && *page < page_ids_.size()) return page;
  return std::nullopt;
}

// Collects keys as raw bytes, so that `dest` can look up a name exactly as the document spells it.
// Values are stored unresolved, as pointers into the tree's arrays.
void Inspector::name_tree_raw(const Dict& node, VisitedDicts& visited, std::uint32_t depth,
                              std::unordered_map<std::string, const Object*>& out) const {
  // The depth is tested first, so a node met too deep is not marked visited and can still be read
  // through a shorter path.
  if (depth > MAX_NAME_TREE_DEPTH || !visited.insert(&node).second) return;
  if (const Object* names = node.get("Names")) {
    if (const Array* list = resolve(*names).as_array()) {
      // Keys and values alternate; a last key without a value is dropped, so five elements give
      // two pairs.
      for (std::size_t i = 0; i + 1 < list->size(); i += 2) {
        const Object& key = resolve((*list)[i]);
        const std::string* bytes = nullptr;
        if (const auto* s = key.as_string()) bytes = &s->bytes;
        if (const auto* n = key.as_name()) bytes = &n->bytes;
        // `emplace` keeps the first value for a repeated key. A node's own names therefore win
        // over those of its kids, and earlier kids win over later ones.
        if (bytes) out.emplace(*bytes, &(*list)[i + 1]);
      }
    }
  }
  if (const Object* kids = node.get("Kids")) {
    if (const Array* list = resolve(*kids).as_array()) {
      for (const Object& kid : *list) {
        if (const Dict* d = dict(kid)) name_tree_raw(*d, visited, depth + 1, out);
      }
    }
  }
}

// Unlike `name_tree_raw`, this keeps duplicates and document order and decodes the keys. The
// caller owns `visited`: a node already in it gives an empty list, so a second walk of the same
// tree needs a fresh set.
std::vector<std::pair<std::string, const Object*>> Inspector::name_tree(const Dict& node,
                                                                        VisitedDicts& visited,
                                                                        std::uint32_t depth) const {
  std::vector<std::pair<std::string, const Object*>> out;
  if (depth > MAX_NAME_TREE_DEPTH || !visited.insert(&node).second) return out;
  if (const Object* names = node.get("Names")) {
    if (const Array* list = resolve(*names).as_array()) {
      for (std::size_t i = 0; i + 1 < list->size(); i += 2) {
        const Object& key = resolve((*list)[i]);
        const auto* s = key.as_string();
        // A key that is not a string, even a name, gives an empty text, but its value is still
        // listed.
        out.emplace_back(s ? text_string(s->bytes) : std::string(), &(*list)[i + 1]);
      }
    }
  }
  if (const Object* kids = node.get("Kids")) {
    if (const Array* list = resolve(*kids).as_array()) {
      for (const Object& kid : *list) {
        if (const Dict* d = dict(kid)) {
          auto sub = name_tree(*d, visited, depth + 1);
          out.insert(out.end(), std::make_move_iterator(sub.begin()),
                     std::make_move_iterator(sub.end()));
        }
      }
    }
  }
  return out;
}

// Each name lookup and each /D step adds one to `depth`, so a name that leads back to itself ends
// at the limit. The page may lie past the last one when the array gives it as an integer, so
// callers must check the range.
std::optional<std::pair<std::size_t, DestView>> Inspector::dest(const Object& obj,
                                                                std::uint32_t depth) const {
  if (depth > MAX_DEST_DEPTH) return std::nullopt;
  const Object& r = resolve(obj);

  const std::string* named = nullptr;
  if (const auto* s = r.as_string()) named = &s->bytes;
  if (const auto* n = r.as_name()) named = &n->bytes;
  if (named) {
    auto cat = source_->catalog();
    if (!cat) return std::nullopt;
    if (!named_dests_.empty()) {
      if (auto it = named_dests_.find(*named); it != named_dests_.end()) {
        // A hit in the name tree is final: if its value gives no destination, the catalog's own
        // /Dests is not tried.
        return dest(*it->second, depth + 1);
      }
    }
    const Object* dests = (*cat)->get("Dests");
    if (!dests) return std::nullopt;
    const Dict* d = dict(*dests);
    if (!d) return std::nullopt;
    const Object* entry = d->get(*named);
    if (!entry) return std::nullopt;
    return dest(*entry, depth + 1);
  }

  if (const Array* a = r.as_array()) {
    if (a->empty()) return std::nullopt;
    // The first element is passed unresolved, since `page_of` needs the reference and not the page
    // dictionary behind it.
    auto page = page_of((*a)[0]);
    if (!page) return std::nullopt;
    if (a->size() == 1) return std::pair{*page, DestView::from_operands(std::nullopt, {})};
    std::optional<std::string_view> kind;
    if (const auto* n = resolve((*a)[1]).as_name()) kind = n->bytes;
    std::vector<std::optional<float>> operands;
    // At most four operands are read. One that is not a number stays as an empty slot, so the
    // later ones keep their positions: [page /XYZ null 700 0] gives {none, 700, 0}.
    for (std::size_t i = 2; i < a->size() && i < 6; ++i)
      operands.push_back(resolve((*a)[i]).as_number());
    return std::pair{*page, DestView::from_operands(kind, operands)};
  }

  if (const Dict* d = r.as_dict()) {
    const Object* inner = d->get("D");
    if (!inner) return std::nullopt;
    return dest(*inner, depth + 1);
  }
  return std::nullopt;
}

}  // namespace folium_render::inspect
