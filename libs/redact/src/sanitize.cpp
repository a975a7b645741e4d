// Hidden information counted by kind, removed by kind, and whole documents sanitized. The
// counts are taken by reading only; the content passes run on a working copy so the document
// scanned stays as it was. Every walk that follows the file's own links is bounded by the
// shared outline and name-tree limits.

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "folium/redact/hidden.hpp"
#include "folium/redact/redact.hpp"

namespace folium_redact::sanitize {

using namespace folium_cos::names;

// The switch has no default, so a compiler can warn when a new kind is given no label. A value
// outside the enumerators falls through to the empty string.
std::string_view label(Hidden kind) {
  switch (kind) {
    case Hidden::Metadata: return "Metadata";
    case Hidden::Attachments: return "File attachments";
    case Hidden::Comments: return "Comments and markups";
    case Hidden::FormFields: return "Form fields";
    case Hidden::HiddenText: return "Hidden text";
    case Hidden::HiddenLayers: return "Hidden layers";
    case Hidden::Bookmarks: return "Bookmarks";
    case Hidden::Actions: return "Links, actions and JavaScripts";
    case Hidden::PrivateData: return "Private data of other applications";
  }
  return "";
}

namespace {

// The value of the first `key` entry when it is a direct name; empty otherwise.
std::string_view name_of(const Dict& dict, std::string_view key) {
  const Object* value = dict.get(key);
  const auto name = value ? value->as_name() : std::nullopt;
  // The view is not a copy: it must not be used once `dict` is gone. A missing entry and one that
  // is not a name both come back empty, so callers can compare the result with a subtype directly.
  return name ? *name : std::string_view();
}

// Redact and FileAttachment are taken out before the general test. File attachments are counted
// and removed under Hidden::Attachments, so asking for comments alone leaves them in place, as it
// does redaction marks.
bool is_comment(std::string_view subtype) {
  return subtype != "Redact" && subtype != "FileAttachment" &&
         folium_annot::is_comment_subtype(subtype);
}

// OpenAction may hold an action dictionary or a plain destination array. Only the dictionary
// counts as an action, so a document that merely opens at a given page reports nothing here, and
// drop_kind keeps that entry.
bool is_action(const Document& store, const Dict& catalog_dict) {
  const Object* open = catalog_dict.get("OpenAction");
  return open != nullptr && store.dict(*open).has_value();
}

// What every count starts from, gathered once.
struct Gathered {
  Dict catalog;
  std::vector<folium_model::Page> pages;
  std::vector<Dict> annots;
  Dict names;
};

Gathered gather(const Document& store) {
  Gathered g;
  const auto root = catalog(store);
  // Without a catalog the result stays empty, and the counts taken from it come out as zero.
  if (!root) return g;
  g.catalog = root->second;
  g.pages = folium_model::pages(store);
  // The annotation dictionaries are copied out page by page, and elements that do not resolve to a
  // dictionary are skipped. The tests run over `annots` can therefore look at entries without the
  // store.
  for (const auto& page : g.pages)
    for (const Object& element : annots_of(store, page.dict))
      if (auto annot = store.dict(element)) g.annots.push_back(std::move(*annot));
  g.names = sub(store, g.catalog, "Names").value_or(Dict{});
  return g;
}

// Counts pages whose own dictionary holds the key, whatever its value is.
std::size_t pages_with(const Gathered& g, std::string_view key) {
  return static_cast<std::size_t>(std::count_if(
      g.pages.begin(), g.pages.end(), [&](const auto& p) { return p.dict.get(key) != nullptr; }));
}

// The test is a plain function pointer, so only lambdas without captures can be passed. A test
// that needs the store has to be written another way.
std::size_t annots_where(const Gathered& g, bool (*test)(const Dict&)) {
  return static_cast<std::size_t>(std::count_if(g.annots.begin(), g.annots.end(), test));
}

// A missing tree counts as 0; otherwise the walk starts at depth 0 from the resolved root of the
// tree.
std::size_t tree_len(const Document& store, const Dict& names, std::string_view key) {
  const auto tree = sub(store, names, key);
  return tree ? name_tree_len(store, *tree, 0) : 0;
}

// Each Info entry counts as one finding, and so does each Metadata entry on the catalog or a page.
// An Info dictionary with Title and Author, a catalog Metadata stream and three pages with their
// own give 2 + 1 + 3 = 6.
std::size_t metadata_count(const Document& store, const Gathered& g) {
  std::size_t info = 0;
  if (const Object* entry = store.trailer.get("Info"))
    if (const auto d = store.dict(*entry)) info = d->size();
  return info + (g.catalog.get("Metadata") ? 1 : 0) + pages_with(g, "Metadata");
}

// Adds up places that hold actions, not distinct annotations. A Link with its own AA is counted by
// both annotation tests and gives 2, while a Widget with both A and AA meets the second test once
// and gives 1.
std::size_t actions_count(const Document& store, const Gathered& g) {
  std::size_t n = annots_where(g, [](const Dict& a) { return name_of(a, "Subtype") == "Link"; });
  n += is_action(store, g.catalog) ? 1 : 0;
  n += g.catalog.get("AA") ? 1 : 0;
  n += pages_with(g, "AA");
  n += annots_where(g, [](const Dict& a) {
    return a.get("AA") != nullptr || (name_of(a, "Subtype") == "Widget" && a.get("A") != nullptr);
  });
  return n + tree_len(store, g.names, "JavaScript");
}

std::size_t pass_count(const Document& store, bool text, bool layers) {
  // The store is const and content_pass wants a document it may change, so the pass gets a clone.
  // Its last argument is false here and true in remove_hidden. A pass that fails counts as 0.
  Document copy = store.clone();
  return content_pass(copy, text, layers, false).value_or(0);
}

std::size_t count_of(const Document& store, const Gathered& g, Hidden kind) {
  switch (kind) {
    case Hidden::Metadata: return metadata_count(store, g);
    case Hidden::Attachments:
      return tree_len(store, g.names, "EmbeddedFiles") +
             annots_where(g, [](const Dict& a) { return name_of(a, "Subtype") == "FileAttachment"; });
    case Hidden::Comments:
      return annots_where(g, [](const Dict& a) { return is_comment(name_of(a, "Subtype")); });
    case Hidden::FormFields: return folium_forms::fields_with_adopted(store).list.size();
    case Hidden::HiddenText: return pass_count(store, true, false);
    case Hidden::HiddenLayers: {
      const std::size_t groups = hidden_layers(store).size();
      // The count adds the hidden groups to what the content pass finds for them: two groups and
      // five finds give 7. With no hidden group the result is 0 at once, which saves cloning the
      // document.
      return groups == 0 ? 0 : groups + pass_count(store, false, true);
    }
    case Hidden::Bookmarks: {
      const auto outlines = sub(store, g.catalog, "Outlines");
      // The walk starts at the first item, so the Outlines dictionary itself is not counted as a
      // bookmark.
      return outlines ? outline_len(store, outlines->get("First"), 0) : 0;
    }
    case Hidden::Actions: return actions_count(store, g);
    case Hidden::PrivateData: return (g.catalog.get("PieceInfo") ? 1 : 0) + pages_with(g, "PieceInfo");
  }
  return 0;
}

bool requested(const std::vector<Hidden>& kinds, Hidden kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::size_t found_of(const std::vector<Finding>& found, Hidden kind) {
  // The kind's enumerator value is used as the index. This holds only while kAllHidden, which sets
  // the order of scan's result, lists the kinds in the order of their enumerators starting at 0. A
  // new kind must keep both in step.
  return found[static_cast<std::size_t>(kind)].count;
}

std::unexpected<RedactError> not_dictionary(ObjRef ref) {
  return std::unexpected(RedactError::cos(folium_cos::CosError::not_dictionary(ref)));
}

// The annotations a request takes off a page, by reference.
std::vector<ObjRef> doomed(const Document& store, const std::vector<Object>& elements,
                           const std::vector<Hidden>& kinds) {
  std::vector<ObjRef> out;
  for (const Object& element : elements) {
    const auto ref = element.as_ref();
    if (!ref) continue;
    const auto d = store.dict(element);
    if (!d) continue;
    // The view points into `d`, which lives for this turn of the loop only, so the reference is
    // what gets collected and not the subtype.
    const std::string_view subtype = name_of(*d, "Subtype");
    if ((requested(kinds, Hidden::Comments) && is_comment(subtype)) ||
        (requested(kinds, Hidden::Attachments) && subtype == "FileAttachment") ||
        // A field's widgets go with it, appearance and all: a value drawn into the page
        // would stay readable there.
        (requested(kinds, Hidden::FormFields) && subtype == "Widget") ||
        (requested(kinds, Hidden::Actions) && subtype == "Link"))
      out.push_back(*ref);
  }
  return out;
}

// Called by clean_page for an annotation that stays on the page but must lose its actions. A goes
// along with AA even when AA alone led here. The object is edited as a copy, so the change takes
// effect only with the final set.
std::expected<void, RedactError> strip_actions(Document& store, ObjRef ref) {
  Object object = *store.get(ref.num);
  Dict* d = object.dict_view_mut();
  if (d == nullptr) return not_dictionary(ref);
  d->remove("AA");
  d->remove("A");
  store.set(ref.num, ref.gen, std::move(object));
  return {};
}

// One page's annotations filtered and its own entries of the requested kinds removed; the
// page is stored back whatever changed.
std::expected<void, RedactError> clean_page(Document& store, const folium_model::Page& page,
                                            const std::vector<Hidden>& kinds) {
  // The references to remove are collected before the filtering loop because a Popup may stand in
  // the array ahead of the comment it belongs to.
  const std::vector<Object> elements = annots_of(store, page.dict);
  const std::vector<ObjRef> gone = doomed(store, elements, kinds);
  const auto in_gone = [&](const std::optional<ObjRef>& r) {
    return r && std::find(gone.begin(), gone.end(), *r) != gone.end();
  };
  Array kept;
  for (const Object& element : elements) {
    const auto ref = element.as_ref();
    if (!ref) {
      kept.push_back(element);
      continue;
    }
    const Dict d = store.dict(element).value_or(Dict{});
    const Object* parent = d.get("Parent");
    // A Popup goes when its Parent goes. Left behind, it would point at an annotation the page no
    // longer lists.
    if (in_gone(ref) || (name_of(d, "Subtype") == "Popup" && parent && in_gone(parent->as_ref())))
      continue;
    // Reached only by annotations that stay: Links are already gone when actions are requested,
    // and Widgets are gone when form fields are too. A Widget kept here loses its actions but
    // remains a field on the page.
    if (requested(kinds, Hidden::Actions) &&
        (d.get("AA") || (name_of(d, "Subtype") == "Widget" && d.get("A"))))
      if (auto done = strip_actions(store, *ref); !done) return done;
    kept.push_back(element);
  }
  Object object = *store.get(page.reference.num);
  Dict* d = object.dict_view_mut();
  if (d == nullptr) return not_dictionary(page.reference);
  // An empty list removes the entry altogether. Otherwise the filtered array is written directly
  // into the page, so an Annots array held as a separate object is replaced on this page and not
  // edited in place.
  if (kept.empty()) d->remove("Annots");
  else d->set("Annots", Object(std::move(kept)));
  if (requested(kinds, Hidden::PrivateData)) d->remove("PieceInfo");
  if (requested(kinds, Hidden::Metadata)) {
    d->remove("Metadata");
    // A thumbnail shows the page as it was before anything was removed from it.
    d->remove("Thumb");
  }
  if (requested(kinds, Hidden::Actions)) d->remove("AA");
  store.set(page.reference.num, page.reference.gen, std::move(object));
  return {};
}

// The array `dict`'s entry `key` resolves to, without the direct references to `hidden`.
void filter_groups(const Document& store, Dict& dict, std::string_view key,
                   const std::vector<ObjRef>& hidden) {
  const Object* value = dict.get(key);
  // A missing entry, or one that does not resolve to an array, leaves the dictionary as it was, so
  // no key is added that was not there before.
  if (value == nullptr) return;
  const auto resolved = store.resolve(*value);
  const Array* array = resolved ? resolved->as_array() : nullptr;
  if (array == nullptr) return;
  Array kept;
  for (const Object& element : *array) {
    const auto ref = element.as_ref();
    if (ref && std::find(hidden.begin(), hidden.end(), *ref) != hidden.end()) continue;
    kept.push_back(element);
  }
  dict.set(key, Object(std::move(kept)));
}

// `sub` hands out copies, so the edits have to be written back from the inside out: the filtered
// config into the properties, then the properties into the catalog. Without either set the
// filtering would be lost.
void drop_layers(const Document& store, Dict& root, const std::vector<ObjRef>& hidden) {
  if (hidden.empty()) return;
  auto properties = sub(store, root, "OCProperties");
  if (!properties) return;
  filter_groups(store, *properties, "OCGs", hidden);
  if (auto config = sub(store, *properties, "D")) {
    for (std::string_view key : {"ON", "OFF", "Order", "Locked"}) filter_groups(store, *config, key, hidden);
    properties->set("D", Object(std::move(*config)));
  }
  root.set("OCProperties", Object(std::move(*properties)));
}

// The catalog-level part of one kind.
void drop_kind(Document& store, Dict& root, std::optional<Dict>& names, Hidden kind,
               const std::vector<ObjRef>& hidden) {
  switch (kind) {
    case Hidden::Metadata:
      root.remove("Metadata");
      store.trailer.remove("Info");
      // Set together with the removal of Info from the trailer, so the document records that the
      // entry was taken out on purpose.
      store.info_removed = true;
      break;
    case Hidden::Attachments:
      // `names` is the caller's working copy of the Names dictionary. Attachments and JavaScript
      // both edit this one copy, and remove_hidden writes it back after the last kind.
      if (names) names->remove("EmbeddedFiles");
      root.remove("AF");
      break;
    case Hidden::HiddenLayers: drop_layers(store, root, hidden); break;
    case Hidden::Bookmarks:
      root.remove("Outlines");
      // UseOutlines asks a viewer to open with the bookmarks panel showing, which makes no sense
      // once the bookmarks are gone. Other page modes are kept.
      if (name_of(root, "PageMode") == "UseOutlines") root.remove("PageMode");
      break;
    case Hidden::Actions:
      if (is_action(store, root)) root.remove("OpenAction");
      root.remove("AA");
      if (names) names->remove("JavaScript");
      break;
    case Hidden::PrivateData: root.remove("PieceInfo"); break;
    // The fields' widgets are taken off the pages by clean_page; this removes the form they
    // belonged to.
    case Hidden::FormFields: root.remove("AcroForm"); break;
    case Hidden::Comments:
    // Nothing to do in the catalog: comments leave with the page annotations, and hidden text
    // leaves with the content pass.
    case Hidden::HiddenText: break;
  }
}

}  // namespace

std::vector<Finding> scan(const Document& store) {
  const Gathered g = gather(store);
  std::vector<Finding> out;
  out.reserve(kAllHidden.size());
  // One finding per kind is kept, even when its count is 0, because found_of looks findings up by
  // position.
  for (const Hidden kind : kAllHidden) out.push_back({kind, count_of(store, g, kind)});
  return out;
}

std::expected<std::vector<Finding>, RedactError> remove_hidden(Document& store,
                                                               const std::vector<Hidden>& kinds) {
  // Counted before anything is removed, so the report tells what the document held at the start.
  // The same counts decide whether the content pass has to run.
  const std::vector<Finding> found = scan(store);
  const auto root = catalog(store);
  if (!root) return std::unexpected(RedactError::no_marks());
  const ObjRef root_ref = root->first;
  const bool text = requested(kinds, Hidden::HiddenText);
  const bool layers = requested(kinds, Hidden::HiddenLayers);
  // Both flags go into a single pass, which runs when at least one requested kind was found. With
  // 3 hidden texts and no hidden layers, it still runs once with both requests set.
  if ((text && found_of(found, Hidden::HiddenText) > 0) || (layers && found_of(found, Hidden::HiddenLayers) > 0))
    if (auto pass = content_pass(store, text, layers, true); !pass) return std::unexpected(pass.error());
  // The pages are read again here, after the content pass, because clean_page builds on each
  // page's entries and stores the page back.
  for (const auto& page : folium_model::pages(store))
    if (auto done = clean_page(store, page, kinds); !done) return std::unexpected(done.error());

  const std::vector<ObjRef> hidden = hidden_layers(store);
  Object object = *store.get(root_ref.num);
  // Points into `object`, which is moved into the store further down. All catalog edits, Names
  // included, must be finished before that move.
  Dict* root_dict = object.dict_view_mut();
  if (root_dict == nullptr) return not_dictionary(root_ref);
  std::optional<Dict> names = sub(store, *root_dict, "Names");
  std::vector<Finding> report;
  // Every requested kind is dropped even when its count is 0, since some removals, such as AF or a
  // page's Thumb, have no count of their own. Only kinds with findings enter the report, in the
  // order requested.
  for (const Hidden kind : kinds) {
    drop_kind(store, *root_dict, names, kind, hidden);
    if (const std::size_t n = found_of(found, kind); n > 0) report.push_back({kind, n});
  }
  if (names) root_dict->set("Names", Object(std::move(*names)));
  store.set(root_ref.num, root_ref.gen, std::move(object));
  // An empty report becomes the no_marks error after the pages and the catalog have been stored
  // back, so this error does not mean that the document was left unwritten.
  if (report.empty()) return std::unexpected(RedactError::no_marks());
  // An incremental save appends to the old bytes and would leave the removed objects in the file,
  // so a full rewrite is asked for.
  store.needs_full_rewrite = true;
  return report;
}

std::expected<std::vector<Finding>, RedactError> sanitize(Document& store) {
  auto done = remove_hidden(store, std::vector<Hidden>(kAllHidden.begin(), kAllHidden.end()));
  // Finding nothing is a success when a whole document is sanitized: the answer is an empty list,
  // and the full rewrite is still asked for. Other errors are passed on unchanged.
  if (!done && done.error().kind() == RedactErrorKind::NoMarks) {
    store.needs_full_rewrite = true;
    return std::vector<Finding>{};
  }
  return done;
}

namespace {

// The text folded for a comparison without case: ICU's simple case folding, letter by letter.
std::u32string folded(std::string_view utf8, bool case_sensitive) {
  // Folding works on whole code points, so the length never changes. Simple folding has no
  // one-to-many cases: "STRASSE" does not match "Straße", while "ÉTÉ" matches "été".
  std::u32string out = folium_cos::utf8::to_utf32(utf8);
  if (!case_sensitive)
    for (char32_t& c : out) c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  return out;
}

// The words looked for, folded as the texts they are looked for in.
struct Words {
  // 16 MiB, the most a stream may decode to when it is searched for words. It keeps a small
  // compressed stream from growing without bound in memory.
  static constexpr std::size_t kXmpLimit = 16 << 20;
  std::vector<std::u32string> folded;
  bool case_sensitive = false;

  bool in(std::string_view text) const {
    if (text.empty()) return false;
    // The member `folded` hides the function of the same name inside this struct, hence the
    // qualified call. The text must be folded with the same flag as the words, or the two could
    // not be compared.
    const std::u32string hay = sanitize::folded(text, case_sensitive);
    return std::any_of(folded.begin(), folded.end(), [&](const std::u32string& w) {
      // An empty word is found at position 0 of every text, so it is skipped to keep it from
      // matching everything.
      return !w.empty() && hay.find(w) != std::u32string::npos;
    });
  }
  // A text string, or the text of a stream (the XMP metadata).
  bool in_value(const Document& store, const Object* value) const {
    if (value == nullptr) return false;
    const auto held = store.resolve(*value);
    if (const auto* s = held->as_string()) return in(s->to_text());
    if (const auto* stream = held->as_stream())
      if (auto bytes = stream->decoded_within(kXmpLimit))
        return in(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return false;
  }
};

}  // namespace

std::vector<Finding> words_outside_pages(const Document& store, const std::vector<std::string>& words,
                                         bool case_sensitive) {
  // The words are folded once here and reused for each text searched below.
  Words w{{}, case_sensitive};
  for (const std::string& word : words) w.folded.push_back(folded(word, case_sensitive));
  const Gathered g = gather(store);
  std::vector<Finding> out;
  const auto add = [&](Hidden kind, std::size_t n) {
    // Kinds without a match are left out, so unlike scan's result this list cannot be indexed by
    // kind.
    if (n > 0) out.push_back({kind, n});
  };
  std::size_t info = 0;
  // Each matching Info entry counts separately: a word found in both Title and Subject gives 2.
  if (const Object* entry = store.trailer.get("Info"))
    if (const auto d = store.dict(*entry))
      for (const auto& [key, value] : *d) info += w.in_value(store, &value) ? 1 : 0;
  info += w.in_value(store, g.catalog.get("Metadata")) ? 1 : 0;
  add(Hidden::Metadata, info);
  std::size_t comments = 0;
  for (const Dict& a : g.annots) {
    if (!is_comment(name_of(a, "Subtype"))) continue;
    // A comment counts once however many of its entries match, whether in its contents, rich text,
    // author or subject.
    comments += (w.in_value(store, a.get("Contents")) || w.in_value(store, a.get("RC")) ||
                 w.in_value(store, a.get("T")) || w.in_value(store, a.get("Subj")))
                    ? 1
                    : 0;
  }
  add(Hidden::Comments, comments);
  std::size_t fields = 0;
  for (const auto& field : folium_forms::fields_with_adopted(store).list)
    fields += std::any_of(field.value.begin(), field.value.end(),
                          [&](const std::string& v) { return w.in(v); })
                  ? 1
                  : 0;
  add(Hidden::FormFields, fields);
  std::size_t bookmarks = 0;
  if (const auto outlines = sub(store, g.catalog, "Outlines"))
    outline_visit(store, outlines->get("First"),
                  [&](const Dict& item) { bookmarks += w.in_value(store, item.get("Title")) ? 1 : 0; });
  add(Hidden::Bookmarks, bookmarks);
  return out;
}

}  // namespace folium_redact::sanitize
