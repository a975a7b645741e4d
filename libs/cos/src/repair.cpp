// Rebuilding the cross-reference index of a damaged file from its object headers:
// every "N G obj" in the file, the members of its object streams, and a trailer found
// after a "trailer" keyword, in a cross-reference stream, or made around the catalog.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document_open.hpp"
#include "document_search.hpp"
#include "folium/cos/parser.hpp"

namespace folium_cos::document {

namespace {

struct Candidate {
  std::size_t pos;
  Dict dict;
};

// Cross-reference stream dictionaries carry the trailer keys of files that have no
// "trailer" keyword at all; only objects whose first bytes mention /XRef are parsed.
void xref_stream_candidates(std::span<const std::uint8_t> input,
                            const std::vector<detail::HeaderHit>& hits,
                            std::vector<Candidate>& out) {
  for (std::size_t i = 0; i < hits.size(); ++i) {
    std::size_t pos = hits[i].pos;
    std::size_t window = i + 1 < hits.size() ? hits[i + 1].pos : input.size();
    window = std::min(window, pos + 4096);
    auto stream_kw = detail::find(input, "stream", pos, window);
    if (!detail::find(input, "/XRef", pos, stream_kw.value_or(window))) continue;
    auto parsed = parser::parse_indirect_in(input, bytes::Buffer(), pos,
                                            parser::LengthResolver(parser::no_lengths));
    if (!parsed) continue;
    const object::Stream* s = parsed->object.as_stream();
    if (!s) continue;
    auto type = s->dict.name("Type");
    if (type && *type == "XRef") out.push_back({pos, s->dict});
  }
}

void keyword_candidates(std::span<const std::uint8_t> input, std::vector<Candidate>& out) {
  std::size_t from = 0;
  while (auto at = detail::find(input, "trailer", from)) {
    parser::Lexer lx(input, *at + 7);
    auto obj = lx.object();
    if (obj && obj->as_dict()) out.push_back({*at, *obj->as_dict()});
    from = *at + 1;
  }
}

// The first object of the rebuilt table that is a dictionary of type `type` and that `fits`
// accepts, referenced with the generation it was found under.
template <class Fits>
std::optional<ObjRef> first_of_type(Document& doc, std::string_view type, Fits fits) {
  for (const auto& [num, entry] : doc.xref()) {
    if (entry.kind == XrefEntry::Kind::Free) continue;
    auto obj = doc.try_get(num);
    if (!obj) continue;
    const Dict* d = (*obj)->as_dict();
    if (!d) continue;
    auto found = d->name("Type");
    if (!found || *found != type || !fits(*d)) continue;
    const auto gen = entry.kind == XrefEntry::Kind::InUse ? entry.gen : 0;
    return ObjRef{num, static_cast<std::uint16_t>(gen)};
  }
  return std::nullopt;
}

}  // namespace

bool is_catalog(const Object& obj) {
  const Dict* d = obj.as_dict();
  if (!d) return false;
  auto type = d->name("Type");
  return (type && *type == "Catalog") || d->contains("Pages");
}

bool is_fdf_root(const Object& obj) {
  const Dict* d = obj.as_dict();
  return d && d->contains("FDF");
}

std::expected<void, CosError> Opener::rebuild(const std::optional<CosError>& cause) {
  if (cause)
    doc.note_repair("cross-reference data unreadable (" + cause->message() +
                    "); rebuilding from object headers");
  auto input = data();
  auto hits = detail::rebuild_headers(input);
  if (hits.empty()) return std::unexpected(CosError::syntax("no objects found", 0));

  XrefMap rebuilt;
  for (const auto& h : hits) rebuilt[h.num] = XrefEntry::in_use(h.gen, h.pos);
  set_xref(rebuilt);
  set_revisions({});
  doc.offset_origin = 0;  // rebuilt entries are file positions
  clear_object_cache();

  std::vector<Candidate> candidates;
  keyword_candidates(input, candidates);
  xref_stream_candidates(input, hits, candidates);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.pos < b.pos; });

  // Object streams of an encrypted file can only be read once the file key is known,
  // so the newest trailer naming /Encrypt authenticates before they are indexed.
  std::optional<Object> keyed_id;
  bool keyed = false;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!it->dict.contains("Encrypt")) continue;
    keyed = true;
    if (const Object* id = it->dict.get("ID")) keyed_id = *id;
    Dict saved = doc.trailer;
    doc.trailer = it->dict;
    auto auth = authenticate_trailer();
    doc.trailer = saved;
    if (!auth) return std::unexpected(auth.error());
    break;
  }

  XrefMap completed = rebuilt;
  for (const auto& h : hits) {
    auto obj = doc.try_get(h.num);
    if (!obj) continue;
    const object::Stream* s = (*obj)->as_stream();
    if (!s) continue;
    auto type = s->dict.name("Type");
    if (!type || *type != "ObjStm") continue;
    auto stm = doc.objstm(h.num);
    if (!stm) continue;
    for (std::size_t i = 0; i < (*stm)->entries.size(); ++i) {
      std::uint32_t member = (*stm)->entries[i].first;
      completed.emplace(member, XrefEntry::compressed(h.num, static_cast<std::uint32_t>(i)));
    }
  }
  std::size_t entry_count = completed.size();
  set_xref(std::move(completed));
  clear_object_cache();

  std::optional<Dict> trailer;
  for (const auto& c : candidates) {
    auto root = c.dict.get("Root");
    if (!root) continue;
    if (root->as_dict()) {
      // A catalog written into the trailer itself: numbered once the numbering is known.
      if (is_catalog(*root) || is_fdf_root(*root)) trailer = c.dict;
      continue;
    }
    if (!root->as_ref()) continue;
    // The root must pass the same catalog test as an intact file: a trailer whose /Root
    // names some other dictionary is the damage that brought us here.
    auto obj = doc.try_get(root->as_ref()->num);
    if (obj && (is_catalog(**obj) || is_fdf_root(**obj))) trailer = c.dict;
  }
  unnumbered_root.reset();
  if (trailer) {
    if (const Object* root = trailer->get("Root"); root && root->as_dict() && !is_fdf_root(*root)) {
      unnumbered_root = *root->as_dict();
      unnumbered_note = "the trailer's /Root is a direct dictionary; it is kept as object {}";
    }
  }
  if (!trailer) {
    if (auto found = first_of_type(doc, "Catalog", [](const Dict&) { return true; })) {
      trailer = Dict();
      trailer->set("Root", *found);
    }
  }
  if (!trailer) {
    // No catalog at all, but the pages may be there: the root of a page tree (a /Pages node
    // without a parent) gets a catalog of its own, so the document shows what it holds.
    auto tree = first_of_type(
        doc, "Pages", [](const Dict& d) { return !d.contains("Parent") && d.contains("Kids"); });
    if (tree) {
      Dict catalog;
      catalog.set("Type", Object::name("Catalog"));
      catalog.set("Pages", *tree);
      unnumbered_root = std::move(catalog);
      unnumbered_note =
          "no document catalog found; object {} is a new one over the page tree "
          "in object " +
          std::to_string(tree->num);
      trailer = Dict();
    }
  }
  if (!trailer) return std::unexpected(CosError::syntax("no document catalog found", 0));
  strip_section_keys(*trailer);
  // The trailer chosen may lack /Encrypt while the file was authenticated from another
  // one: keep the dictionary that decrypts it, or the writers would drop the encryption.
  if (doc.security && authenticated_with && !trailer->contains("Encrypt")) {
    trailer->set("Encrypt", *authenticated_with);
  }
  // The same for the /ID whose first string made the key: written with another /ID (or
  // none), the file could no longer be opened with its own password.
  if (doc.security && keyed && authenticated_with && trailer->get("Encrypt") &&
      *trailer->get("Encrypt") == *authenticated_with) {
    if (keyed_id)
      trailer->set("ID", *keyed_id);
    else
      trailer->remove("ID");
  }
  doc.trailer = std::move(*trailer);
  doc.note_repair("rebuilt cross-reference index from " + std::to_string(entry_count) +
                  " object headers");
  return authenticate_trailer();
}

}  // namespace folium_cos::document
