// The structure tree's root, its elements in document order and the role map.

#include <array>
#include <unordered_set>
#include <utility>

#include "folium/a11y/alt.hpp"
#include "folium/model/pages.hpp"
#include "src/walk.hpp"

namespace folium_a11y {
namespace detail {

std::unordered_map<ObjRef, std::size_t> page_indices(const Document& doc) {
  std::unordered_map<ObjRef, std::size_t> at;
  const auto refs = folium_model::page_refs(doc);
  // emplace keeps the first entry, so a page listed twice, at 2 and 5, maps to 2.
  for (std::size_t i = 0; i < refs.size(); ++i) at.emplace(refs[i], i);
  return at;
}

std::optional<std::int64_t> mcid_of(const Dict& dict) {
  const Object* mcid = dict.get("MCID");
  return mcid ? mcid->as_int() : std::nullopt;
}

// Pg applies to everything below an element until a descendant names another page, so callers pass
// the result on to the kids.
std::optional<ObjRef> own_page(const Dict& dict, std::optional<ObjRef> inherited) {
  if (auto pg = dict.reference("Pg")) return pg;
  return inherited;
}

}  // namespace detail

namespace alt {
namespace {

using namespace detail;

constexpr std::array<std::string_view, 57> kStandardTypes{
    "Document", "DocumentFragment", "Part",    "Art",       "Sect",     "Div",   "BlockQuote",
    "Caption",  "TOC",              "TOCI",    "Index",     "NonStruct", "Private", "Aside",
    "Title",    "FENote",           "P",       "H",         "H1",       "H2",    "H3",
    "H4",       "H5",               "H6",      "L",         "LI",       "Lbl",   "LBody",
    "Table",    "TR",               "TH",      "TD",        "THead",    "TBody", "TFoot",
    "Span",     "Quote",            "Note",    "Reference", "BibEntry", "Code",  "Link",
    "Annot",    "Ruby",             "RB",      "RT",        "RP",       "Warichu", "WT",
    "WP",       "Figure",           "Formula", "Form",      "Sub",      "Em",    "Strong",
    "Artifact",
};

// Compares exactly, case included: "Sect" is standard and "sect" is not.
bool is_standard(std::string_view type) {
  for (std::string_view s : kStandardTypes)
    if (s == type) return true;
  return false;
}

// One object of the tree still to look at, with what it inherits.
struct Pending {
  Object object;
  std::optional<ObjRef> page;
  std::optional<ObjRef> parent;
  // Counts the referenced elements above the object; arrays and direct dictionaries add nothing.
  std::size_t depth = 0;
};

}  // namespace

std::optional<Dict> tree_root(const Document& doc) {
  const auto root = doc.root();
  if (!root) return std::nullopt;
  const auto catalog = doc.get(root->num);
  const Dict* entries = catalog->dict_view();
  if (!entries) return std::nullopt;
  return doc.dict(entries->get("StructTreeRoot"));
}

Dict role_map(const Document& doc, const Dict& root) {
  return doc.dict(root.get("RoleMap")).value_or(Dict{});
}

// Uses its own stack instead of recursion, so a deeply nested tree cannot exhaust the call stack.
// Kids are pushed right after their element is recorded, which gives document order: for A with
// kid A1, followed by B, the result is A, A1, B.
std::vector<Element> elements(const Document& doc) {
  std::vector<Element> out;
  const auto root = tree_root(doc);
  if (!root) return out;
  const Object* k = root->get("K");
  if (!k) return out;
  std::vector<Pending> stack;
  stack.push_back({*k, std::nullopt, std::nullopt, 0});
  std::unordered_set<ObjRef> visited;
  std::size_t followed = 0;
  // The test allows one element more than kMaxElements, so a result of that size shows that the
  // limit was passed.
  while (!stack.empty() && out.size() <= kMaxElements) {
    Pending entry = std::move(stack.back());
    stack.pop_back();
    if (const auto* items = entry.object.as_array()) {
      // Pushed in reverse because the stack gives back the last item first.
      for (auto it = items->rbegin(); it != items->rend(); ++it)
        stack.push_back({*it, entry.page, entry.parent, entry.depth});
      continue;
    }
    if (const auto ref = entry.object.as_ref()) {
      // Counts repeated references too, and so bounds the work on a tree that names the same
      // objects over and over. What was found before the limit is still returned.
      if (++followed > kMaxReferences) break;
      if (!visited.insert(*ref).second) continue;
      const auto object = doc.get(ref->num);
      const Dict* dict = object->dict_view();
      if (!dict || !dict->contains("S")) continue;
      const auto page = own_page(*dict, entry.page);
      out.push_back({*dict, *ref, entry.depth, page, entry.parent});
      if (const Object* kids = dict->get("K"))
        stack.push_back({*kids, page, *ref, entry.depth + 1});
      continue;
    }
    // An element without a reference is not listed itself. Its kids are still reached: they take
    // its page but keep the parent and depth of the nearest referenced element above.
    if (const Dict* direct = entry.object.as_dict(); direct && direct->contains("S"))
      if (const Object* kids = direct->get("K"))
        stack.push_back({*kids, own_page(*direct, entry.page), entry.parent, entry.depth});
  }
  return out;
}

// Follows the role map until it reaches a standard type: with Chapter mapped to Unit and Unit to
// Sect, "Chapter" gives "Sect". A type without a usable mapping comes back as far as it was
// resolved.
std::string standard(const Document& doc, const Dict& map, std::string_view type) {
  std::string current(type);
  if (map.empty()) return current;
  // The fixed number of rounds ends a cycle such as A to B to A.
  for (std::size_t round = 0; round < kRoleMapRounds; ++round) {
    // Tested before the lookup, so a standard type keeps its meaning even if the map has an entry
    // for it.
    if (is_standard(current)) return current;
    const Object* value = map.get(current);
    if (!value) return current;
    const auto resolved = doc.resolve(*value);
    const auto name = resolved->as_name();
    if (!name || *name == current) return current;
    current = std::string(*name);
  }
  return current;
}

}  // namespace alt
}  // namespace folium_a11y
