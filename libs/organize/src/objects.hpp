#pragma once
// Small readers of object values that every part of the library shares.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/catalog.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::detail {

using namespace folium_cos::names;

// Every page in `walk` order, with the inheritable values its ancestors hand down (null
// when none do; the page's own values are not among them) and the page's dictionary as
// the walk loaded it, so that a reader of every page parses no page twice.
std::expected<void, OrganizeError> each_page(
    const Document& doc,
    const std::function<void(ObjRef, const Dict* inherited, const Dict& page)>& on_page);

// The page an explicit destination leads to: the first element of the destination array,
// reached through a reference and through the D of an action or destination dictionary.
std::optional<ObjRef> target_page(const Document& doc, const Object& destination);

// A copy of the object at `ref` changed by `change` on its dictionary and stored under
// `ref`; false, storing nothing, when it is not a dictionary or stream.
template <class F>
bool rewrite(Document& doc, ObjRef ref, F&& change) {
  Object copy = *doc.get(ref.num);
  Dict* d = copy.dict_view_mut();
  if (!d) return false;
  change(*d);
  doc.set(ref.num, ref.gen, std::move(copy));
  return true;
}

// What a tree copy does with one dictionary entry.
enum class EntryRule : std::uint8_t { Walk, Skip, Keep };

// A copy of `value` made depth first with an explicit stack, so no nesting depth grows the
// call stack: every value that is not an array, dictionary or stream becomes `leaf(v)`;
// a dictionary (or stream dictionary) `d` is classified once by `classify(d)`, and each of
// its entries is then walked, left out or kept unchanged by `rule(class, key)`. Stream
// data is shared, still encoded. A container child gets an empty placeholder and its own
// frame, which finishes before its parent goes on; arrays reserve their length, so no
// placeholder moves while its frame is open.
template <class Leaf, class Classify, class Rule>
Object map_tree(const Object& value, Leaf&& leaf, Classify&& classify, Rule&& rule) {
  using folium_cos::object::Array;
  using Class = decltype(classify(std::declval<const Dict&>()));
  const auto container = [](const Object& o) {
    return o.as_array() || o.as_dict() || o.as_stream();
  };
  struct Frame {
    const Object* source;
    Object* copy;
    std::size_t next = 0;
    Class kind{};
  };
  const auto open = [&](const Object& source, Object& copy) {
    Frame f{&source, &copy};
    if (const auto* a = source.as_array()) {
      Array fresh;
      fresh.reserve(a->size());
      copy = Object(std::move(fresh));
    } else if (const auto* s = source.as_stream()) {
      copy = Object(folium_cos::object::Stream{Dict{}, s->data});
    } else {
      copy = Object(Dict{});
    }
    if (const Dict* d = source.dict_view()) f.kind = classify(*d);
    return f;
  };
  if (!container(value)) return leaf(value);
  Object root;
  std::vector<Frame> stack{open(value, root)};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (const auto* a = f.source->as_array()) {
      if (f.next == a->size()) {
        stack.pop_back();
        continue;
      }
      Array& out = *f.copy->as_array_mut();
      const Object& child = (*a)[f.next++];
      if (!container(child)) {
        out.push_back(leaf(child));
        continue;
      }
      out.emplace_back();
      Frame inner = open(child, out.back());
      stack.push_back(inner);
      continue;
    }
    const Dict& in = *f.source->dict_view();
    if (f.next == in.size()) {
      stack.pop_back();
      continue;
    }
    Dict& out = *f.copy->dict_view_mut();
    const auto& [key, child] = in.iter()[f.next++];
    const EntryRule what = rule(f.kind, std::string_view(key));
    if (what == EntryRule::Skip) continue;
    if (what == EntryRule::Keep || !container(child)) {
      out.set(key, what == EntryRule::Keep ? child : leaf(child));
      continue;
    }
    out.set(key, Object{});
    Frame inner = open(child, *out.get_mut(key));
    stack.push_back(inner);
  }
  return root;
}

// The catalog, when the trailer names it by reference and it is a dictionary: its reference
// and a copy of it.
inline std::optional<std::pair<ObjRef, Dict>> catalog_entry(const Document& doc) {
  const auto view = folium_cos::document::catalog_view(doc);
  if (!view || !view->dict) return std::nullopt;
  return std::pair{view->ref, *view->dict};
}

using folium_cos::document::catalog_dict;

// A copy of the dictionary the catalog's `key` entry holds, followed through a reference;
// nothing when there is no such dictionary.
inline std::optional<Dict> catalog_entry_dict(const Document& doc, std::string_view key) {
  const auto catalog = folium_cos::document::catalog_view(doc);
  const Object* entry = catalog ? catalog->get(key) : nullptr;
  if (!entry) return std::nullopt;
  const auto held = doc.resolve(*entry);
  if (const Dict* d = held->dict_view()) return *d;
  return std::nullopt;
}

}  // namespace folium_organize::detail
