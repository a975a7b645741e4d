#pragma once
// Copying objects of one document into another under new object numbers, following every
// reference once, and mapping destinations onto the pages a page import made. The copier
// never fails: whatever the source holds is copied as it reads.

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"

namespace folium_organize::import {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// Source reference to target reference.
using RefMap = std::unordered_map<ObjRef, ObjRef>;

// Destinations lead through at most this many levels (named, by reference, through D).
inline constexpr int MAX_DEST_DEPTH = 4;
// Name trees are searched down to this depth (the root at 0).
inline constexpr int MAX_NAME_TREE_DEPTH = 32;

// One copying job from `source` into `target`; both must outlive it. Each source object is
// copied at most once: a second reference gives the same target reference. Targets are
// reserved (as null, generation 0) before their value is copied, so reference cycles end.
// References and nested values are copied with explicit work lists, so neither a long
// chain of objects nor a deeply nested value grows the call stack.
class Copier {
 public:
  Copier(const Document& source, Document& target, RefMap object_map = {}, RefMap page_map = {});

  // Targets of the annotations and of the root fields (no Parent) copied as the whole
  // value of an object, and every copied object of Type OCG, in copy order.
  std::vector<ObjRef> annots;
  std::vector<ObjRef> fields;
  std::vector<std::pair<ObjRef, ObjRef>> layers;  // (source, target)
  RefMap object_map;
  // Source pages and the target pages they became; read by `map_dest_depth` only.
  RefMap page_map;

  const Document& source() const { return *source_; }
  Document& target() const { return *target_; }

  // Copies the object behind `ref` (once) with everything it reaches.
  ObjRef copy_ref(ObjRef ref);
  // A copy of `value` with every reference replaced by its target. `owner` is the target
  // of the object whose whole value this is, or none.
  Object copy_value(const Object& value, std::optional<ObjRef> owner);
  // A copy of a dictionary by the annotation rules: an annotation loses P and
  // StructParent and keeps A and Dest in the source's numbering.
  Dict copy_dict(const Dict& dict, std::optional<ObjRef> owner);

  // The destination mapped onto the target's pages: an explicit destination whose page is
  // in `page_map`, reached through names, references and D; none otherwise or past
  // MAX_DEST_DEPTH. Callers pass depth 0.
  std::optional<Object> map_dest_depth(const Object& destination, int depth) const;

 private:
  ObjRef reserve(ObjRef ref);
  void drain();
  Object copy_tree(const Object& value, std::optional<ObjRef> owner);

  const Document* source_;
  Document* target_;
  std::vector<std::pair<ObjRef, ObjRef>> pending_;
  bool draining_ = false;
};

// Whether a dictionary counts as an annotation: Type Annot, or no Type with Subtype and
// Rect. A field has FT, or T with Kids.
bool is_annotation(const Dict& d);
bool is_field(const Dict& d);

// The named destination `name` of the document: the catalog's Dests dictionary first,
// then the Dests name tree. Gives a copy of the value found.
std::optional<Object> named_dest(const Document& doc, std::string_view name);
// The value under `name` in the name tree at `node`, searching leaves in order; nodes
// below MAX_NAME_TREE_DEPTH are not searched and each node is searched once, so a tree
// that lists a node many times answers at once.
std::optional<Object> name_tree_lookup(const Document& doc, const Object& node,
                                       std::string_view name, int depth);

}  // namespace folium_organize::import
