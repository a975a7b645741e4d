// The space audit: owners claimed in a fixed order (first claim wins), then each owned
// object measured by writing it once into a scratch buffer.

#include "folium/optimize/audit.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "folium/cos/names.hpp"
#include "named.hpp"
#include "folium/cos/writer.hpp"
#include "folium/model/pages.hpp"

namespace folium_optimize::audit {
namespace {

using namespace folium_cos::names;
using folium_optimize::detail::named;

// label() indexes this table with the enum's value, so its order must match SpaceCategory; a
// swapped pair would mislabel two rows without any compile error.
constexpr std::array<std::string_view, kCategories> kLabels = {
    "Images", "Content Streams", "Fonts", "X Object Forms", "Structure Info", "Bookmarks",
    "Thumbnails", "Comments", "Forms", "Named Destinations", "Color Spaces", "Shadings",
    "Patterns (graphics objects)", "Extended Graphics States", "Embedded Files",
    "Document Overhead"};

// Every object written beside its own bytes costs about this much: its header, its
// trailer and its cross-reference entry.
constexpr std::uint64_t PER_OBJECT = 40;

// The bytes `serialize` writes for `o`. A stream's data is counted, not copied: a document of
// pictures would otherwise be copied whole to be measured.
std::uint64_t written_size(const Object& o, folium_cos::writer::Out& scratch) {
  scratch.clear();
  if (const auto* s = o.as_stream()) {
    const std::uint64_t size = s->data.size();
    Dict d = s->dict;
    // The copied dictionary gets the real data size as /Length, so its digits are counted too. A
    // dictionary of 60 bytes with 1000 bytes of data gives 60 + 8 + 1000 + 10 = 1078.
    d.set("Length", static_cast<std::int64_t>(size));
    folium_cos::writer::write_dict(d, scratch);
    return scratch.size() + std::string_view("\nstream\n").size() + size +
           std::string_view("\nendstream").size();
  }
  folium_cos::writer::serialize(o, scratch);
  return scratch.size();
}

// Holds the first claim on each object number. The claiming methods only record owners and
// measure() adds up sizes afterwards, so the order in which audit_space calls them decides which
// category a shared object counts for. Only indirect objects are recorded: a direct value's bytes
// are measured inside the object that contains it.
class Audit {
 public:
  explicit Audit(const Document& doc) : doc_(doc) {}

  // Walks what `value` reaches with an explicit stack, so deep nesting cannot exhaust the call
  // stack. The entries point into `value` and into the objects in `held`, which must stay alive
  // until the loop ends.
  void claim(const Object& value, SpaceCategory category) {
    std::unordered_set<std::uint32_t> seen;
    std::vector<folium_cos::document::SharedObject> held;
    std::vector<const Object*> stack{&value};
    while (!stack.empty()) {
      const Object* at = stack.back();
      stack.pop_back();
      if (const Array* a = at->as_array()) {
        for (const Object& e : *a) stack.push_back(&e);
      } else if (const Dict* d = at->as_dict()) {
        // These keys lead back up; following them would let a claim on one annotation or field
        // spread to its parent and siblings.
        for (const auto& [key, v] : *d)
          if (key != "Parent" && key != "P") stack.push_back(&v);
      } else if (const auto* s = at->as_stream()) {
        for (const auto& [key, v] : s->dict)
          if (key != "Parent") stack.push_back(&v);
      } else if (const auto ref = at->as_ref()) {
        // `seen` covers what owners_ cannot: pages are left unowned, so without it each further
        // reference to the same page would fetch it again. An object that has an owner is not
        // entered either, which also ends cycles.
        if (!seen.insert(ref->num).second || owners_.contains(ref->num)) continue;
        held.push_back(doc_.get(ref->num));
        const Dict* d = held.back()->dict_view();
        // A bookmark or link often names its target page; stopping there keeps that page's content
        // out of the bookmark's category. The page objects themselves end up in the overhead.
        if (d && (named(*d, "Type", "Pages") || named(*d, "Type", "Page"))) continue;
        owners_.emplace(ref->num, category);
        stack.push_back(held.back().get());
      }
    }
  }

  void resources(const Dict& res) {
    // Forms met inside forms are walked from here, never by recursion.
    std::vector<Dict> pending{res};
    while (!pending.empty()) {
      const Dict r = std::move(pending.back());
      pending.pop_back();
      const Object* x = r.get("XObject");
      const Dict xobjects = resolve_dict(x);
      for (const auto& [name, value] : xobjects) {
        const auto ref = value.as_ref();
        if (!ref) continue;
        const auto held = doc_.get(ref->num);
        const auto* s = held->as_stream();
        if (s && named(s->dict, "Subtype", "Image")) {
          claim(value, SpaceCategory::Images);
        } else if (s) {
          // The form is recorded directly instead of through claim(), which would follow its
          // /Resources and count nested images and fonts as forms. The owner check also ends the
          // loop when two forms draw each other.
          if (owners_.contains(ref->num)) continue;
          owners_.emplace(ref->num, SpaceCategory::XObjectForms);
          pending.push_back(resolve_dict(s->dict.get("Resources")));
        } else {
          claim(value, SpaceCategory::XObjectForms);
        }
      }
      const std::pair<std::string_view, SpaceCategory> kinds[] = {
          {"Font", SpaceCategory::Fonts},
          {"ColorSpace", SpaceCategory::ColorSpaces},
          {"Shading", SpaceCategory::Shadings},
          {"Pattern", SpaceCategory::Patterns},
          {"ExtGState", SpaceCategory::ExtendedGraphicsStates}};
      // The XObject loop has run by now, so a colour space that an image shares with this
      // dictionary is counted with the image.
      for (const auto& [key, category] : kinds)
        if (const Object* v = r.get(key)) claim(*v, category);
    }
  }

  Dict resolve_dict(const Object* value) const {
    if (!value) return {};
    const auto held = doc_.resolve(*value);
    const Dict* d = held->dict_view();
    return d ? *d : Dict{};
  }

  void annotations(const Dict& page) {
    const Object* annots = page.get("Annots");
    if (!annots) return;
    const auto held = doc_.resolve(*annots);
    const Array* list = held->as_array();
    if (!list) return;
    for (const Object& a : *list) {
      // Only a referenced annotation can be recognised as a widget; a direct one is claimed as a
      // comment, which affects just the objects it refers to.
      bool widget = false;
      if (const auto ref = a.as_ref()) {
        const auto target = doc_.get(ref->num);
        const Dict* d = target->as_dict();
        widget = d && named(*d, "Subtype", "Widget");
      }
      claim(a, widget ? SpaceCategory::Forms : SpaceCategory::Comments);
    }
  }

  std::array<std::uint64_t, kCategories> measure() const {
    std::array<std::uint64_t, kCategories> bytes{};
    folium_cos::writer::Out scratch;
    for (const std::uint32_t num : doc_.object_numbers()) {
      const auto it = owners_.find(num);
      if (it == owners_.end()) continue;
      bytes[static_cast<std::size_t>(it->second)] += written_size(*doc_.get(num), scratch) + PER_OBJECT;
    }
    return bytes;
  }

 private:
  const Document& doc_;
  std::unordered_map<std::uint32_t, SpaceCategory> owners_;
};

}  // namespace

std::string_view label(SpaceCategory category) {
  const auto at = static_cast<std::size_t>(category);
  return at < kLabels.size() ? kLabels[at] : std::string_view();
}

std::vector<SpaceUse> audit_space(const Document& doc, std::size_t file_length) {
  Audit audit(doc);
  Dict catalog;
  if (const Object* root = doc.trailer.get("Root"); root && root->as_ref()) {
    const auto held = doc.get(root->as_ref()->num);
    if (const Dict* d = held->dict_view()) catalog = *d;
  }
  const std::vector<folium_model::Page> pages = folium_model::pages(doc);
  if (const Object* tree = catalog.get("StructTreeRoot")) {
    // Structure elements can refer to annotations, so these are claimed first; the tree would
    // otherwise take them. The second call in the page loop then finds them owned.
    for (const auto& page : pages) audit.annotations(page.dict.value());
    audit.claim(*tree, SpaceCategory::StructureInfo);
  }
  if (const Object* form = catalog.get("AcroForm")) audit.claim(*form, SpaceCategory::Forms);
  for (const auto& page : pages) {
    const Dict& d = page.dict.value();
    audit.annotations(d);
    audit.resources(audit.resolve_dict(d.get("Resources")));
    if (const Object* c = d.get("Contents")) audit.claim(*c, SpaceCategory::ContentStreams);
    if (const Object* t = d.get("Thumb")) audit.claim(*t, SpaceCategory::Thumbnails);
  }
  if (!catalog.empty()) {
    if (const Object* o = catalog.get("Outlines")) audit.claim(*o, SpaceCategory::Bookmarks);
    const Dict names = audit.resolve_dict(catalog.get("Names"));
    if (const Object* tree = names.get("Dests"))
      audit.claim(*tree, SpaceCategory::NamedDestinations);
    else if (const Object* old = catalog.get("Dests"))
      audit.claim(*old, SpaceCategory::NamedDestinations);
    if (const Object* files = names.get("EmbeddedFiles"))
      audit.claim(*files, SpaceCategory::EmbeddedFiles);
  }
  auto bytes = audit.measure();
  std::uint64_t sum = 0;
  for (const std::uint64_t b : bytes) sum += b;
  // The estimate can exceed the file when objects are stored compressed, so the larger figure is
  // the whole, which keeps the subtraction below from wrapping. With 10000 bytes of file and 9000
  // owned, overhead is 1000 or 10 percent; with 12000 owned it is 0.
  std::uint64_t total = std::max<std::uint64_t>(file_length, sum);
  if (total == 0) total = 1;
  bytes[static_cast<std::size_t>(SpaceCategory::DocumentOverhead)] = total - sum;
  std::vector<SpaceUse> rows;
  rows.reserve(kCategories);
  for (std::size_t i = 0; i < kCategories; ++i)
    rows.push_back({bytes[i], static_cast<double>(bytes[i]) * 100.0 / static_cast<double>(total),
                    static_cast<SpaceCategory>(i)});
  return rows;
}

}  // namespace folium_optimize::audit
