#pragma once
// Keeping form fields of different documents apart when their pages come together: a
// field whose full name is taken gets its partial name followed by "-" and the smallest
// free number. Names compare as decoded text, exactly. Fields 33 or more levels below
// their root are not visited; each field object is handled once per walk.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::import {

using folium_cos::document::Document;
using folium_cos::object::ObjRef;

inline constexpr std::size_t MAX_FIELD_DEPTH = 33;
// A widget's Parent chain is climbed at most this many steps to its root field.
inline constexpr std::size_t MAX_PARENT_STEPS = 32;

using NameSet = std::unordered_set<std::string>;
using FieldVisited = std::unordered_set<ObjRef>;
using RenamePairs = std::vector<std::pair<std::string, std::string>>;

// One planned rename: the field, its full name before and after, and its new partial name.
struct FieldRename {
  ObjRef field;
  std::string old_name;
  std::string new_name;
  std::string new_partial;
  friend bool operator==(const FieldRename&, const FieldRename&) = default;
};

// The form's Fields references, then the root of every widget on the pages (climbing
// Parent). Fails only as the page walk does.
std::expected<std::vector<ObjRef>, OrganizeError> field_roots(const Document& doc);

// The full name of a field with `partial` under `parent` ("{}.{}"; an empty part adds nothing).
std::string qualified_optional(std::string_view parent, std::string_view partial);

// Adds the full names of the field and its descendants to `names`.
void collect_names(const Document& doc, ObjRef field, std::string_view parent,
                   FieldVisited& visited, std::size_t depth, NameSet& names);

// Checks the field and its descendants against `taken`, appending a rename for each
// collision and adding every name it settles to `taken`.
void plan_renames_under(const Document& doc, ObjRef field, std::string_view parent, NameSet& taken,
                        FieldVisited& visited, std::size_t depth, std::vector<FieldRename>& plans);

// The renames of the fields under `roots`, in walk order.
std::vector<FieldRename> plan_renames(const Document& doc, std::span<const ObjRef> roots,
                                      NameSet& taken);

// Gives the incoming root fields (already in `target`, not yet in its form or page tree)
// that collide with the target's fields new partial names; gives the renames made.
std::expected<RenamePairs, OrganizeError> resolve_field_conflicts(Document& target,
                                                                  std::span<const ObjRef> new_roots);

// For documents about to be combined, in order: the renames each would get against the
// ones before it. Changes nothing; a document whose pages cannot be walked lists none.
std::vector<RenamePairs> combine_field_conflicts(std::span<const Document* const> documents);

}  // namespace folium_organize::import
