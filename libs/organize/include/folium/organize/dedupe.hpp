#pragma once
// Merging structurally identical resources (fonts, their descriptors and files, images and
// other streams, colour spaces, patterns, shadings, functions, graphics states, anything
// used as a named page resource) of one document: one object of each set of twins is kept,
// every reference points at it and the others are freed. Values are walked with explicit
// stacks, so no nesting depth grows the call stack.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "folium/cos/document.hpp"
#include "folium/crypt/siphash.hpp"

namespace folium_organize::dedupe {

using folium_cos::document::Document;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// Duplicate to the twin kept in its place; each entry points at an earlier candidate.
using Replacements = std::unordered_map<ObjRef, ObjRef>;

// Passes over the candidates stop after this many even when the last still merged.
inline constexpr int MAX_PASSES = 16;

// Merges twins among `refs` (each with its current generation) and, with
// `include_existing`, with every other object of the document, which is preferred as the
// kept twin. Only listed objects are freed or rewritten. Gives the number freed; after it
// every reference in the document leads to a live object.
std::size_t dedupe_resources(Document& doc, std::span<const ObjRef> refs, bool include_existing);

// Adds the references `object` uses as resources: Resources values and the references of
// their ExtGState, ColorSpace, Pattern, Shading, XObject and Font categories.
void collect_resource_refs(const Document& doc, const Object& object,
                           std::unordered_set<ObjRef>& found);

// Feeds the structural hash of `object` seen through `map` (dictionary keys in any order,
// references to scalars as the scalars) into `hasher`.
void hash_obj(const Object& object, const Document& doc, const Replacements& map,
              folium_crypt::SipHasher13& hasher);
// Structural equality seen through `map`, agreeing with `hash_obj`.
bool eq_obj(const Object& left, const Object& right, const Document& doc, const Replacements& map);
// Whether a reference anywhere inside `object` (references not followed) is a key of `map`.
bool contains_ref(const Object& object, const Replacements& map);
// A copy of `object` with every reference replaced by the end of its chain in `map`.
Object rewrite(const Object& object, const Replacements& map);

}  // namespace folium_organize::dedupe
