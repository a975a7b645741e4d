// Unused XObject entries: a reachability walk that counts references, the places where a
// page's own XObject dictionary lives, then a search of every reachable stream for the
// candidate names. Any stream that cannot be searched with certainty stops it all.

#include "folium/optimize/unused.hpp"

#include "folium/cos/names.hpp"
#include "named.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace folium_optimize::unused {
namespace {

using namespace folium_cos::names;
using folium_optimize::detail::named;

// Which object must be rewritten to drop an entry: the XObject dictionary itself, a Resources
// dictionary holding it in place, or a page holding both in place. remove() steps down from that
// object accordingly.
enum class PlaceKind : std::uint8_t { Dictionary, Resources, Page };

// Equality covers both fields, so candidates() can recognise a place it has already taken, for
// instance when a page is listed twice.
struct Place {
  PlaceKind kind = PlaceKind::Dictionary;
  ObjRef ref;
  friend bool operator==(const Place&, const Place&) = default;
};

struct PlaceHash {
  std::size_t operator()(const Place& p) const noexcept {
    return std::hash<ObjRef>{}(p.ref) * 3 + static_cast<std::size_t>(p.kind);
  }
};

// The reference counts and the numbers met other than as pictures.
struct Graph {
  // References met per object number, repeats included; the keys double as the list of reachable
  // objects that search() goes through.
  std::unordered_map<std::uint32_t, std::size_t> counts;
  // Numbers referenced at least once from outside a picture position; verdict() never skips such a
  // stream as pixels.
  std::unordered_set<std::uint32_t> non_graphic;
};

// Classifies a value by the key it hangs under. Keys inside an XObject dictionary are arbitrary
// resource names, so that test comes first: an entry there called Mask or XObject is still just a
// graphic.
Use use_of_key(Use dict_use, std::string_view key) {
  if (dict_use == Use::XObjects) return Use::Graphic;
  if (key == "Mask" || key == "SMask" || key == "Image" || key == "Thumb") return Use::Graphic;
  if (key == "XObject") return Use::XObjects;
  return Use::Other;
}

// Walks depth first from the trailer with an explicit stack, so deep nesting does not deepen the
// call stack. Each reference is counted, but its target is expanded only the first time, which
// ends the walk on cycles such as a page and its Parent.
Graph graph(const Document& doc) {
  Graph g;
  // Held objects keep the values the worklist points into alive.
  std::vector<folium_cos::document::SharedObject> held;
  std::vector<std::pair<const Object*, Use>> work;
  const auto expand = [&](const Object& o, Use use) {
    if (const Array* a = o.as_array()) {
      for (const Object& e : *a) work.emplace_back(&e, use);
    } else if (const Dict* d = o.dict_view()) {
      for (const auto& [key, value] : *d) work.emplace_back(&value, use_of_key(use, key));
    }
  };
  for (auto it = doc.trailer.iter().rbegin(); it != doc.trailer.iter().rend(); ++it)
    work.emplace_back(&it->second, Use::Other);
  while (!work.empty()) {
    const auto [at, use] = work.back();
    work.pop_back();
    if (const auto ref = at->as_ref()) {
      // Recorded before the repeat check below, so a non-graphic reference to an object already
      // expanded still counts.
      if (use != Use::Graphic) g.non_graphic.insert(ref->num);
      if (g.counts[ref->num]++ != 0) continue;
      held.push_back(doc.get(ref->num));
      expand(*held.back(), use);
      continue;
    }
    expand(*at, use);
  }
  return g;
}

// Each place is paired with its own form and picture names; names is the union over all places,
// and longest, in bytes, bounds the buffer in scan_names().
struct Candidates {
  std::vector<std::pair<Place, std::vector<std::string>>> places;
  std::unordered_set<std::string> names;
  std::size_t longest = 0;
};

std::size_t count_of(const Graph& g, std::uint32_t num) {
  const auto it = g.counts.find(num);
  return it == g.counts.end() ? 0 : it->second;
}

// The dictionary `entry` holds when this page alone has it: written in place, or behind a
// reference made once in the whole file, which then becomes `place` (a `kind` place) and
// stays alive in `held`. Null for a shared dictionary or for anything else.
const Dict* owned_dict(const Document& doc, const Graph& g, const Object& entry, PlaceKind kind,
                       Place& place, folium_cos::document::SharedObject& held) {
  const auto ref = entry.as_ref();
  if (!ref) return entry.as_dict();
  // With a second reference, an edit here would also change what another holder sees.
  if (count_of(g, ref->num) != 1) return nullptr;
  held = doc.get(ref->num);
  place = {kind, *ref};
  return held->dict_view();
}

// Follows Resources and then XObject, with place moving to the last object reached by reference.
// If page 5 refers to resources 8, which hold XObject in place, the place is object 8 of kind
// Resources; if XObject is itself a reference to 9, it is object 9 of kind Dictionary. Pages
// without a Resources entry of their own are passed over.
Candidates candidates(const Document& doc, std::span<const ObjRef> pages, const Graph& g) {
  Candidates out;
  std::unordered_set<Place, PlaceHash> taken;
  for (const ObjRef& page : pages) {
    const auto page_held = doc.get(page.num);
    const Dict* p = page_held->dict_view();
    if (!p || !named(*p, "Type", "Page") || p->contains("Kids")) continue;
    const Object* res = p->get("Resources");
    if (!res) continue;
    folium_cos::document::SharedObject res_held;
    Place place{PlaceKind::Page, page};
    const Dict* resources = owned_dict(doc, g, *res, PlaceKind::Resources, place, res_held);
    if (!resources) continue;
    const Object* x = resources->get("XObject");
    if (!x) continue;
    folium_cos::document::SharedObject x_held;
    const Dict* xobjects = owned_dict(doc, g, *x, PlaceKind::Dictionary, place, x_held);
    if (!xobjects || !taken.insert(place).second) continue;
    std::vector<std::string> names;
    for (const auto& [key, value] : *xobjects) {
      const auto target = doc.resolve(value);
      const Stream* s = target->as_stream();
      if (s && (named(s->dict, "Subtype", "Form") || named(s->dict, "Subtype", "Image")))
        names.push_back(key);
    }
    if (names.empty()) continue;
    for (const auto& n : names) {
      out.names.insert(n);
      out.longest = std::max(out.longest, n.size());
    }
    out.places.emplace_back(place, std::move(names));
  }
  return out;
}

bool is_delimiter(std::uint8_t b) {
  switch (b) {
    case 0: case '\t': case '\n': case '\f': case '\r': case ' ': case '%': case '(': case ')':
    case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

int hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// Collects each candidate that follows a slash, even inside strings, comments or sample data; a
// chance match only keeps an entry that could have gone. A slash ends one name and is read again
// as the start of the next, so /A/B gives A and B.
void scan_names(std::span<const std::uint8_t> data, const Candidates& c,
                std::unordered_set<std::string>& used) {
  std::string name;
  std::size_t i = 0;
  while (i < data.size()) {
    if (data[i] != '/') {
      ++i;
      continue;
    }
    ++i;
    name.clear();
    bool too_long = false;
    while (i < data.size() && !is_delimiter(data[i])) {
      std::uint8_t byte = data[i];
      // An escape needs two hex digits: /Im#31 reads as Im1, while any other # stays a literal
      // byte. The decoded byte is not tested as a delimiter, so #2F puts a slash into the name.
      if (byte == '#' && i + 2 < data.size() && hex_value(data[i + 1]) >= 0 && hex_value(data[i + 2]) >= 0) {
        byte = static_cast<std::uint8_t>(hex_value(data[i + 1]) * 16 + hex_value(data[i + 2]));
        i += 3;
      } else {
        ++i;
      }
      // Without the flag a cut-off name could match: if the longest candidate has 3 bytes, /Im10
      // would be stored as Im1.
      if (name.size() < c.longest)
        name.push_back(static_cast<char>(byte));
      else
        too_long = true;
    }
    if (!too_long && c.names.contains(name)) used.insert(name);
  }
}

bool image_codec(std::string_view f) {
  return f == "DCTDecode" || f == "DCT" || f == "JPXDecode" || f == "JBIG2Decode" ||
         f == "CCITTFaxDecode" || f == "CCF";
}

// Parameters such as Predictor 12 and Columns 4 pass, as does an empty dictionary; a name, boolean
// or reference does not.
bool integer_dict(const Dict& d) {
  return std::all_of(d.begin(), d.end(), [](const auto& e) {
    return e.second.kind() == Object::Kind::Integer;
  });
}

// Skip passes over one stream, while GiveUp abandons the whole search, so that no entry is removed
// anywhere.
enum class Verdict : std::uint8_t { Search, Skip, GiveUp };

// Whether the stream's data can be searched, is pixels to pass over, or defeats the search.
Verdict verdict(const Stream& s, std::uint32_t num, bool encrypted, bool metadata_clear,
                const Graph& g) {
  const auto type = s.dict.name("Type");
  if (encrypted && type && (*type == "XRef" || (*type == "Metadata" && metadata_clear)))
    return Verdict::GiveUp;
  // F places the data in an external file, and DP is a short name for DecodeParms that the checks
  // below do not read.
  if (s.dict.contains("F") || s.dict.contains("DP")) return Verdict::GiveUp;
  const Object* filter = s.dict.get("Filter");
  const Object* parms = s.dict.get("DecodeParms");
  if ((filter && filter->as_ref()) || (parms && parms->as_ref())) return Verdict::GiveUp;
  std::vector<std::string_view> filters;
  if (filter) {
    if (const auto n = filter->as_name()) {
      filters.push_back(*n);
    } else if (const Array* a = filter->as_array()) {
      for (const Object& e : *a) {
        const auto n = e.as_name();
        if (!n) return Verdict::GiveUp;
        filters.push_back(*n);
      }
    } else {
      return Verdict::GiveUp;
    }
  }
  if (std::find(filters.begin(), filters.end(), "Crypt") != filters.end()) return Verdict::GiveUp;
  if (std::any_of(filters.begin(), filters.end(), image_codec)) {
    // Subtype alone is not enough: if the stream is also referenced from a non-graphic position,
    // its data may serve as something other than pixels.
    const bool picture = named(s.dict, "Subtype", "Image") && !g.non_graphic.contains(num);
    return picture ? Verdict::Skip : Verdict::GiveUp;
  }
  if (parms) {
    if (parms->is_null() || parms->as_dict()) {
      // A single parameter value, even null, is accepted only beside exactly one filter; an array
      // must match the filters in length.
      if (filters.size() != 1) return Verdict::GiveUp;
      if (parms->as_dict() && !integer_dict(*parms->as_dict())) return Verdict::GiveUp;
    } else if (const Array* a = parms->as_array()) {
      if (a->size() != filters.size()) return Verdict::GiveUp;
      for (const Object& e : *a) {
        if (e.is_null()) continue;
        if (!e.as_dict() || !integer_dict(*e.as_dict())) return Verdict::GiveUp;
      }
    } else {
      return Verdict::GiveUp;
    }
  }
  return Verdict::Search;
}

// The candidate names some stream mentions; nothing when the search gave up.
std::expected<std::optional<std::unordered_set<std::string>>, OptimizeError> search(
    const Document& doc, const Graph& g, const Candidates& c, const Progress& progress) {
  const Object* encrypt = doc.trailer.get("Encrypt");
  const bool encrypted = encrypt != nullptr;
  bool metadata_clear = false;
  if (encrypt) {
    const auto held = doc.resolve(*encrypt);
    const Dict* e = held->dict_view();
    const Object* em = e ? e->get("EncryptMetadata") : nullptr;
    metadata_clear = em && em->as_bool() == false;
  }
  std::unordered_set<std::string> used;
  std::uint64_t total = 0;
  std::uint64_t mark = PROGRESS_STEP;
  std::vector<std::uint32_t> numbers;
  numbers.reserve(g.counts.size());
  for (const auto& [num, n] : g.counts) numbers.push_back(num);
  // The hash map has no fixed order; sorting makes the order of decoding, and so the point where a
  // limit strikes, repeatable.
  std::sort(numbers.begin(), numbers.end());
  for (const std::uint32_t num : numbers) {
    // Only names from c.names enter used, so equal sizes mean that every candidate is mentioned
    // and nothing is left to remove.
    if (used.size() >= c.names.size()) return std::nullopt;
    const auto held = doc.get(num);
    const Stream* s = held->as_stream();
    if (!s) continue;
    const Verdict v = verdict(*s, num, encrypted, metadata_clear, g);
    if (v == Verdict::GiveUp) return std::nullopt;
    if (v == Verdict::Skip) continue;
    auto data = s->decoded_strict();
    if (!data) return std::nullopt;
    total += data->size();
    if (total > MAX_TOTAL_DECODED) return std::nullopt;
    if (total >= mark) {
      if (!progress(Stage::cleanup())) return std::unexpected(OptimizeError::cancelled());
      // Counted from the current total, so one huge stream causes a single progress call, not one
      // for each step it passed.
      mark = total + PROGRESS_STEP;
    }
    scan_names(*data, c, used);
  }
  if (used.size() >= c.names.size()) return std::nullopt;
  return used;
}

// Edits a copy of each place's object and stores it back under the same number. A used name is
// kept in every place, because the search does not record which page a mention belongs to.
std::expected<std::size_t, OptimizeError> remove(Document& doc, const Candidates& c,
                                                 const std::unordered_set<std::string>& used) {
  std::size_t removed = 0;
  for (const auto& [place, names] : c.places) {
    std::vector<std::string_view> unused;
    for (const auto& n : names)
      if (!used.contains(n)) unused.push_back(n);
    if (unused.empty()) continue;
    Object copy = *doc.get(place.ref.num);
    Dict* d = copy.dict_view_mut();
    if (!d) return std::unexpected(OptimizeError(folium_cos::CosError::not_dictionary(place.ref)));
    Dict* xobjects = d;
    if (place.kind != PlaceKind::Dictionary) {
      if (place.kind == PlaceKind::Page) {
        Object* res = d->get_mut("Resources");
        d = res ? res->as_dict_mut() : nullptr;
        if (!d) continue;
      }
      Object* x = d->get_mut("XObject");
      xobjects = x ? x->as_dict_mut() : nullptr;
      if (!xobjects) continue;
    }
    for (const std::string_view n : unused) xobjects->remove(n);
    doc.set(place.ref.num, place.ref.gen, std::move(copy));
    // Dictionary entries are counted, not streams: one picture listed under two unused names adds
    // 2.
    removed += unused.size();
  }
  return removed;
}

}  // namespace

// The walk, the candidates and the search only read the document, and remove() runs last, so a
// cancelled or abandoned search changes nothing. Abandoning gives 0, the same as finding nothing
// to remove; cancelling gives an error.
std::expected<std::size_t, OptimizeError> remove_unused(Document& doc,
                                                        std::span<const ObjRef> pages,
                                                        const Progress& progress) {
  const Graph g = graph(doc);
  const Candidates c = candidates(doc, pages, g);
  if (c.names.empty()) return 0;
  auto used = search(doc, g, c, progress);
  if (!used) return std::unexpected(used.error());
  if (!*used) return 0;
  return remove(doc, c, **used);
}

}  // namespace folium_optimize::unused
