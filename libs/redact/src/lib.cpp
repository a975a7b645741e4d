// A page's content taken apart into streams, and one page redacted in place.

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "folium/cos/names.hpp"
#include "folium/cos/writer.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/page.hpp"
#include "folium/redact/redact.hpp"
#include "folium/redact/tags.hpp"

namespace folium_redact {

using namespace folium_cos::names;

namespace {


// Redacts one page in place and gathers what that page lets go of. redact_page decodes the content
// streams, has interp::process rewrite them against the marks, stores the changed ones as new
// objects, writes Contents and Resources back to the page, and cleans the structure tags last.
// PageStreams holds elements and decoded bytes under matching indexes, and the rewriting relies on
// that. Objects that the page or one of its forms no longer names are appended to unlinked;
// detach_undrawn takes that list afterwards and removes undrawn names that still lead to them from
// the pages' resources.
std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>>& pieces) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The newline keeps the last token of one stream from fusing with the first of the next: "q"
    // and "BT" give "q", newline, "BT", not "qBT".
    if (i) out.push_back('\n');
    out.insert(out.end(), pieces[i].begin(), pieces[i].end());
  }
  return out;
}

// Structure elements of the page's own content, then those of each rewritten form.
std::expected<void, RedactError> clean_tags(Document& store, std::size_t index, ObjRef page,
                                            const Dict& resources, const PageStreams& old,
                                            const interp::Output& out, Tally& tally) {
  const auto add = [&](std::expected<std::size_t, folium_cos::CosError> n) -> std::expected<void, RedactError> {
    if (!n) return std::unexpected(RedactError::cos(std::move(n.error())));
    tally.tags_changed += *n;
    return {};
  };
  // If no stream was rewritten and no XObject name came or went, the page's own content is the
  // same as before and needs no comparison. The forms below are handled either way.
  const bool rewritten = std::any_of(out.streams.begin(), out.streams.end(),
                                     [](const auto& s) { return s.has_value(); }) ||
                         !out.new_xobjects.empty() || !out.dropped_xobjects.empty();
  if (rewritten) {
    // The pages are listed again because redact_page has just stored the new page object, and
    // page_streams has to read the rewritten Contents from it.
    const auto pages = folium_model::pages(store);
    if (index >= pages.size()) return {};
    auto now = page_streams(store, pages[index].dict, index);
    if (!now) return std::unexpected(now.error());
    // Old and new content are each compared as one run of bytes, since a stream boundary may fall
    // between operators that belong together, such as BDC and EMC.
    const auto [changed, emptied] =
        tags::touched(store, resources, joined(old.decoded), joined(now->decoded));
    if (auto r = add(tags::clean(store, page, std::nullopt, changed, emptied)); !r) return r;
  }
  for (const auto& form : out.forms) {
    const tags::FormPair pair{form.old_form, form.new_form};
    if (auto r = add(tags::clean(store, page, pair, form.changed, form.emptied)); !r) return r;
  }
  return {};
}

// The objects the form's resources name as XObjects.
std::set<ObjRef> xobject_refs(const Document& store, ObjRef form) {
  std::set<ObjRef> out;
  // dict points into held, so held has to stay in scope as long as dict is used.
  const auto held = store.get(form.num);
  const Dict* dict = held->dict_view();
  if (!dict) return out;
  const Dict resources = interp::res_dict(store, *dict, "Resources");
  // Values that are not references have no object to compare and are left out; two names for one
  // object count once.
  for (const auto& [name, value] : interp::res_dict(store, resources, "XObject"))
    if (const auto ref = value.as_ref()) out.insert(*ref);
  return out;
}

}  // namespace

// Fills elements and decoded to the same length, since redact_page replaces the element at the
// index of a rewritten stream. A page without Contents gives two empty lists and no error. A
// Contents that is not an array becomes the single element as it stands, so a reference stays a
// reference.
std::expected<PageStreams, RedactError> page_streams(const Document& store, const Dict& page,
                                                     std::size_t index) {
  PageStreams out;
  const Object* contents = page.get("Contents");
  if (!contents) return out;
  const auto held = store.resolve(*contents);
  if (const Array* a = held->as_array()) out.elements = *a;
  else out.elements.push_back(*contents);
  for (const Object& element : out.elements) {
    const auto value = store.resolve(element);
    // A null element has no bytes but keeps its slot: for [A null C] decoded holds A's bytes, an
    // empty run and C's bytes. Skipping it would pair C's bytes with the null.
    if (value->is_null()) {
      out.decoded.emplace_back();
      continue;
    }
    const Stream* s = value->as_stream();
    // An element that is no stream takes the same failure path as one that does not decode within
    // the limit.
    auto decoded = s ? s->decoded_within(interp::kDecodeLimit)
                     : std::expected<std::vector<std::uint8_t>, folium_cos::CosError>(
                           std::unexpected(folium_cos::CosError::decode("not a stream")));
    // Indexes count from zero and the reported page from one, so index 0 is reported as page 1.
    if (!decoded) return std::unexpected(RedactError::unreadable(index + 1));
    out.decoded.push_back(std::move(*decoded));
  }
  return out;
}

// For callers with no use for the unlinked objects; the list is dropped here, so detach_undrawn
// needs the other overload.
std::expected<void, RedactError> redact_page(Document& store, std::size_t index,
                                             std::span<const Rect> rects, Tally& tally) {
  std::vector<ObjRef> unlinked;
  return redact_page(store, index, rects, tally, unlinked);
}

// An index past the last page does nothing and is no error. unlinked is only appended to, so one
// list can serve several pages, and it may name an object more than once.
std::expected<void, RedactError> redact_page(Document& store, std::size_t index,
                                             std::span<const Rect> rects, Tally& tally,
                                             std::vector<ObjRef>& unlinked) {
  const auto pages = folium_model::pages(store);
  if (index >= pages.size()) return {};
  const auto& page = pages[index];
  auto streams = page_streams(store, page.dict, index);
  if (!streams) return std::unexpected(streams.error());
  const Dict resources = interp::res_dict(store, page.dict, "Resources");
  interp::Scope scope(rects, tally);
  const interp::Output out = interp::process(store, scope, streams->decoded, resources, {});
  // Tested before the page object is touched, so a page with vertical text keeps its Contents and
  // Resources.
  if (out.vertical) return std::unexpected(RedactError::vertical_text(index + 1));

  // Both copies start out as the old state: streams that were not rewritten keep their element and
  // bytes, while streams stays whole for the tag comparison at the end.
  Array contents = streams->elements;
  std::vector<std::vector<std::uint8_t>> now = streams->decoded;
  bool changed = false;
  for (std::size_t i = 0; i < out.streams.size() && i < contents.size(); ++i) {
    if (!out.streams[i]) continue;
    const auto old = store.resolve(contents[i]);
    Dict dict = old->as_stream() ? old->as_stream()->dict : Dict{};
    // Length described the old bytes and must not be carried over to the new ones.
    dict.remove("Length");
    dict.remove("FLAdded");
    // The new bytes go into a new object because another page may share the old stream, and that
    // page's content must not change with this one.
    contents[i] = Object(store.add(Object(Stream::flate(std::move(dict), *out.streams[i]))));
    now[i] = *out.streams[i];
    changed = true;
  }
  if (changed || !out.new_xobjects.empty() || !out.dropped_xobjects.empty()) {
    Dict new_resources = resources;
    if (!out.new_xobjects.empty() || !out.dropped_xobjects.empty()) {
      Dict xobjects = interp::res_dict(store, resources, "XObject");
      // Once prune has taken a name out, its reference can only be found in this copy.
      const Dict before = xobjects;
      // prune is given the rewritten bytes in now. A dropped name may survive it, so only names
      // really gone from xobjects count as unlinked.
      interp::prune(xobjects, out.dropped_xobjects, now);
      for (const std::string& name : out.dropped_xobjects)
        if (const Object* entry = before.get(name); entry && !xobjects.get(name))
          if (const auto ref = entry->as_ref()) unlinked.push_back(*ref);
      // New names are set after pruning, so prune has no say over them.
      for (const auto& [name, ref] : out.new_xobjects) xobjects.set(name, Object(ref));
      new_resources.set("XObject", Object(std::move(xobjects)));
    }
    // The change is made on a copy that is stored whole at the end, so a page object without a
    // dictionary fails with nothing overwritten.
    Object object = *store.get(page.reference.num);
    Dict* d = object.dict_view_mut();
    if (!d) return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(page.reference)));
    d->set("Contents", Object(std::move(contents)));
    // The resources are written into the page itself, which leaves a dictionary shared with other
    // pages as it was.
    d->set("Resources", Object(std::move(new_resources)));
    store.set(page.reference.num, page.reference.gen, std::move(object));
  }
  // A rewritten form names no more what went from inside it; the original still does.
  for (const auto& form : out.forms)
    for (const ObjRef ref : xobject_refs(store, form.old_form))
      if (!xobject_refs(store, form.new_form).contains(ref)) unlinked.push_back(ref);
  // Has to come after the page is stored, as it reads the new content back from there; resources
  // and streams are still the ones from before.
  return clean_tags(store, index, page.reference, resources, *streams, out, tally);
}

namespace {

// More objects than this behind one resource and it is taken to reach what went: a page
// loses a name it does not draw rather than keep a picture it should not.
constexpr std::size_t kReachLimit = 4096;

// Whether `from` is one of `unlinked` or leads to one through the objects it names (a
// form's resources, a soft mask).
bool reaches(const Document& store, ObjRef from, const std::vector<ObjRef>& unlinked,
             std::map<ObjRef, bool>& known) {
  if (const auto it = known.find(from); it != known.end()) return it->second;
  // Only the answer for the starting object is recorded; a walk that stops early says nothing
  // certain about the objects it passed through.
  const auto answer = [&](bool found) { return known[from] = found; };
  std::vector<ObjRef> todo{from};
  std::set<ObjRef> seen;
  while (!todo.empty()) {
    const ObjRef ref = todo.back();
    todo.pop_back();
    if (std::find(unlinked.begin(), unlinked.end(), ref) != unlinked.end()) return answer(true);
    // Objects that refer back to each other would keep the walk going forever without this.
    if (!seen.insert(ref).second) continue;
    // The 4097th distinct object settles the answer as true.
    if (seen.size() > kReachLimit) return answer(true);
    folium_cos::writer::collect_refs(*store.get(ref.num), [&](ObjRef r) { todo.push_back(r); });
  }
  return answer(false);
}

}  // namespace

// Looks at all pages, since a page other than the redacted one may name the same objects or
// something that leads to them. If a page fails, the pages before it have already been changed.
std::expected<void, RedactError> detach_undrawn(Document& store,
                                                const std::vector<ObjRef>& unlinked) {
  if (unlinked.empty()) return {};
  const auto pages = folium_model::pages(store);
  // Pages sharing resources ask about the same objects: each is walked once.
  std::map<ObjRef, bool> known;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const auto& page = pages[index];
    const Dict resources = interp::res_dict(store, page.dict, "Resources");
    Dict xobjects = interp::res_dict(store, resources, "XObject");
    std::vector<std::string> named;
    for (const auto& [name, value] : xobjects) {
      const auto ref = value.as_ref();
      if (ref && reaches(store, *ref, unlinked, known)) named.emplace_back(name);
    }
    if (named.empty()) continue;
    // Only pages with a suspect name are decoded, so an unreadable stream on another page does not
    // stop the run.
    auto streams = page_streams(store, page.dict, index);
    if (!streams) return std::unexpected(streams.error());
    const std::size_t had = xobjects.size();
    interp::prune(xobjects, named, streams->decoded);
    // An unchanged size means prune kept the suspect names, and the page object is left alone.
    if (xobjects.size() == had) continue;
    Dict own = resources;
    own.set("XObject", Object(std::move(xobjects)));
    Object object = *store.get(page.reference.num);
    Dict* d = object.dict_view_mut();
    if (!d) return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(page.reference)));
    d->set("Resources", Object(std::move(own)));
    store.set(page.reference.num, page.reference.gen, std::move(object));
  }
  return {};
}

}  // namespace folium_redact
