// Comments of a data file placed on a document's pages: replacing namesakes, popups, reply
// links, and the copy of an FDF comment out of its file.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "comments.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/model/pages.hpp"

namespace folium_xfdf {

using folium_cos::CosError;
using folium_cos::object::Array;
using detail::annots_of;
using detail::flags_of;
using detail::page_refs;

namespace {

// A missing /NM and one that is not a string both give nothing, and place() then treats the
// comment as unnamed and replaces nothing.
std::optional<std::string> nm_string(const Document& doc, const Dict& d) {
  const Object* nm = d.get("NM");
  if (!nm) return std::nullopt;
  const auto v = doc.resolve(*nm);
  if (const auto* s = v->as_string()) return s->to_text();
  return std::nullopt;
}

// Keys through which a comment could act or hide: actions run on a click or a page event
// and an optional-content membership of another file are not part of an imported comment.
void strip_actions(Dict& d) {
  for (const char* key : {"A", "AA", "OC"}) d.remove(key);
}

// Copies an object with its references followed and written in place, since object numbers of
// `source` mean nothing in another document. Each call takes one unit from `budget`, which the
// whole copy shares: an array of two references to integers costs 1 + 2 * 2 = 5. Past the depth or
// the budget a default Object stands in, so arrays keep their length. These two limits also end a
// cycle of references.
Object deep_within(const Document& source, const Object& obj, std::size_t depth, std::size_t& budget) {
  if (depth > MAX_DEEP_DEPTH || budget == 0) return Object();
  --budget;
  if (const auto* a = obj.as_array()) {
    Array out;
    out.reserve(a->size());
    for (const auto& e : *a) out.push_back(deep_within(source, e, depth + 1, budget));
    return Object(std::move(out));
  }
  if (const auto* d = obj.as_dict()) {
    Dict out;
    for (const auto& [key, value] : *d) out.set(key, deep_within(source, value, depth + 1, budget));
    return Object(std::move(out));
  }
  // Streams are not carried over; a default Object takes their place.
  if (obj.as_stream()) return Object();
  if (obj.as_ref()) return deep_within(source, *source.resolve(obj), depth + 1, budget);
  return obj;
}

// Links each placed reply to its parent; `parent_of` gives the parent of one pending link.
template <class Links, class ParentOf>
std::expected<void, DataError> link_replies(Document& doc, const Links& links, ParentOf&& parent_of) {
  // Runs after all comments are placed, so a reply may stand before its parent in the file. A
  // reply whose parent is not found, or that names itself, stays on the page without /IRT.
  for (const auto& [reply, link] : links) {
    const auto parent = parent_of(link);
    if (!parent || *parent == reply) continue;
    auto done = doc.update_dict(reply.num, reply.gen, [&](Dict& d) { d.set("IRT", Object(*parent)); });
    if (!done) return std::unexpected(DataError::cos(done.error()));
  }
  return {};
}

// "page" as an unsigned decimal with an optional "+"; nothing for anything else.
std::optional<std::size_t> page_number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  auto s = *text;
  if (s.starts_with('+')) s.remove_prefix(1);
  // Eighteen digits stay below 10^18, which a 64-bit size_t holds, so the sum below cannot wrap.
  // Leading zeros count towards the eighteen. "+2" gives 2; "", "-1" and "1.5" give nothing.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  return v;
}

std::optional<std::string_view> subtype_of_element(std::string_view local) {
  for (const auto& kind : COMMENT_KINDS) {
    if (kind.element.size() != local.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < local.size() && same; ++i) {
      char c = local[i];
      // Only the file's side is folded, and only for ASCII, so the element names in COMMENT_KINDS
      // have to be lower case to match.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      same = c == kind.element[i];
    }
    if (same) return kind.subtype;
  }
  return std::nullopt;
}

// An FDF /Page: an integer, or a finite whole real.
std::optional<std::int64_t> fdf_page(const Document& fdf, const Object* page) {
  if (!page) return std::nullopt;
  const auto v = fdf.resolve(*page);
  if (const auto* i = std::get_if<std::int64_t>(&v->value)) return *i;
  // 2.0 is page 2 and 2.5 is refused. The bound of 9e18 lies inside the int64 range, which ends
  // near 9.22e18; casting a larger real would be undefined.
  if (const auto* r = std::get_if<double>(&v->value))
    if (std::isfinite(*r) && std::trunc(*r) == *r && std::fabs(*r) < 9e18) return static_cast<std::int64_t>(*r);
  return std::nullopt;
}

}  // namespace

// Each call starts with a full budget, unlike import_fdf_comments(), which charges its copies to
// one running total.
Object deep(const Document& source, const Object& obj, std::size_t depth) {
  std::size_t budget = MAX_DEEP_OBJECTS;
  return deep_within(source, obj, depth, budget);
}

// The first match in page order wins. The pages are read anew on each call, so comments placed a
// moment ago are found as well as older ones. An entry written directly into the list is passed
// over, as it has no reference to return.
std::optional<ObjRef> find_by_name(const Document& doc, std::string_view name) {
  for (const auto& page : page_refs(doc)) {
    for (const auto& entry : annots_of(doc, page)) {
      const auto ref = entry.as_ref();
      if (!ref) continue;
      const auto obj = doc.get(ref->num);
      const Dict* d = obj->dict_view();
      if (!d) continue;
      if (const auto text = text_of(doc, *d); text && *text == name) return *ref;
    }
  }
  return std::nullopt;
}

// Adds the comment at the end of the page's /Annots and returns its reference. Annotations on the
// same page with the same /NM give way to it, and it takes over the object number of the first of
// them, so that what pointed at the old comment now points at the new one. Namesakes on other
// pages are left alone.
std::expected<ObjRef, CosError> place(Document& doc, ObjRef page, Dict annot) {
  if (annot.name("Subtype") == std::optional<std::string_view>("Redact")) {
    // An incoming Redact loses flag bits 1, 2 and 32 (0x23) and keeps the rest: an /F of 36
    // becomes 4.
    const auto f = flags_of(doc, annot);
    if (f & 0x23) annot.set("F", Object(f & ~std::int64_t{0x23}));
  }
  // Read now, because /NM may be removed from `annot` further down and `annot` itself is moved
  // away.
  const auto name = nm_string(doc, annot);
  // One copy of the page object; its list is moved out, sorted through and moved back.
  Object page_obj = *doc.get(page.num);
  Dict* page_dict = page_obj.as_dict_mut();
  if (!page_dict)
    if (auto* s = page_obj.as_stream_mut()) page_dict = &s->dict;
  if (!page_dict) return std::unexpected(CosError::not_dictionary(page));
  Array listed;
  // The list may sit in the page or in an object of its own. A separate list is copied and its
  // object left as it is; either way the page ends up with a direct array, which
  // import_xfdf_comments() counts on when it adds a popup.
  if (Object* list = page_dict->get_mut("Annots")) {
    if (auto* direct = list->as_array_mut()) listed = std::move(*direct);
    else if (list->as_ref())
      if (const auto* held = doc.get(list->as_ref()->num)->as_array()) listed = *held;
  }
  Array kept;
  std::vector<ObjRef> replaced;
  bool conflicting = false;
  if (!name) kept = std::move(listed);
  for (auto& entry : listed) {
    const auto ref = entry.as_ref();
    const auto obj = ref ? doc.get(ref->num) : nullptr;
    const Dict* d = obj ? obj->dict_view() : nullptr;
    if (d && nm_string(doc, *d) == name) {
      // An existing namesake stays if its flag bit 128 is set or if it is a Redact. Both comments
      // are then kept, and the new one gives up its name below so that two annotations do not
      // share it.
      if ((flags_of(doc, *d) & 128) || d->name("Subtype") == std::optional<std::string_view>("Redact")) {
        conflicting = true;
      } else {
        replaced.push_back(*ref);
        continue;
      }
    }
    kept.push_back(std::move(entry));
  }
  if (conflicting) annot.remove("NM");
  if (!replaced.empty()) {
    std::unordered_set<ObjRef> gone(replaced.begin(), replaced.end());
    // The popup of a replaced comment has to go too: its /Parent holds an object number that may
    // now belong to the new comment, which would then show up with a popup it never had. Only the
    // list entry is dropped here, not the popup's object.
    std::erase_if(kept, [&](const Object& entry) {
      const auto ref = entry.as_ref();
      if (!ref) return false;
      const auto obj = doc.get(ref->num);
      const Dict* d = obj->dict_view();
      if (!d || d->name("Subtype") != std::optional<std::string_view>("Popup")) return false;
      const auto parent = d->reference("Parent");
      return parent && gone.contains(*parent);
    });
  }
  ObjRef ref;
  if (!replaced.empty()) {
    // If 12 and 15 were replaced, the new comment becomes 12, and 15 is merely no longer listed.
    ref = replaced.front();
    doc.set(ref.num, ref.gen, Object(std::move(annot)));
  } else {
    ref = doc.add(std::move(annot));
  }
  (void)folium_annot::set_appearance(doc, ref);
  // The outcome of building the appearance is ignored, so the comment is listed even without one.
  kept.emplace_back(ref);
  page_dict->set("Annots", Object(std::move(kept)));
  // `page_obj` is a copy, so nothing shows on the page until this write. It also overwrites
  // whatever else was stored in the page object since the copy was taken; a step that edits the
  // page belongs before the copy or after this line.
  doc.set(page.num, page.gen, std::move(page_obj));
  return ref;
}

namespace detail {

// A missing /F and one that is not an integer both count as no flags set.
std::int64_t flags_of(const Document& doc, const Dict& d) {
  const Object* f = d.get("F");
  if (!f) return 0;
  return doc.resolve(*f)->as_int().value_or(0);
}

// Returns a copy, so callers may go on using the list while the document changes.
Array annots_of(const Document& doc, ObjRef page) {
  const auto d = doc.dict(Object(page));
  const Object* list = d ? d->get("Annots") : nullptr;
  if (!list) return {};
  const auto resolved = doc.resolve(*list);
  if (const auto* a = resolved->as_array()) return *a;
  return {};
}

std::vector<ObjRef> page_refs(const Document& doc) {
  std::vector<ObjRef> refs;
  const auto list = folium_model::page_list(doc);  // held: a loop over a temporary outlives it
  for (const auto& page : *list) refs.push_back(page.reference);
  return refs;
}

// Places each comment element of <annots>, then links the replies. Elements of an unknown kind,
// with a bad page or without a usable dictionary are skipped and do not count towards
// MAX_IMPORT_COMMENTS. A document error ends the import, with the comments placed until then still
// in the document.
std::expected<void, DataError> import_xfdf_comments(Document& doc, const xml::Element& root,
                                                    Report& report) {
  const auto annots = root.child("annots");
  if (!annots) return {};
  const auto pages = page_refs(doc);
  std::unordered_map<std::string, ObjRef> named;
  std::unordered_map<ObjRef, std::string> replies;
  std::size_t placed = 0;
  for (const auto& element : annots.children()) {
    if (placed >= MAX_IMPORT_COMMENTS) break;
    const auto subtype = subtype_of_element(element.local_name());
    if (!subtype) continue;
    const auto index = page_number(element.attribute("page"));
    // Pages count from zero: in a document of three pages "2" is the last, and "3" is skipped.
    if (!index || *index >= pages.size()) continue;
    const ObjRef page = pages[*index];
    auto dict = annot_from_xml(element, *subtype, page);
    if (!dict) continue;
    auto at = place(doc, page, std::move(*dict));
    if (!at) return std::unexpected(DataError::cos(at.error()));
    const ObjRef n = *at;
    ++placed;
    // Two elements with the same name on one page can end up in the same object. The later one has
    // replaced the earlier, so the earlier one's pending reply link must not be applied to it.
    replies.erase(n);
    // Kept apart from /NM, because place() removes the name when an existing comment holds on to
    // it. Replies in this file still reach the comment they were written for.
    if (const auto name = element.attribute("name")) named[std::string(*name)] = n;
    if (const auto to = element.attribute("inreplyto")) replies[n] = std::string(*to);
    if (const auto popup = element.child("popup")) {
      const auto rect = popup.attribute("rect") ? csv(*popup.attribute("rect")) : std::vector<double>{};
      // A popup without exactly four numbers is left out, and the comment itself stays.
      if (rect.size() == 4) {
        Dict p;
        p.set("Type", Object::name("Annot"));
        p.set("Subtype", Object::name("Popup"));
        const auto kept = [](double v) { return std::clamp(v, -MAX_DATA_NUMBER, MAX_DATA_NUMBER); };
        p.set("Rect", Object(arr(kept(rect[0]), kept(rect[1]), kept(rect[2]), kept(rect[3]))));
        p.set("Parent", Object(n));
        p.set("Open", Object(popup.attribute("open") == std::optional<std::string_view>("yes")));
        const ObjRef pref = doc.add(std::move(p));
        auto linked = doc.update_dict(n.num, n.gen, [&](Dict& d) { d.set("Popup", Object(pref)); });
        if (!linked) return std::unexpected(DataError::cos(linked.error()));
        // This needs /Annots to be a direct array, as place() has just written it. The popup is
        // joined up three ways: its /Parent, the comment's /Popup and this entry.
        auto listed = doc.update_dict(page.num, page.gen, [&](Dict& d) {
          if (Object* list = d.get_mut("Annots"))
            if (auto* a = list->as_array_mut()) a->emplace_back(pref);
        });
        if (!listed) return std::unexpected(DataError::cos(listed.error()));
      }
    }
    ++report.annotations;
  }
  return link_replies(doc, replies, [&](const std::string& to) -> std::optional<ObjRef> {
    // A comment of this file goes before a namesake already in the document.
    if (const auto found = named.find(to); found != named.end()) return found->second;
    return find_by_name(doc, to);
  });
}

std::expected<void, DataError> import_fdf_comments(Document& doc, const Document& fdf,
                                                   const Dict& body, Report& report) {
  const Object* list = body.get("Annots");
  if (!list) return {};
  const auto resolved = fdf.resolve(*list);
  const auto* entries = resolved->as_array();
  if (!entries) return {};
  const auto pages = page_refs(doc);
  // What is known of a reply's parent until all comments are placed: its reference in the FDF, if
  // /IRT was one, and its name, if it could be read.
  struct Link {
    bool by_reference = false;
    std::optional<ObjRef> target;
    std::optional<std::string> name;
  };
  // Leads from an entry's reference in the FDF to the comment made from it in `doc`; the numbers
  // of the two files are unrelated.
  std::unordered_map<ObjRef, ObjRef> placed_for;
  std::unordered_map<ObjRef, Link> replies;
  std::size_t placed = 0;
  std::size_t copied_objects = 0;
  for (const auto& entry : *entries) {
    if (placed >= MAX_IMPORT_COMMENTS) break;
    auto copy = fdf.dict(entry);
    if (!copy) continue;
    // Entries that cannot become comments are passed over before anything is copied, so
    // that a long list of links or of bad pages costs no copying.
    const auto kind = copy->get("Subtype") ? fdf.resolve(*copy->get("Subtype")) : nullptr;
    const auto kind_name = kind ? kind->as_name() : std::nullopt;
    if (!kind_name || !is_comment_kind(*kind_name)) continue;
    if (const auto at = fdf_page(fdf, copy->get("Page")); !at || *at < 0 ||
                                                           static_cast<std::uint64_t>(*at) >= pages.size())
      continue;
    if (copied_objects >= MAX_IMPORT_COPIES) break;
    // Taken out before copying: deep_within() would follow the reference and write the whole
    // parent, and the parent's own parent, into the reply.
    std::optional<Object> irt = copy->remove("IRT");
    // One comment may use at most MAX_DEEP_OBJECTS and never more than the file has left. What it
    // really used is the budget given less what remains.
    std::size_t budget = std::min(MAX_DEEP_OBJECTS, MAX_IMPORT_COPIES - copied_objects);
    const std::size_t given = budget;
    auto copied = deep_within(fdf, Object(std::move(*copy)), 0, budget);
    copied_objects += given - budget;
    auto* d = copied.as_dict_mut();
    if (!d) continue;
    // Checked again on the copy, because a budget that ran out may have left a default Object
    // where /Page or /Subtype was.
    const auto index = fdf_page(fdf, d->get("Page"));
    if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= pages.size()) continue;
    const auto subtype = d->name("Subtype");
    if (!subtype || !is_comment_kind(*subtype)) continue;
    const ObjRef page = pages[static_cast<std::size_t>(*index)];
    // /Page is the FDF's page index; in the document the page is named by the reference in /P.
    d->remove("Page");
    d->set("P", Object(page));
    strip_actions(*d);
    auto at = place(doc, page, std::move(*d));
    if (!at) return std::unexpected(DataError::cos(at.error()));
    const ObjRef n = *at;
    ++placed;
    replies.erase(n);
    if (const auto r = entry.as_ref()) placed_for[*r] = n;
    if (irt) {
      Link link;
      link.by_reference = irt->as_ref().has_value();
      link.target = irt->as_ref();
      if (const auto parent = fdf.dict(*irt)) link.name = text_of(fdf, *parent);
      replies[n] = std::move(link);
    }
    ++report.annotations;
  }
  return link_replies(doc, replies, [&](const Link& link) -> std::optional<ObjRef> {
    // The reference is tried first, as it is exact. The name helps when the parent is not among
    // the placed entries but already stands in the document, or when /IRT held a dictionary
    // directly.
    if (link.by_reference && link.target)
      if (const auto found = placed_for.find(*link.target); found != placed_for.end()) return found->second;
    if (link.name) return find_by_name(doc, *link.name);
    return std::nullopt;
  });
}

}  // namespace detail

}  // namespace folium_xfdf
